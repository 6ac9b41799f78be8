#pragma once
// Text forms of numbers. Everything here is locale-independent: the decimal point of
// files is always '.', and the list form takes its separator as an argument.
#include <string>

namespace veltrana {

// A real as files hold it: general notation, 6 significant digits, exactly as C's "%g"
// prints it ("0.5", "2.3", "0.0001", "1e+06", "1e-05", "-0"). The float is widened to
// double first, as a call of printf would.
std::string formatReal(double value);

// A number as the lists show it: at most 15 significant digits, the shortest such text,
// fixed notation without trailing zeros, the exponent form ("5E-5", "1.5E20") only for
// non-zero magnitudes below 0.0001 and for values with more than 15 digits before the
// point. decimalSeparator replaces the point.
std::string formatListNumber(double value, char decimalSeparator = '.');

// An integer in plain decimal.
std::string formatInt(long long value);

} // namespace veltrana

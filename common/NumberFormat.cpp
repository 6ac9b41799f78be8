#include "common/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace veltrana {
namespace {

struct Digits {
    bool negative = false;
    std::string mantissa; // significant digits, no trailing zeros, at least one digit
    int exponent = 0;     // value = 0.d1d2... * 10^(exponent+1), i.e. d1 at 10^exponent
};

// Rounds |value| to `precision` significant digits and splits it into digits and the
// decimal exponent of the first digit.
Digits splitDigits(double value, int precision) {
    Digits d;
    d.negative = std::signbit(value);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             precision - 1);
    std::string s(buf, res.ptr);
    auto e = s.find('e');
    std::string m = s.substr(0, e);
    d.exponent = std::atoi(s.c_str() + e + 1);
    for (char c : m)
        if (c != '.') d.mantissa.push_back(c);
    while (d.mantissa.size() > 1 && d.mantissa.back() == '0') d.mantissa.pop_back();
    return d;
}

std::string fixedText(const Digits& d, char sep) {
    // Built with append/push_back only: GCC 12 warns falsely (-Wrestrict) on
    // operator+= of a short literal here.
    std::string out;
    out.reserve(d.mantissa.size() + 24);
    const size_t n = d.mantissa.size();
    if (d.exponent < 0) {
        out.push_back('0');
        out.push_back(sep);
        out.append(static_cast<size_t>(-d.exponent - 1), '0');
        out.append(d.mantissa);
    } else {
        const size_t whole = static_cast<size_t>(d.exponent) + 1;
        if (whole >= n) {
            out.append(d.mantissa);
            out.append(whole - n, '0');
        } else {
            out.append(d.mantissa, 0, whole);
            out.push_back(sep);
            out.append(d.mantissa, whole, std::string::npos);
        }
    }
    return out;
}

std::string mantissaText(const Digits& d, char sep) {
    std::string out = d.mantissa.substr(0, 1);
    if (d.mantissa.size() > 1) {
        out += sep;
        out += d.mantissa.substr(1);
    }
    return out;
}

} // namespace

std::string formatReal(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    Digits d = splitDigits(value, 6);
    std::string out = d.negative ? "-" : "";
    if (d.exponent >= -4 && d.exponent < 6) {
        out += fixedText(d, '.');
    } else {
        out += mantissaText(d, '.');
        out += 'e';
        out += d.exponent < 0 ? '-' : '+';
        int a = std::abs(d.exponent);
        if (a < 10) out += '0';
        out += std::to_string(a);
    }
    return out;
}

std::string formatListNumber(double value, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    Digits d = splitDigits(value, 15);
    std::string out = d.negative ? "-" : "";
    if (d.exponent >= -4 && d.exponent < 15) {
        out += fixedText(d, decimalSeparator);
    } else {
        out += mantissaText(d, decimalSeparator);
        out += 'E';
        out += std::to_string(d.exponent);
    }
    return out;
}

std::string formatInt(long long value) { return std::to_string(value); }

} // namespace veltrana

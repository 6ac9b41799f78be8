#pragma once
// Floating-point faults of the numeric routines. The original arithmetic traps on
// overflow, division by zero and invalid operations; here small checked helpers detect
// them where they happen and throw NumericFault, which names the routine and the fault.
// The routine stops there and what it had written stays written.
#include <cmath>
#include <stdexcept>
#include <string>

namespace veltrana {

enum class FaultKind { Overflow, DivisionByZero, Invalid };

class NumericFault : public std::runtime_error {
public:
    NumericFault(FaultKind kind, std::string routine, std::string detail = {});
    FaultKind kind() const { return m_kind; }
    const std::string& routine() const { return m_routine; }
    const std::string& detail() const { return m_detail; }

private:
    FaultKind m_kind;
    std::string m_routine;
    std::string m_detail;
};

// Rounds an extended-precision result to the float it is stored as. Throws Overflow
// when the result does not fit a float and Invalid for NaN.
inline float storeFloat(long double v, const char* routine) {
    if (std::isnan(v)) throw NumericFault(FaultKind::Invalid, routine);
    const float f = static_cast<float>(v);
    if (std::isinf(f)) throw NumericFault(FaultKind::Overflow, routine);
    return f;
}

// Same for a value stored as double.
inline double storeDouble(long double v, const char* routine) {
    if (std::isnan(v)) throw NumericFault(FaultKind::Invalid, routine);
    const double d = static_cast<double>(v);
    if (std::isinf(d)) throw NumericFault(FaultKind::Overflow, routine);
    return d;
}

// a / b in extended precision; b == 0 is DivisionByZero (0/0 is Invalid).
inline long double divide(long double a, long double b, const char* routine) {
    if (b == 0) {
        throw NumericFault(a == 0 || std::isnan(a) ? FaultKind::Invalid : FaultKind::DivisionByZero,
                           routine);
    }
    const long double q = a / b;
    if (std::isnan(q)) throw NumericFault(FaultKind::Invalid, routine);
    if (std::isinf(q) && !std::isinf(a)) throw NumericFault(FaultKind::Overflow, routine);
    return q;
}

// Square root in double; a negative argument is Invalid.
inline double checkedSqrt(double v, const char* routine) {
    if (v < 0 || std::isnan(v)) throw NumericFault(FaultKind::Invalid, routine);
    return std::sqrt(v);
}

} // namespace veltrana

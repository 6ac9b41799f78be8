#pragma once
// Floating-point faults of the numeric routines. The x87 arithmetic of the float fit traps on
// overflow, division by zero and invalid operations; here small checked helpers detect
// them where they happen and throw NumericFault, which names the routine and the fault.
// The routine stops there and what it had written stays written.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrana {

enum class FaultKind { Overflow, DivisionByZero, Invalid };

// One phrase of a fault's detail: an English pattern (%1 ... %9) and its arguments. The
// routine name and the patterns are English keys the message layer looks up to say the
// fault in the interface language; an argument that is a key is looked up too.
struct FaultPhrase {
    std::string pattern;
    std::vector<std::string> args;
};

class NumericFault : public std::runtime_error {
  public:
    // `detail` is one phrase without arguments.
    NumericFault(FaultKind kind, std::string routine, std::string detail = {});
    // The detail is the phrases filled and joined as they stand.
    NumericFault(FaultKind kind, std::string routine, std::vector<FaultPhrase> detail);
    FaultKind kind() const { return m_kind; }
    const std::string& routine() const { return m_routine; }
    // In English.
    const std::string& detail() const { return m_detail; }
    const std::vector<FaultPhrase>& detailPhrases() const { return m_phrases; }

  private:
    FaultKind m_kind;
    std::string m_routine;
    std::vector<FaultPhrase> m_phrases;
    std::string m_detail;
};

// The throwing halves of the helpers below, kept out of line so that the checks in the
// numeric loops stay a compare and a branch.
[[noreturn, gnu::cold, gnu::noinline]] void throwStoreFault(bool invalid, const char* routine);
[[noreturn, gnu::cold, gnu::noinline]] void throwDivideFault(long double a, long double b, long double q,
                                                             const char* routine);
[[noreturn, gnu::cold, gnu::noinline]] void throwSqrtFault(const char* routine);

// Rounds an extended-precision result to the float it is stored as. Throws Overflow
// when the result does not fit a float and Invalid for NaN.
[[gnu::always_inline]] inline float storeFloat(long double v, const char* routine) {
    const float f = static_cast<float>(v);
    if (__builtin_expect(!std::isfinite(f), 0)) throwStoreFault(std::isnan(v), routine);
    return f;
}

// Same for a value stored as double.
[[gnu::always_inline]] inline double storeDouble(long double v, const char* routine) {
    const double d = static_cast<double>(v);
    if (__builtin_expect(!std::isfinite(d), 0)) throwStoreFault(std::isnan(v), routine);
    return d;
}

// a / b in extended precision; b == 0 is DivisionByZero (0/0 is Invalid), a finite
// quotient beyond the long double range Overflow.
[[gnu::always_inline]] inline long double divide(long double a, long double b, const char* routine) {
    const long double q = a / b;
    if (__builtin_expect(b == 0 || !std::isfinite(q), 0)) {
        if (b != 0 && std::isinf(q) && std::isinf(a)) return q;
        throwDivideFault(a, b, q, routine);
    }
    return q;
}

// Square root in double; a negative argument is Invalid.
[[gnu::always_inline]] inline double checkedSqrt(double v, const char* routine) {
    if (__builtin_expect(v < 0 || std::isnan(v), 0)) throwSqrtFault(routine);
    return std::sqrt(v);
}

} // namespace veltrana

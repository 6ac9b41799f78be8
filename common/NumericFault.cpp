#include "common/NumericFault.h"

namespace veltrana {
namespace {
const char* kindName(FaultKind k) {
    switch (k) {
    case FaultKind::Overflow: return "floating-point overflow";
    case FaultKind::DivisionByZero: return "division by zero";
    case FaultKind::Invalid: return "invalid floating-point operation";
    }
    return "floating-point fault";
}
} // namespace

NumericFault::NumericFault(FaultKind kind, std::string routine, std::string detail)
    : std::runtime_error(std::string(kindName(kind)) + " in " + routine +
                         (detail.empty() ? "" : " (" + detail + ")")),
      m_kind(kind), m_routine(std::move(routine)), m_detail(std::move(detail)) {}

void throwStoreFault(bool invalid, const char* routine) {
    throw NumericFault(invalid ? FaultKind::Invalid : FaultKind::Overflow, routine);
}

void throwDivideFault(long double a, long double b, long double q, const char* routine) {
    if (b == 0)
        throw NumericFault(a == 0 || std::isnan(a) ? FaultKind::Invalid : FaultKind::DivisionByZero, routine);
    throw NumericFault(std::isnan(q) ? FaultKind::Invalid : FaultKind::Overflow, routine);
}

void throwSqrtFault(const char* routine) {
    throw NumericFault(FaultKind::Invalid, routine);
}

} // namespace veltrana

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

} // namespace veltrana

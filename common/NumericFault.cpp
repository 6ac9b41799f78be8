#include "common/NumericFault.h"

#include "common/Pattern.h"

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

std::string joined(const std::vector<FaultPhrase>& phrases) {
    std::string s;
    for (const FaultPhrase& p : phrases)
        s += fillPattern(p.pattern, p.args);
    return s;
}

std::string whatOf(FaultKind kind, const std::string& routine, const std::string& detail) {
    return std::string(kindName(kind)) + " in " + routine + (detail.empty() ? "" : " (" + detail + ")");
}
} // namespace

NumericFault::NumericFault(FaultKind kind, std::string routine, std::string detail)
    : std::runtime_error(whatOf(kind, routine, detail)), m_kind(kind), m_routine(std::move(routine)),
      m_detail(std::move(detail)) {
    if (!m_detail.empty()) m_phrases.push_back({m_detail, {}});
}

NumericFault::NumericFault(FaultKind kind, std::string routine, std::vector<FaultPhrase> detail)
    : std::runtime_error(whatOf(kind, routine, joined(detail))), m_kind(kind), m_routine(std::move(routine)),
      m_phrases(std::move(detail)), m_detail(joined(m_phrases)) {}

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

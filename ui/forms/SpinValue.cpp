#include "ui/forms/SpinValue.h"

#include <charconv>

namespace forms {

SpinValue::SpinValue(int minValue, int maxValue, int value) : m_min(minValue), m_max(maxValue) {
    setValue(value);
}

int SpinValue::clamp(int v) const {
    if (m_min == m_max) return v;
    if (v < m_min) return m_min;
    if (v > m_max) return m_max;
    return v;
}

void SpinValue::setValue(int v) { m_text = std::to_string(clamp(v)); }

std::optional<int> SpinValue::parseInt(const std::string& text) {
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    if (*first == '+') ++first;
    int v = 0;
    auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last) return std::nullopt;
    return v;
}

int SpinValue::value() {
    if (auto v = parseInt(m_text)) return *v;
    m_text = std::to_string(m_min);
    return m_min;
}

} // namespace forms

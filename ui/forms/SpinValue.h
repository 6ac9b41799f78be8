#pragma once
// The value logic of the integer spin edit, without widgets: limits that may be set in
// any order and are never corrected, clamping on set unless both limits are equal, and
// a text that is not an integer reading as the lower limit.
#include <optional>
#include <string>

namespace forms {

class SpinValue {
public:
    SpinValue(int minValue = 0, int maxValue = 0, int value = 0);

    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    void setMinValue(int v) { m_min = v; }
    void setMaxValue(int v) { m_max = v; }

    // Clamped to the limits unless they are equal; the text becomes the number.
    void setValue(int v);
    // The number the text holds; a text that is not an integer reads as the lower
    // limit and is replaced by it. Reading does not clamp.
    int value();

    const std::string& text() const { return m_text; }
    // What the user typed, unchecked until read.
    void setText(std::string text) { m_text = std::move(text); }

    int clamp(int v) const;
    static std::optional<int> parseInt(const std::string& text);

private:
    int m_min;
    int m_max;
    std::string m_text;
};

} // namespace forms

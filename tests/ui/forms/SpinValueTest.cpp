#include "ui/forms/SpinValue.h"

#include <gtest/gtest.h>

namespace forms {
namespace {

TEST(SpinValue, ClampsToTheLimitsUnlessTheyAreEqual) {
    const struct {
        int min, max, set, expected;
    } cases[] = {
        {1, 100, 50, 50},  {1, 100, 0, 1},    {1, 100, 101, 100}, {5, 5, 999, 999},
        {5, 5, -3, -3},    {10, 1, 5, 10},    // upper below lower: kept, lower wins first
        {10, 1, 20, 1},    {0, 0, 120, 120},
    };
    for (const auto& c : cases) {
        SpinValue v(c.min, c.max, 0);
        v.setValue(c.set);
        EXPECT_EQ(v.value(), c.expected) << c.min << ".." << c.max << " <- " << c.set;
    }
}

TEST(SpinValue, LimitsSetInAnyOrderAreNotCorrectedAndDoNotReclamp) {
    SpinValue v(1, 100000, 1);
    v.setValue(120);
    v.setMaxValue(60); // a limit set after the value leaves the value alone
    EXPECT_EQ(v.value(), 120);
    v.setMinValue(200);
    EXPECT_EQ(v.minValue(), 200);
    EXPECT_EQ(v.maxValue(), 60);
    v.setValue(100);
    EXPECT_EQ(v.value(), 200);
}

TEST(SpinValue, TextThatIsNotAnIntegerReadsAsTheLowerLimit) {
    for (const char* text : {"", "abc", "1.5", "12x", "99999999999"}) {
        SpinValue v(3, 10, 5);
        v.setText(text);
        EXPECT_EQ(v.value(), 3) << text;
        EXPECT_EQ(v.text(), "3");
    }
    SpinValue v(3, 10, 5);
    v.setText(" 42 ");
    EXPECT_EQ(v.value(), 42); // typed beyond the limit: reading does not clamp
    v.setText("-7");
    EXPECT_EQ(v.value(), -7);
}

} // namespace
} // namespace forms

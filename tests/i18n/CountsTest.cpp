#include "i18n/Counts.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

// The forms by the rules of each grammar, at the counts where they turn.
TEST(Counts, EachLanguageTakesItsForm) {
    const CountWords values{"value", "values", "значение", "значения", "значений"};
    const struct {
        long long n;
        const char* en;
        const char* ru;
    } cases[] = {
        {0, "0 values", "0 значений"},     {1, "1 value", "1 значение"},       {2, "2 values", "2 значения"},
        {4, "4 values", "4 значения"},     {5, "5 values", "5 значений"},      {11, "11 values", "11 значений"},
        {12, "12 values", "12 значений"},  {14, "14 values", "14 значений"},   {21, "21 values", "21 значение"},
        {22, "22 values", "22 значения"},  {25, "25 values", "25 значений"},   {101, "101 values", "101 значение"},
        {111, "111 values", "111 значений"}, {112, "112 values", "112 значений"}, {122, "122 values", "122 значения"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countText(c.n, values, Language::English), c.en);
        EXPECT_EQ(countText(c.n, values, Language::Russian), c.ru);
    }
}

} // namespace
} // namespace veltrana

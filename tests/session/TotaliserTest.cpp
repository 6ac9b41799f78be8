/*
 * Checks sums over windows of k values that start every s values, first on plain vectors and then
 * on series read from files. The path through a Totaliser is choose, which reads the values,
 * check, which says whether a pair of sizes can be saved, and sums, which adds up the windows;
 * writeTotals puts the results in a file. The values and the choice of a file are separate state:
 * forgetting the choice blocks saving but keeps the count.
 */
#include "session/Totaliser.h"
#include "common/NumericFault.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <iostream>

#include <string>
#include <vector>

namespace veltrana {
namespace {

class TotaliserTest : public test::TempDirTest {};

const std::vector<float> kOneToTen{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// The number of windows is (10 - k) / s rounded down, plus one: k = 2 and s = 4 give 8 / 4 + 1 =
// 3. A k above ten gives an empty result, not a fault.
TEST(Totalise, CompleteWindowsOnly) {
    const struct {
        int k, s;
        std::vector<float> sums; // worked out by hand from 1, 2, ..., 10
    } cases[] = {
        {3, 3, {6, 15, 24}},                    // value 10 dropped
        {3, 1, {6, 9, 12, 15, 18, 21, 24, 27}}, // moving sums from values 1 to 8
        {10, 1, {55}},                          // one window of all ten
        {2, 4, {3, 11, 19}},                    // values 1-2, 5-6, 9-10
        {1, 10, {1}},
        {11, 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(totalise(kOneToTen, c.k, c.s), c.sums) << c.k << "," << c.s;
}

TEST(Totalise, RunningSumIsRoundedToFloatAfterEveryTerm) {
    // 2^24 + 1 is not a float: each addition of 1 rounds back to 2^24 (a double sum
    // would give 16777218).
    EXPECT_EQ(totalise({16777216.0f, 1.0f, 1.0f}, 3, 1), std::vector<float>{16777216.0f});
}

TEST(Totalise, SumBeyondTheFloatRangeIsAFault) {
    // 2e38 + 2e38 = 4e38 is above the largest float (about 3.40282e38); one value alone fits.
    const std::vector<float> big{2e38f, 2e38f, 1.0f};
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ(totalise(big, 1, 1), (std::vector<float>{2e38f, 2e38f, 1.0f}));
    // Caught by hand because EXPECT_THROW would check the type but not the kind of fault.
    try {
        totalise(big, 2, 1);
        ADD_FAILURE() << "no fault for 2e38 + 2e38";
    } catch (const NumericFault& e) {
        EXPECT_EQ(e.kind(), FaultKind::Overflow);
    }
    EXPECT_THROW(totalise({-2e38f, -2e38f}, 2, 1), NumericFault);
}

TEST_F(TotaliserTest, ChoiceGatesSaving) {
    Totaliser t;
    EXPECT_EQ(t.check(1, 1), SaveCheck::NoFile);
    EXPECT_EQ(t.choose("missing.txt"), ChooseStatus::NoFile);
    EXPECT_EQ(t.check(1, 1), SaveCheck::NoFile);

    writeFile("ten.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    EXPECT_EQ(t.choose("ten.txt"), ChooseStatus::Read);
    EXPECT_EQ(t.count(), 10);
    // Both limits are inclusive: a window or a step equal to the count is still accepted.
    EXPECT_EQ(t.check(10, 10), SaveCheck::Ready);
    EXPECT_EQ(t.check(11, 1), SaveCheck::TooLarge);
    EXPECT_EQ(t.check(2, 11), SaveCheck::TooLarge); // refused although one window fits
    EXPECT_EQ(t.check(0, 1), SaveCheck::NotPositive);
    EXPECT_EQ(t.check(3, -2), SaveCheck::NotPositive);

    t.forgetChoice(); // activation or close of the window
    EXPECT_EQ(t.check(3, 3), SaveCheck::NoFile);
    EXPECT_EQ(t.count(), 10);
}

TEST_F(TotaliserTest, LayoutOfTheSourceDoesNotMatter) {
    const char* sources[] = {
        "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "1 2 3 4 5 6 7 8 9 10\n",
        "1\t2  3\r\n4 5\n\n6 7 8 9\n10", // last number without a line break
    };
    for (const char* text : sources) {
        writeFile("src.txt", text);
        // A new object for each layout, so no values carry over from the one before.
        Totaliser t;
        ASSERT_EQ(t.choose("src.txt"), ChooseStatus::Read);
        EXPECT_EQ(t.count(), 10);
        EXPECT_EQ(t.sums(3, 3), (std::vector<float>{6, 15, 24}));
    }
}

TEST_F(TotaliserTest, ReadingStopsAtTextAndAtTheLimit) {
    Totaliser t;
    writeFile("words.txt", "1.5 2.5 n/a 4\n");
    // Reading ends at "n/a", so the 4 after it is not counted, yet the file remains chosen with
    // its two values.
    EXPECT_EQ(t.choose("words.txt"), ChooseStatus::StoppedEarly);
    EXPECT_EQ(t.count(), 2);
    EXPECT_TRUE(t.fileChosen());

    std::string many;
    for (int i = 1; i <= 2005; ++i)
        many += std::to_string(i) + "\n";
    writeFile("many.txt", many);
    EXPECT_EQ(t.choose("many.txt"), ChooseStatus::Truncated);
    EXPECT_EQ(t.count(), 1999);
    // The product 3998000 and the sum 1999000 both lie below 2^24, so they are exact in float and
    // can be compared for equality.
    EXPECT_EQ(t.sums(1999, 1), std::vector<float>{1999.0f * 2000.0f / 2.0f});

    // Cutting before "2000" leaves 1 to 1999, exactly the limit, which must count as a full read
    // and not as truncated.
    writeFile("full.txt", many.substr(0, many.find("2000\n")));
    EXPECT_EQ(t.choose("full.txt"), ChooseStatus::Read);
    EXPECT_EQ(t.count(), 1999);
}

TEST_F(TotaliserTest, OutputHasOneSumPerLineInSixDigits) {
    // Six significant digits turn 1234567 into 1.23457e+06.
    ASSERT_TRUE(writeTotals("out.txt", {6, 0.5f, 1234567, 0.00001f}, std::cout).written());
    EXPECT_EQ(readFile("out.txt"), "6\n0.5\n1.23457e+06\n1e-05\n");
    EXPECT_FALSE(writeTotals("no-such-dir/out.txt", {1}, std::cout).written());
}

} // namespace
} // namespace veltrana

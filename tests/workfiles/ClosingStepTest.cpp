/*
 * Checks the one-line text form of a closing step in both directions: method, model and a number.
 * Parsing is strict, and whatever does not fit yields no step.
 */
#include "workfiles/ClosingStep.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

TEST(ClosingStepTest, EachMethodRoundTripsThroughItsLine) {
    const ClosingStep steps[] = {
        {ClosingMethod::Ets, EtsModel{EtsErrorType::Multiplicative, EtsTrendType::Damped, EtsSeasonType::Multiplicative}, 12},
        {ClosingMethod::Ets, std::nullopt, 1},
        {ClosingMethod::Theta, std::nullopt, 4},
        {ClosingMethod::Choice, std::nullopt, 12},
        {ClosingMethod::Combination, std::nullopt, 1},
    };
    // Without a model, Ets writes "auto" and the other methods write "-".
    const char* lines[] = {"ets MAdM 12\n", "ets auto 1\n", "theta - 4\n", "auto - 12\n", "combination - 1\n"};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(formatClosingStep(steps[i]), lines[i]);
        EXPECT_EQ(parseClosingStep(lines[i]), steps[i]) << lines[i];
    }
    EXPECT_EQ(parseClosingStep("theta - 4\r\n\r\n"), steps[2]) << "a saved member's CR LF";
}

TEST(ClosingStepTest, AnythingElseIsNoStep) {
    // The number must be there, be at least 1 and stay below 1000. Trailing text, a second step,
    // or a model given to theta spoils the line.
    for (const char* text : {"", "ets\n", "ets AAdN\n", "ets XYZ 1\n", "theta AAN 1\n", "arima - 1\n",
                             "ets auto 0\n", "ets auto 1000\n", "ets auto 1x\n", "theta - 4\nauto - 1\n",
                             "ets auto 1 2\n"})
        EXPECT_FALSE(parseClosingStep(text)) << text;
}

} // namespace
} // namespace veltrana

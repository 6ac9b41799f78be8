/*
 * Checks the sentences that describe the outcome of an ARIMA fit in English and Russian, by
 * filling an ArimaFitOutcome by hand and searching the text for the facts it must carry.
 */
#include "session/ArimaTexts.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

TEST(ArimaTexts, EveryRefusalIsWordedInBothLanguages) {
    // Walks the enumeration by number, so a refusal added between the two ends is covered without
    // a change here, while one placed after the last is not.
    for (int r = static_cast<int>(ArimaRefusal::NoArimaFile);
         r <= static_cast<int>(ArimaRefusal::CannotWriteParameters); ++r) {
        ArimaFitOutcome o;
        o.refusal = static_cast<ArimaRefusal>(r);
        for (Language language : {Language::English, Language::Russian})
            EXPECT_FALSE(arimaTexts::fitMessage(o, language).empty()) << r;
    }
}

TEST(ArimaTexts, ShortSeriesSaysHowManyValuesAreNeeded) {
    ArimaFitOutcome o;
    o.refusal = ArimaRefusal::NoResidualPosition;
    o.analysisCount = 70;
    o.d = 5;
    // The first residual is at 66 and d is 5, so 66 + 5 = 71 values are needed, one more than the
    // 70 given.
    o.firstResidual = 66;
    o.neededValues = 71;
    for (Language language : {Language::English, Language::Russian}) {
        const std::string s = arimaTexts::fitMessage(o, language);
        EXPECT_NE(s.find("71"), std::string::npos) << s;
        EXPECT_NE(s.find("66"), std::string::npos) << s;
    }
}

TEST(ArimaTexts, CompletedFitsSayOnlyWhatWentAmiss) {
    ArimaFitOutcome o;
    o.status = ArimaFitStatus::Done;
    EXPECT_EQ(arimaTexts::fitMessage(o, Language::English), "");
    // Two things went amiss at once, and the text has to mention both: the fallback from Newton's
    // method and the limit of 500 passes.
    o.newtonFellBack = true;
    o.status = ArimaFitStatus::NotConverged;
    o.stop = ArimaStop::PassLimit;
    const std::string s = arimaTexts::fitMessage(o, Language::Russian);
    EXPECT_NE(s.find("Ньютона"), std::string::npos);
    EXPECT_NE(s.find("500"), std::string::npos);
}

} // namespace
} // namespace veltrana

/*
 * Builds refused fit outcomes by hand, without running a fit, and checks that their English and
 * Russian messages carry the step number and, where one applies, the record number.
 */
#include "session/TrendTexts.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

TEST(TrendTexts, EveryFitRefusalNamesItsStepAndRecordInBothLanguages) {
    const struct {
        TrendFitRefusal why;
        // False for the two length refusals, which the fit reports with record 0.
        bool namesRecord;
    } cases[] = {
        {TrendFitRefusal::SeriesTooShort, false},       {TrendFitRefusal::MarksTooShort, false},
        {TrendFitRefusal::IncompleteRecord, true},      {TrendFitRefusal::UnknownModelCode, true},
        {TrendFitRefusal::SeparationNotChained, true},  {TrendFitRefusal::EmptyAnalysisInterval, true},
        {TrendFitRefusal::AnalysisOutsideSeries, true},
    };
    for (const auto& c : cases) {
        TrendFitOutcome o;
        o.status = TrendFitStatus::Refused;
        o.refusal = c.why;
        // Step and record are different digits, so finding one in the text cannot pass for the
        // other.
        o.step = 3;
        o.record = 7;
        for (Language language : {Language::English, Language::Russian}) {
            const std::string text = trendTexts::fitRefusal(o, language);
            EXPECT_NE(text.find('3'), std::string::npos) << text;
            // When false, the text goes unchecked for 7; its absence is not required.
            if (c.namesRecord) {
                EXPECT_NE(text.find('7'), std::string::npos) << text;
            }
        }
        EXPECT_NE(trendTexts::fitRefusal(o, Language::English), trendTexts::fitRefusal(o, Language::Russian));
    }
}

} // namespace
} // namespace veltrana

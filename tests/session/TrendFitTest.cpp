#include "numerics/TrendFit.h"

#include "common/NumberFormat.h"
#include "common/NumericFault.h"
#include "common/TokenReader.h"
#include "common/WorkerThreads.h"
#include "session/FaultTexts.h"
#include "numerics/PlainTrendSearch.h"
#include "support/TempDir.h"
#include "support/ThreadCount.h"
#include "session/TrendFitStep.h"
#include "workfiles/TrendBlocks.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace veltrana {
namespace {

std::string floatText(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr) + "\n";
}

class TrendFitTest : public test::TempDirTest {
  protected:
    // Writes the series (data units) and the marks; the fit reads "series.txt".
    AnalysisState prepare(const std::vector<float>& values, const std::set<int>& excluded = {},
                          int step = 1) {
        std::string s, m;
        for (size_t i = 0; i < values.size(); ++i) {
            s += floatText(values[i]);
            m += excluded.count(static_cast<int>(i) + 1) ? "1\n" : "0\n";
        }
        writeFile("series.txt", s);
        writeFile("checked.tmp", m);
        AnalysisState st;
        st.seriesLength = static_cast<int>(values.size());
        st.trendRunCount = step;
        st.currentDataFile = "series.txt";
        return st;
    }
    static std::vector<float> readFloats(const std::string& name) {
        std::vector<float> v;
        TokenReader in(name);
        while (auto x = in.readFloat())
            v.push_back(*x);
        return v;
    }
    static std::vector<std::string> lines(const std::string& name) {
        std::vector<std::string> out;
        std::string cur;
        for (char c : readFile(name)) {
            if (c == '\n') {
                out.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        return out;
    }
    static std::string rec(int code, int a, int b, int c, int d) {
        return formatTrendRecord(makeTrendRecord(code == 2, a, b, c, d));
    }
};

// values[t-1] = trend(t) for t = 1..n
std::vector<float> series(int n, const std::function<double(int)>& trend) {
    std::vector<float> v;
    for (int t = 1; t <= n; ++t)
        v.push_back(static_cast<float>(trend(t)));
    return v;
}

TEST_F(TrendFitTest, GridRatesAreExtendedPrecisionThenRounded) {
    EXPECT_EQ(trendGridRate(1, 0), 0.1f);
    EXPECT_EQ(trendGridRate(2, 0), 0.15f);
    EXPECT_EQ(trendGridRate(1, 20000), -0.1f);
    EXPECT_EQ(trendGridRate(1, 8000), 0.02f);
    // 0.1 − 10000·0.00001 with the double constants: about −2.6e-18, not 0.
    const float z1 = trendGridRate(1, 10000);
    EXPECT_LT(z1, -2.5e-18f);
    EXPECT_GT(z1, -2.7e-18f);
    const float z2 = trendGridRate(2, 15000);
    EXPECT_LT(z2, -1.7e-17f);
    EXPECT_GT(z2, -1.9e-17f);
}

struct KnownTrend {
    const char* name;
    int model;
    double rate;      // a grid rate
    double amplitude; // data units
    int n;
    double tolerance; // relative, of the amplitude (the remainders get five times it)
};

TEST_F(TrendFitTest, RecoversAKnownRateAndAmplitude) {
    // Over the whole of 999 values the large trial rates leave the float range and are
    // passed over. The float sums of 999 terms are good to about 999 * 2^-24.
    const KnownTrend cases[] = {
        {"single rising", 1, 0.02, 500.0, 100, 2e-6},
        {"single falling", 1, -0.035, 1200.0, 60, 2e-6},
        {"double", 2, 0.05, 80.0, 90, 2e-6},
        {"single over 1..999", 1, 0.002, 500.0, 999, 6e-5},
        {"double over 1..999", 2, 0.003, 80.0, 999, 6e-5},
    };
    for (const auto& c : cases) {
        auto trend = [&](int t) {
            return c.model == 1 ? c.amplitude * std::exp(c.rate * t)
                                : c.amplitude * (std::exp(c.rate * t) + std::exp(-c.rate * t));
        };
        AnalysisState st = prepare(series(c.n, trend));
        writeFile("trendexp.tmp", rec(c.model, 1, c.n, 1, c.n) + "314159\n");
        writeFile("par-exp.tmp", "");
        const TrendFitOutcome out = fitTrendStep(st);
        ASSERT_EQ(out.status, TrendFitStatus::Done) << c.name;
        const std::vector<float> pair = readFloats("par-exp.tmp");
        ASSERT_EQ(pair.size(), 2u) << c.name;
        EXPECT_EQ(pair[0], static_cast<float>(c.rate)) << c.name;
        EXPECT_NEAR(pair[1], c.amplitude, c.amplitude * c.tolerance) << c.name;
        const std::vector<float> rest = readFloats("data0.tmp");
        ASSERT_EQ(rest.size(), static_cast<size_t>(c.n)) << c.name;
        for (int t = 1; t <= c.n; ++t)
            EXPECT_NEAR(rest[static_cast<size_t>(t - 1)], 0.0, 5 * c.tolerance * trend(t))
                << c.name << " t=" << t;
    }
}

TEST_F(TrendFitTest, ConstantSeriesNeedsTheNearZeroRateInExtendedPrecision) {
    // The best single rate is grid index 10000; in double precision its S_ff denominator
    // 1 − exp(2w) would be exactly 0.
    AnalysisState st = prepare(std::vector<float>(10, 2000.0f));
    writeFile("trendexp.tmp", rec(1, 1, 10, 1, 10) + "314159\n");
    ASSERT_EQ(fitTrendStep(st).status, TrendFitStatus::Done);
    const std::vector<float> pair = readFloats("par-exp.tmp");
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_LT(pair[0], -2.5e-18f);
    EXPECT_GT(pair[0], -2.7e-18f);
    EXPECT_EQ(pair[1], 2000.0f);
}

TEST_F(TrendFitTest, LongIntervalsPassOverTheRatesThatLeaveTheFloatRange) {
    // 1..436 (single) and 1..292 (double) are the shortest intervals from point 1 whose
    // first trial rate overflows; 435 and 291 are the longest that do not. A constant
    // series is fitted exactly at rate 0, so the single search ends at the grid rate
    // nearest to it (index 10000, about -2.6e-18) with amplitude 1; the double series
    // follows the grid rate 0.01.
    const struct {
        int model;
        int to;
        double rate, amplitude;
    } cases[] = {{1, 435, 0.0, 1.0},
                 {1, 436, 0.0, 1.0},
                 {1, 999, 0.0, 1.0},
                 {2, 291, 0.01, 50.0},
                 {2, 292, 0.01, 50.0}};
    for (const auto& c : cases) {
        auto trend = [&](int t) {
            return c.model == 1 ? c.amplitude * std::exp(c.rate * t)
                                : c.amplitude * (std::exp(c.rate * t) + std::exp(-c.rate * t));
        };
        AnalysisState st = prepare(series(c.to, trend));
        writeFile("trendexp.tmp", rec(c.model, 1, c.to, 1, c.to) + "314159\n");
        writeFile("par-exp.tmp", "");
        ASSERT_EQ(fitTrendStep(st).status, TrendFitStatus::Done) << c.model << " 1.." << c.to;
        const std::vector<float> pair = readFloats("par-exp.tmp");
        ASSERT_EQ(pair.size(), 2u);
        if (c.rate == 0) {
            EXPECT_LT(pair[0], -2.5e-18f) << c.model << " 1.." << c.to;
            EXPECT_GT(pair[0], -2.7e-18f) << c.model << " 1.." << c.to;
        } else {
            EXPECT_EQ(pair[0], static_cast<float>(c.rate)) << c.model << " 1.." << c.to;
        }
        EXPECT_NEAR(pair[1], c.amplitude, c.amplitude * 6e-5) << c.model << " 1.." << c.to;
        EXPECT_EQ(readFloats("data0.tmp").size(), static_cast<size_t>(c.to));
    }
}

// The trend fit's faults read wholly in the interface language, in English exactly as
// the fit words them.
TEST_F(TrendFitTest, FaultMessagesReadWhollyInEitherLanguage) {
    // A series in the hundreds of millions: no trial's sum of squares beats the start
    // value, which is a fault naming the step instead of a trend of (0, 0).
    std::vector<float> huge(20);
    for (size_t i = 0; i < huge.size(); ++i)
        huge[i] = 5e8f * (i % 2 ? 1.05f : 0.95f);
    AnalysisState big = prepare(huge);
    writeFile("trendexp.tmp", rec(1, 1, 20, 1, 20) + "314159\n");
    try {
        fitTrendStep(big);
        ADD_FAILURE() << "no fault";
    } catch (const NumericFault& e) {
        EXPECT_EQ(faultMessage(e, Language::English),
                  "overflow in trend fit (trend step 1, interval record 1, analysis points 1 to 20: sum of "
                  "squares at every rate of the grid, above its start value 1e9)");
        EXPECT_EQ(faultMessage(e, Language::Russian),
                  "переполнение в подгонке тренда (шаг тренда 1, запись интервала 1, точки анализа с 1 по 20: "
                  "сумма квадратов при всех скоростях сетки выше начального значения 1e9)");
    }

    std::vector<float> alternating(10);
    for (size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = i % 2 ? 1e30f : -1e30f;
    AnalysisState st = prepare(alternating);
    writeFile("trendexp.tmp", rec(1, 1, 10, 1, 10) + "314159\n");
    try {
        fitTrendStep(st);
        ADD_FAILURE() << "no fault";
    } catch (const NumericFault& e) {
        EXPECT_EQ(faultMessage(e, Language::English),
                  "overflow in trend fit (trend step 1, interval record 1, analysis points 1 to 10: sum of "
                  "squares at rate 0.1 and at every other rate of the grid)");
        EXPECT_EQ(
            faultMessage(e, Language::Russian),
            "переполнение в подгонке тренда (шаг тренда 1, запись интервала 1, точки анализа с 1 по 10: "
            "сумма квадратов при скорости 0.1 и при всех остальных скоростях сетки)");
    }
}

TEST_F(TrendFitTest, FailsWhenNoRateFitsOrTheChosenTrendLeavesTheFloatRange) {
    // (a) Values of +-1e30 that no trend follows: every trial's sum of squares leaves the
    // float range, so no rate is usable. (b) A steep rise fitted on 1..20 at rate 0.1 and
    // removed up to point 999, where the trend is e^99.9 times the amplitude.
    std::vector<float> alternating(10);
    for (size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = i % 2 ? 1e30f : -1e30f;
    std::vector<float> steep(999, 1.0f);
    for (int t = 1; t <= 20; ++t)
        steep[static_cast<size_t>(t - 1)] = static_cast<float>(std::exp(0.1 * t));
    const struct {
        const char* name;
        std::vector<float> values;
        std::string block;
        const char* says;
        size_t pairs; // of this record
        bool someRemainders;
    } cases[] = {
        {"no rate usable", alternating, rec(1, 1, 10, 1, 10) + "314159\n", "every other rate", 0, false},
        {"remainder beyond the range", steep, rec(1, 1, 20, 1, 999) + "314159\n", "remainder", 1, true},
    };
    for (const auto& c : cases) {
        AnalysisState st = prepare(c.values);
        writeFile("trendexp.tmp", c.block);
        writeFile("par-exp.tmp", "0.5\n7\n");
        writeFile("data0.tmp", "old\n");
        try {
            fitTrendStep(st);
            ADD_FAILURE() << c.name << ": no fault";
        } catch (const NumericFault& e) {
            EXPECT_EQ(e.kind(), FaultKind::Overflow) << c.name;
            const std::string what = e.what();
            EXPECT_NE(what.find(c.says), std::string::npos) << c.name << ": " << what;
        }
        // What was written stays: the earlier pair (and the record's own pair when the
        // search succeeded); the remainders up to the faulting point.
        const std::vector<float> pairs = readFloats("par-exp.tmp");
        ASSERT_EQ(pairs.size(), 2 + 2 * c.pairs) << c.name;
        if (c.pairs) {
            EXPECT_EQ(pairs[2], 0.1f) << c.name;
        }
        // e^(0.1 t) passes the float range near t = 887, long before 999.
        const size_t written = readFloats("data0.tmp").size();
        EXPECT_EQ(readFile("data0.tmp").find("old"), std::string::npos) << c.name;
        if (c.someRemainders) {
            EXPECT_GT(written, 800u) << c.name;
            EXPECT_LT(written, 999u) << c.name;
        } else {
            EXPECT_EQ(written, 0u) << c.name;
        }
    }
}

TEST_F(TrendFitTest, AllExcludedIntervalWritesTheSeriesBack) {
    AnalysisState st = prepare({12.5f, -3.25f, 7.0f, 1e6f, 0.0001f}, {2});
    writeFile("trendexp.tmp", rec(1, 2, 2, 1, 5) + "314159\n");
    ASSERT_EQ(fitTrendStep(st).status, TrendFitStatus::Done);
    const std::vector<float> pair = readFloats("par-exp.tmp");
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0], 0.1f); // the first grid rate
    EXPECT_EQ(pair[1], 0.0f);
    EXPECT_EQ(readFile("data0.tmp"), "12.5\n-3.25\n7\n1e+06\n0.0001\n");
}

TEST_F(TrendFitTest, TwoRecordsThenTheTailWithTheLastTrend) {
    // Points 1..10 follow 100·e^(0.03t), points 11..30 follow 50·e^(−0.02t); the second
    // record covers 11..20 only, so 21..30 are detrended with its trend.
    auto trend = [](int t) { return t <= 10 ? 100.0 * std::exp(0.03 * t) : 50.0 * std::exp(-0.02 * t); };
    AnalysisState st = prepare(series(30, trend), {4, 15});
    writeFile("trendexp.tmp", rec(1, 1, 10, 1, 10) + rec(1, 11, 20, 11, 20) + "314159\n");
    const TrendFitOutcome out = fitTrendStep(st);
    ASSERT_EQ(out.status, TrendFitStatus::Done);
    EXPECT_EQ(out.recordsFitted, 2);
    const std::vector<float> pairs = readFloats("par-exp.tmp");
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0], 0.03f);
    EXPECT_NEAR(pairs[1], 100.0, 1e-3);
    EXPECT_EQ(pairs[2], -0.02f);
    EXPECT_NEAR(pairs[3], 50.0, 5e-4);
    const std::vector<float> rest = readFloats("data0.tmp");
    ASSERT_EQ(rest.size(), 30u);
    for (int t = 1; t <= 30; ++t)
        EXPECT_NEAR(rest[static_cast<size_t>(t - 1)], 0.0, 1e-3) << t;
}

TEST_F(TrendFitTest, SecondStepReadsTheSecondBlockFromTheWorkingSeries) {
    // The first block is long (15 records) so that finding the second one must skip
    // more than 100 integers.
    std::string first;
    for (int k = 0; k < 14; ++k)
        first += rec(1, 1, 5, k + 1, k + 1);
    first += rec(1, 1, 5, 15, 20);
    writeFile("trendexp.tmp", first + "314159\n" + rec(1, 1, 20, 1, 20) + "314159\n");
    AnalysisState st = prepare(series(20, [](int t) { return 200.0 * std::exp(0.01 * t); }), {}, 2);
    // The second step reads "data0.tmp" as the step before left it.
    std::rename("series.txt", "data0.tmp");
    st.currentDataFile = "data0.tmp";
    writeFile("par-exp.tmp", "0.5\n7\n");
    ASSERT_EQ(fitTrendStep(st).status, TrendFitStatus::Done);
    const std::vector<float> pairs = readFloats("par-exp.tmp");
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0], 0.5f);
    EXPECT_EQ(pairs[2], 0.01f);
    EXPECT_NEAR(pairs[3], 200.0, 1e-3);
    const std::vector<float> rest = readFloats("data0.tmp");
    ASSERT_EQ(rest.size(), 20u);
    for (float r : rest)
        EXPECT_NEAR(r, 0.0, 1e-3);
}

TEST_F(TrendFitTest, BlockWithoutRecordsKeepsTheSeries) {
    for (const char* spec : {"314159\n", ""}) { // an empty block; a dialog never closed
        AnalysisState st = prepare({1.5f, 2.0f, 1e-5f});
        writeFile("trendexp.tmp", spec);
        const TrendFitOutcome out = fitTrendStep(st);
        EXPECT_EQ(out.status, TrendFitStatus::Done);
        EXPECT_EQ(out.blockComplete, spec[0] != 0);
        EXPECT_EQ(readFile("data0.tmp"), "1.5\n2\n1e-05\n");
        EXPECT_EQ(readFile("par-exp.tmp"), "");
    }
}

TEST_F(TrendFitTest, RefusesBadInputBeforeWritingAnything) {
    const struct {
        const char* name;
        std::string block;
        TrendFitRefusal why;
        int record;
        int seriesValues; // values in the series file
        int marks;        // values in "checked.tmp"
    } cases[] = {
        {"short series", rec(1, 1, 10, 1, 10), TrendFitRefusal::SeriesTooShort, 0, 9, 10},
        {"short marks", rec(1, 1, 10, 1, 10), TrendFitRefusal::MarksTooShort, 0, 10, 3},
        {"first separation not from 1", rec(1, 1, 10, 2, 10), TrendFitRefusal::SeparationNotChained, 1, 10,
         10},
        {"restarted tiling", rec(1, 1, 10, 1, 5) + rec(1, 1, 10, 1, 10),
         TrendFitRefusal::SeparationNotChained, 2, 10, 10},
        {"gap", rec(1, 1, 10, 1, 5) + rec(1, 1, 10, 7, 10), TrendFitRefusal::SeparationNotChained, 2, 10, 10},
        {"separation past N", rec(1, 1, 10, 1, 11), TrendFitRefusal::SeparationNotChained, 1, 10, 10},
        {"analysis length 0", rec(1, 5, 4, 1, 10), TrendFitRefusal::EmptyAnalysisInterval, 1, 10, 10},
        {"analysis past N", rec(1, 1, 11, 1, 10), TrendFitRefusal::AnalysisOutsideSeries, 1, 10, 10},
        {"analysis before 1", rec(1, 0, 5, 1, 10), TrendFitRefusal::AnalysisOutsideSeries, 1, 10, 10},
        {"unknown model", "3\n10\n1\n10\n10\n1\n10\n", TrendFitRefusal::UnknownModelCode, 1, 10, 10},
        {"cut record", rec(1, 1, 5, 1, 5) + "1\n5\n", TrendFitRefusal::IncompleteRecord, 2, 10, 10},
    };
    for (const auto& c : cases) {
        AnalysisState st = prepare(std::vector<float>(10, 3.0f));
        std::string s, m;
        for (int i = 0; i < c.seriesValues; ++i)
            s += "3\n";
        for (int i = 0; i < c.marks; ++i)
            m += "0\n";
        writeFile("series.txt", s);
        writeFile("checked.tmp", m);
        writeFile("trendexp.tmp", rec(1, 1, 10, 1, 10) + "314159\n" + c.block + "314159\n");
        st.trendRunCount = 2;
        writeFile("data0.tmp", "kept\n");
        writeFile("par-exp.tmp", "kept\n");
        const TrendFitOutcome out = fitTrendStep(st);
        EXPECT_EQ(out.status, TrendFitStatus::Refused) << c.name;
        EXPECT_EQ(out.refusal, c.why) << c.name;
        EXPECT_EQ(out.step, 2) << c.name;
        EXPECT_EQ(out.record, c.record) << c.name;
        EXPECT_EQ(readFile("data0.tmp"), "kept\n") << c.name;
        EXPECT_EQ(readFile("par-exp.tmp"), "kept\n") << c.name;
    }
}

TEST_F(TrendFitTest, ARecordNoTrialFitsIsAFaultNamingIt) {
    // Huge values: every trial sum of the second record is above 1e9 (scaled); it is a
    // fault naming that record, not a copy of the first record's pair.
    std::vector<float> v(20, 1000.0f);
    for (int t = 11; t <= 20; ++t)
        v[static_cast<size_t>(t - 1)] = (t % 2 ? 1e11f : -1e11f);
    AnalysisState st = prepare(v);
    writeFile("trendexp.tmp", rec(1, 1, 10, 1, 10) + rec(1, 11, 20, 11, 20) + "314159\n");
    try {
        fitTrendStep(st);
        ADD_FAILURE() << "no fault";
    } catch (const NumericFault& e) {
        EXPECT_NE(faultMessage(e, Language::English).find("interval record 2, analysis points 11 to 20"),
                  std::string::npos)
            << faultMessage(e, Language::English);
    }
    EXPECT_EQ(lines("par-exp.tmp").size(), 2u); // the first record's pair only
}

// The start sum 1e9 is in units of the series divided by 1000, squared: 1e15 data units².
// On 10 values alternating +-D no exponential of the grid takes more than 0.24% of the
// sum of squares 10 D², so every trial sum lies within [0.9976, 1] * 10 D². D = 9e6
// (8.1e14) is fitted; D = 1.05e7 (1.1025e15) is not: a fault, no pair written.
TEST_F(TrendFitTest, StartSumIsOneBillionInTheSeriesUnitOverAThousand) {
    const struct {
        float d;
        bool fitted;
    } cases[] = {{9e6f, true}, {1.05e7f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        std::vector<float> v;
        std::string written;
        for (int t = 1; t <= 10; ++t) {
            v.push_back(t % 2 ? -c.d : c.d);
            written += t % 2 ? "-" : "";
            written += c.fitted ? "9e+06\n" : "1.05e+07\n";
        }
        AnalysisState st = prepare(v);
        writeFile("trendexp.tmp", rec(1, 1, 10, 1, 10) + "314159\n");
        writeFile("par-exp.tmp", "");
        if (!c.fitted) {
            EXPECT_THROW(fitTrendStep(st), NumericFault);
            EXPECT_EQ(readFile("par-exp.tmp"), "");
            continue;
        }
        ASSERT_EQ(fitTrendStep(st).status, TrendFitStatus::Done);
        const std::vector<float> pair = readFloats("par-exp.tmp");
        ASSERT_EQ(pair.size(), 2u);
        EXPECT_NE(pair[1], 0.0f);
        EXPECT_NE(readFile("data0.tmp"), written);
    }
}

TEST_F(TrendFitTest, SameResultForAnyThreadCount) {
    std::mt19937 gen(7);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    // The long intervals reject the trial rates of their first runs (and part of one run).
    const struct {
        int model, from, to;
    } intervals[] = {{1, 1, 90}, {2, 5, 70}, {1, 37, 37}, {2, 3, 3}, {1, 430, 999}, {2, 700, 999}};
    std::vector<float> s(1000), flat(1000, 0.001f);
    std::vector<std::int32_t> marks(1000, 0);
    for (int i = 1; i <= 999; ++i) {
        s[static_cast<size_t>(i)] = static_cast<float>(0.3 * std::exp(0.004 * i)) + noise(gen);
        marks[static_cast<size_t>(i)] = (i % 17 == 0) ? 1 : 0;
    }
    for (const auto& data : {s, flat}) {
        for (const auto& iv : intervals) {
            const TrendRecord r = makeTrendRecord(iv.model == 2, iv.from, iv.to, 1, 999);
            TrendBest serial;
            searchTrendRate(r, data, marks, serial, 1);
            for (int threads : {3, 16}) {
                TrendBest par;
                searchTrendRate(r, data, marks, par, threads);
                EXPECT_EQ(par.rate, serial.rate) << threads;
                EXPECT_EQ(par.amplitude, serial.amplitude) << threads;
                EXPECT_EQ(par.sum, serial.sum) << threads;
            }
        }
    }
}

// The search against the plain one-trial-after-the-other transcription: the same bits
// and the same faults where trials are passed over at S_xy, at the closed form or at the
// sum of squares (late intervals at the large rates, values near the float range with
// some rates fitting them closely enough), where none is usable, and where S_ff of a
// late interval at a falling rate is 0 in float and the division ends the search. On
// values of 0 every usable trial has the sum 0, so the first one wins. The start sum
// is the largest float, so that every usable trial takes part.
TEST(TrendSearch, SameBitsAndFaultsAsThePlainSearch) {
    std::mt19937 gen(5);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> noisy(1000), flat(1000, 0.001f), zeros(1000, 0.0f), huge(1000), alternating(1000),
        nearTop(1000);
    std::vector<std::int32_t> none(1000, 0), some(1000, 0);
    // Exact trends whose rate is the last of a run of trial rates, or the first of one.
    const float lastOfRun = trendGridRate(kTrendSingle, 63 * kTrendRatesPerRun - 1);
    const float firstOfRun = trendGridRate(kTrendSingle, 64 * kTrendRatesPerRun);
    const float twinLastOfRun = trendGridRate(kTrendDouble, 40 * kTrendRatesPerRun - 1);
    std::vector<float> endsRun(1000), startsRun(1000), twinEndsRun(1000), top(1000, 1e37f);
    for (int i = 1; i < 1000; ++i) {
        const size_t k = static_cast<size_t>(i);
        endsRun[k] = static_cast<float>(0.5 * std::exp(static_cast<double>(lastOfRun) * i));
        startsRun[k] = static_cast<float>(0.5 * std::exp(static_cast<double>(firstOfRun) * i));
        twinEndsRun[k] = static_cast<float>(0.5 * std::cosh(static_cast<double>(twinLastOfRun) * i));
        noisy[k] = static_cast<float>(0.3 * std::exp(0.004 * i)) + noise(gen);
        huge[k] = static_cast<float>(3e19 * std::exp(-0.08 * i)) * (1.0f + noise(gen) / 100);
        alternating[k] = i % 2 ? 1e30f : -1e30f;
        nearTop[k] = static_cast<float>(7e37 * std::exp(-0.05 * i));
        some[k] = i % 17 == 0 ? 1 : 0;
    }
    const struct {
        const char* name;
        int model, from, to;
        const std::vector<float>& data;
        const std::vector<std::int32_t>& marks;
    } cases[] = {
        {"single, the best rate last of its run", 1, 1, 40, endsRun, none},
        {"single, the best rate first of its run", 1, 1, 40, startsRun, none},
        {"double, the best rate last of its run", 2, 1, 40, twinEndsRun, none},
        {"single, some excluded", 1, 1, 60, noisy, some},
        {"double, some excluded", 2, 5, 70, noisy, some},
        {"single, one point", 1, 37, 37, noisy, none},
        {"single, its only point excluded", 1, 34, 34, noisy, some},
        {"single, late: S_ff beyond the range at the large rates", 1, 440, 470, noisy, some},
        {"double, late: S_ff beyond the range at the large rates", 2, 300, 330, flat, none},
        {"single, late, all 0: the first rate with S_ff in range wins", 1, 440, 470, zeros, none},
        {"double, late, all 0: the first rate with S_ff in range wins", 2, 300, 330, zeros, some},
        {"single, squares beyond the range at some rates", 1, 1, 12, huge, none},
        {"double, squares beyond the range at some rates", 2, 1, 12, huge, some},
        {"single, no rate usable", 1, 1, 10, alternating, none},
        {"double, no rate usable", 2, 1, 10, alternating, none},
        {"single, no rate usable, S_xy beyond the range first", 1, 1, 5, nearTop, none},
        {"single, very late: S_xy and S_ff rejected, then S_ff is 0", 1, 900, 910, noisy, none},
        // S_ff is beyond the range at the first rates, but S_xy, formed before it, is the fault.
        {"double, late, no rate usable, S_xy first where S_ff is out too", 2, 700, 999, top, none},
        {"single, late, no rate usable, S_xy first where S_ff is out too", 1, 430, 440, top, none},
    };
    TrendBest start;
    start.sum = std::numeric_limits<float>::max();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrendRecord r = makeTrendRecord(c.model == 2, c.from, c.to, 1, 999);
        const test::PlainTrendSearch plain = test::plainTrendSearch(r, c.data, c.marks, start);
        for (int threads : {1, 4}) {
            TrendBest best = start;
            try {
                searchTrendRate(r, c.data, c.marks, best, threads);
                EXPECT_FALSE(plain.fault) << threads << " threads: no fault";
            } catch (const NumericFault& e) {
                ASSERT_TRUE(plain.fault) << threads << " threads: " << e.what();
                EXPECT_EQ(e.kind(), plain.fault->kind) << threads;
                EXPECT_EQ(e.routine(), plain.fault->routine) << threads;
                EXPECT_EQ(e.detail(),
                          "rate " + formatReal(plain.fault->rate) +
                              (plain.fault->everyRejected ? " and at every other rate of the grid" : ""))
                    << threads;
            }
            EXPECT_EQ(best.rate, plain.best.rate) << threads;
            EXPECT_EQ(best.amplitude, plain.best.amplitude) << threads;
            EXPECT_EQ(best.sum, plain.best.sum) << threads;
        }
    }
    // The run boundaries are hit: the exact trends are found at their own rates.
    for (const auto& [model, data, rate] :
         {std::tuple{1, &endsRun, lastOfRun}, std::tuple{1, &startsRun, firstOfRun},
          std::tuple{2, &twinEndsRun, twinLastOfRun}}) {
        TrendBest best = start;
        searchTrendRate(makeTrendRecord(model == 2, 1, 40, 1, 999), *data, none, best, 1);
        EXPECT_EQ(best.rate, rate);
    }
}

TEST(WorkerThreads, EnvironmentForcesTheCount) {
    test::ThreadCount threadCount;
    threadCount.set("1");
    EXPECT_EQ(workerThreadCount(), 1);
    threadCount.set("3");
    EXPECT_EQ(workerThreadCount(), 3);
    threadCount.set("zero");
    EXPECT_GE(workerThreadCount(), 1);
}

} // namespace
} // namespace veltrana

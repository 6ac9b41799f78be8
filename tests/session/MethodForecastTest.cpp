#include "session/MethodForecast.h"
#include "numerics/AutoArima.h"
#include "support/ThreadCount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace veltrana {
namespace {

// The choice runs its hold-outs and final fits on the worker threads: the scores and the
// forecast must not depend on how many there are.
TEST(MethodForecast, ChoiceIsTheSameForAnyThreadCount) {
    std::vector<double> y;
    unsigned state = 7;
    for (int t = 0; t < 96; ++t) {
        state = state * 1103515245u + 12345u;
        const double u = ((state >> 8) % 1000) / 1000.0 - 0.5;
        y.push_back((100 + 0.5 * t) * (1 + 0.15 * std::sin(2 * 3.14159265358979 * t / 12)) + 4 * u);
    }
    MethodRequest request;
    request.method = ClosingMethod::Choice;
    request.period = 12;
    request.horizon = 12;
    std::vector<MethodRun> runs;
    {
        test::ThreadCount threads;
        for (const char* count : {"1", "2", "5"}) {
            threads.set(count);
            runs.push_back(runClosingMethod(y, request));
        }
    }
    ASSERT_TRUE(runs[0].ok);
    ASSERT_TRUE(runs[0].choice);
    for (size_t i = 1; i < runs.size(); ++i) {
        ASSERT_TRUE(runs[i].ok && runs[i].choice);
        EXPECT_EQ(runs[i].choice->chosen, runs[0].choice->chosen) << i;
        ASSERT_EQ(runs[i].choice->scores.size(), runs[0].choice->scores.size());
        for (size_t k = 0; k < runs[0].choice->scores.size(); ++k)
            EXPECT_EQ(runs[i].choice->scores[k].meanAbsError, runs[0].choice->scores[k].meanAbsError) << i << " " << k;
        EXPECT_EQ(runs[i].forecast.mean, runs[0].forecast.mean) << i;
        EXPECT_EQ(runs[i].members.size(), runs[0].members.size()) << i;
    }
    // Every method forecast every hold-out of this regular series.
    for (const MethodScore& s : runs[0].choice->scores)
        EXPECT_EQ(s.origins, kHoldOutOrigins) << forecastMethodName(s.method);
}

// The combination fits its ARIMA member once: a series without a season is searched as the
// runner's own search does it, by the exact likelihood. The conditional sum of squares,
// which the choice's hold-outs rank by, chooses other orders for this series.
TEST(MethodForecast, CombinationSearchesAnArimaWithoutSeasonByTheExactLikelihood) {
    std::vector<double> y;
    double a = 0, e = 0;
    unsigned state = 3;
    for (int t = 0; t < 40; ++t) {
        state = state * 1103515245u + 12345u;
        const double u = ((state >> 8) % 1000) / 1000.0 - 0.5;
        a = 0.6 * a + u + 0.4 * e;
        e = u;
        y.push_back(50 + 0.8 * t + 3 * a);
    }
    MethodRequest request;
    request.method = ClosingMethod::Combination;
    request.horizon = 6;
    const MethodRun run = runClosingMethod(y, request);
    ASSERT_TRUE(run.ok);
    const MethodMember& arima = run.members.front();
    ASSERT_EQ(arima.method, ForecastMethod::Arima);
    ASSERT_TRUE(arima.ok);
    const OrderSearchOptions exact = autoSearchOptions(0, 0, false);
    ASSERT_TRUE(exact.exactLikelihood);
    const OrderSearchResult own = chooseArimaOrders(y, exact);
    ASSERT_TRUE(own.found());
    EXPECT_EQ(arima.p, own.winner().order.p);
    EXPECT_EQ(arima.q, own.winner().order.q);
    EXPECT_EQ(arima.arima.phi, own.winner().fit.phi);
    OrderSearchOptions conditional = exact;
    conditional.exactLikelihood = false;
    const OrderSearchResult css = chooseArimaOrders(y, conditional);
    ASSERT_TRUE(css.found());
    EXPECT_NE(css.winner().order.p * 10 + css.winner().order.q, own.winner().order.p * 10 + own.winner().order.q);
}

} // namespace
} // namespace veltrana

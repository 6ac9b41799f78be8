#include "model/OrderSearch.h"
#include "support/SimulatedSeries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <vector>

namespace veltrana {
namespace {

// A stand-in fit whose sum of squares is known for every order: the search framework's
// decisions can then be checked against the criteria worked out here.
CandidateFit cannedFit(std::span<const double> w, const CandidateOrder& o, int firstResidual) {
    CandidateFit f;
    f.ok = true;
    f.residuals = static_cast<int>(w.size()) - firstResidual + 1;
    f.ss = 100.0 - 10.0 * std::min(o.p, 2) - 8.0 * std::min(o.q, 1) + 0.01 * (o.p + o.q);
    return f;
}

TEST(OrderSearch, CandidatesInSearchOrderAndCriteria) {
    const std::vector<CandidateOrder> c = searchCandidates(2, 1);
    ASSERT_EQ(c.size(), 6u);
    const int expected[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(c[i].p, expected[i][0]);
        EXPECT_EQ(c[i].q, expected[i][1]);
    }
    EXPECT_EQ(searchCandidates(5, 5).size(), 36u);
    // m = 50, P = 3, SS = 20: AIC = 50 ln 0.4 + 8, AICc adds 2*4*5/45, BIC uses 4 ln 50.
    const Criteria k = criteriaOf(20, 50, 3);
    EXPECT_NEAR(k.sigma2, 20.0 / 47, 1e-15);
    EXPECT_NEAR(k.aic, 50 * std::log(0.4) + 8, 1e-12);
    EXPECT_NEAR(k.aicc, 50 * std::log(0.4) + 8 + 40.0 / 45, 1e-12);
    EXPECT_NEAR(k.bic, 50 * std::log(0.4) + 4 * std::log(50.0), 1e-12);
}

TEST(OrderSearch, RanksByAiccAndRejectsUnhealthyAndShortFits) {
    test::Normal normal(3);
    std::vector<double> y(40);
    for (double& v : y)
        v = normal();
    OrderSearchOptions options;
    options.fixedD = 0;
    options.maxP = 3;
    options.maxQ = 3;
    // (3, 1) is non-stationary, (2, 2) not invertible, (1, 3) fails.
    const CandidateFitter fitter = [](std::span<const double> w, const CandidateOrder& o, int k) {
        CandidateFit f = cannedFit(w, o, k);
        if (o.p == 3 && o.q == 1) f.arRootMax = 1.2;
        if (o.p == 2 && o.q == 2) f.maRootMax = 1.0;
        if (o.p == 1 && o.q == 3) f.ok = false;
        return f;
    };
    const OrderSearchResult r = searchArimaOrders(y, options, fitter);
    ASSERT_EQ(r.status, OrderSearchStatus::Done);
    EXPECT_EQ(r.firstResidual, 4);
    ASSERT_TRUE(r.found());
    EXPECT_EQ(r.winner().order.p, 2);
    EXPECT_EQ(r.winner().order.q, 1);
    EXPECT_EQ(r.winner().residuals, 37);
    for (size_t i = 1; i < r.ranked.size() && r.ranked[i].verdict == CandidateVerdict::Accepted; ++i)
        EXPECT_LE(r.ranked[i - 1].aicc, r.ranked[i].aicc);
    auto verdictOf = [&](int p, int q) {
        for (const CandidateResult& c : r.ranked)
            if (c.order.p == p && c.order.q == q) return c.verdict;
        return CandidateVerdict::NotRun;
    };
    EXPECT_EQ(verdictOf(3, 1), CandidateVerdict::NotStationary);
    EXPECT_EQ(verdictOf(2, 2), CandidateVerdict::NotInvertible);
    EXPECT_EQ(verdictOf(1, 3), CandidateVerdict::FitFailed);
    // 19 residuals hold at most 6 parameters at 3 each: (3, 3) with 7 is not fitted.
    const OrderSearchResult shortRun =
        searchArimaOrders(std::span<const double>(y).first(22), options, fitter);
    bool sawShort = false;
    for (const CandidateResult& c : shortRun.ranked)
        if (c.order.p == 3 && c.order.q == 3) sawShort = c.verdict == CandidateVerdict::TooFewResiduals;
    EXPECT_TRUE(sawShort);
    EXPECT_EQ(shortRun.ranked.size(), 16u);
}

TEST(OrderSearch, CancelStopsLaunchingFits) {
    std::vector<double> y(200);
    test::Normal normal(5);
    for (double& v : y)
        v = normal();
    OrderSearchOptions options;
    options.fixedD = 0;
    options.maxP = options.maxQ = 10;
    std::atomic<bool> cancel{false};
    std::atomic<int> calls{0};
    const CandidateFitter fitter = [&](std::span<const double> w, const CandidateOrder& o, int k) {
        if (++calls == 3) cancel = true;
        return cannedFit(w, o, k);
    };
    const OrderSearchResult r = searchArimaOrders(y, options, fitter, &cancel);
    EXPECT_EQ(r.status, OrderSearchStatus::Cancelled);
    EXPECT_FALSE(r.found());
    // At most the fits already under way when the flag was raised finish.
    EXPECT_LT(calls.load(), 3 + 64);
    EXPECT_LT(calls.load(), static_cast<int>(searchCandidates(10, 10).size()));
}

TEST(OrderSearch, TimeLimitKeepsOnlyWhatWasFitted) {
    std::vector<double> y(100, 0.0);
    test::Normal normal(8);
    for (double& v : y)
        v = normal();
    OrderSearchOptions options;
    options.fixedD = 0;
    options.timeLimitSeconds = 0;
    const OrderSearchResult r = searchArimaOrders(y, options, cannedFit);
    EXPECT_EQ(r.status, OrderSearchStatus::TimedOut);
    EXPECT_FALSE(r.found());
}

TEST(OrderSearch, TooShortAfterDifferencing) {
    const std::vector<double> y = {1, 2, 4, 7, 11, 16};
    OrderSearchOptions options;
    options.fixedD = 2;
    EXPECT_EQ(searchArimaOrders(y, options, cannedFit).status, OrderSearchStatus::TooShort);
}

} // namespace
} // namespace veltrana

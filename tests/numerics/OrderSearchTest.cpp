#include "numerics/OrderSearch.h"
#include "support/SimulatedSeries.h"
#include "support/ThreadCount.h"

#include <gtest/gtest.h>
#include <thread>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace veltrana {
namespace {

// A stand-in fit whose sum of squares is known for every order: the search framework's
// decisions can then be checked against the criteria worked out here.
CandidateFit cannedFit(std::span<const double> w, const CandidateOrder& o, int, int firstResidual) {
    CandidateFit f;
    f.ok = true;
    f.residuals = static_cast<int>(w.size()) - firstResidual + 1;
    f.ss = 100.0 - 10.0 * std::min(o.p, 2) - 8.0 * std::min(o.q, 1) + 0.01 * (o.p + o.q);
    return f;
}

// 40 values of white noise, and a search of d = 0 and every p, q <= 3 with the lowest
// AICc winning.
std::vector<double> whiteNoise40() {
    test::Normal normal(3);
    std::vector<double> y(40);
    for (double& v : y)
        v = normal();
    return y;
}

OrderSearchOptions everyOrderUpTo3() {
    OrderSearchOptions options;
    options.fixedD = 0;
    options.maxP = 3;
    options.maxQ = 3;
    options.maxTotalOrder = 0;
    options.parsimonyMargin = 0;
    options.constant = ConstantChoice::Yes; // one candidate per order
    return options;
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
    EXPECT_EQ(searchCandidates(5, 5, 0, 0, 5).size(), 21u);
    // Seasonal orders count towards the total.
    EXPECT_EQ(searchCandidates(1, 1, 1, 1, 1).size(), 5u);
    // m = 50, P = 3, SS = 20: AIC = 50 ln 0.4 + 8, AICc adds 2*4*5/45, BIC uses 4 ln 50.
    const Criteria k = criteriaOf(20, 50, 3);
    EXPECT_NEAR(k.sigma2, 20.0 / 47, 1e-15);
    EXPECT_NEAR(k.aic, 50 * std::log(0.4) + 8, 1e-12);
    EXPECT_NEAR(k.aicc, 50 * std::log(0.4) + 8 + 40.0 / 45, 1e-12);
    EXPECT_NEAR(k.bic, 50 * std::log(0.4) + 4 * std::log(50.0), 1e-12);
}

TEST(OrderSearch, RanksByAiccAndRejectsUnhealthyAndShortFits) {
    const std::vector<double> y = whiteNoise40();
    OrderSearchOptions options = everyOrderUpTo3();
    // (3, 1) is non-stationary, (2, 2) not invertible, (1, 3) fails.
    const CandidateFitter fitter = [](std::span<const double> w, const CandidateOrder& o, int s, int k) {
        CandidateFit f = cannedFit(w, o, s, k);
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
    options.maxTotalOrder = 0;
    const OrderSearchResult shortRun =
        searchArimaOrders(std::span<const double>(y).first(22), options, fitter);
    bool sawShort = false;
    for (const CandidateResult& c : shortRun.ranked)
        if (c.order.p == 3 && c.order.q == 3) sawShort = c.verdict == CandidateVerdict::TooFewResiduals;
    EXPECT_TRUE(sawShort);
    EXPECT_EQ(shortRun.ranked.size(), 16u);
}

// (1,1) has the lowest AICc and (1,0) lies between 0.4 and 2 above it: a margin of 2
// prefers the model with fewer parameters, a margin of 0.4 does not.
TEST(OrderSearch, ParsimonyMarginPrefersFewerParameters) {
    std::vector<double> y(98, 0.0);
    test::Normal normal(4);
    for (double& v : y)
        v = normal();
    OrderSearchOptions options;
    options.fixedD = 0;
    options.maxP = options.maxQ = 1;
    const CandidateFitter fitter = [](std::span<const double> w, const CandidateOrder& o, int, int k) {
        CandidateFit f;
        f.ok = true;
        f.residuals = static_cast<int>(w.size()) - k + 1;
        const double ss[2][2] = {{100.0, 97.0}, {95.0, 92.0}};
        f.ss = ss[o.p][o.q];
        return f;
    };
    auto aicc = [&](double ss, int P) { return criteriaOf(ss, 97, P).aicc; };
    ASSERT_LT(aicc(92, 3), aicc(95, 2));       // (1,1) has the lowest AICc
    ASSERT_LT(aicc(95, 2) - aicc(92, 3), 2.0); // and (1,0) is within 2 of it
    ASSERT_GT(aicc(95, 2) - aicc(92, 3), 0.4);
    OrderSearchResult r = searchArimaOrders(y, options, fitter);
    EXPECT_EQ(r.winner().order.p, 1);
    EXPECT_EQ(r.winner().order.q, 0);
    EXPECT_EQ(r.ranked[1].order.q, 1); // the rest keep their AICc order
    options.parsimonyMargin = 0.4;
    r = searchArimaOrders(y, options, fitter);
    EXPECT_EQ(r.winner().order.p, 1);
    EXPECT_EQ(r.winner().order.q, 1);
}

// (0,1) and (1,0) both have two parameters and both lie within the margin of 2 above
// (1,1): the one with the lower AICc wins, whichever comes first in search order.
// With m = 97, AICc(SS, 2) - AICc(92, 3) = 97 ln(SS/92) - 2 - 40/92 + 24/93: 0.94 for
// 95 and 1.44 for 95.5; (0,0) at 100 lies 3.78 above.
TEST(OrderSearch, TieWithinTheMarginGoesToTheLowerAicc) {
    std::vector<double> y(98, 0.0);
    test::Normal normal(4);
    for (double& v : y)
        v = normal();
    OrderSearchOptions options;
    options.fixedD = 0;
    options.maxP = options.maxQ = 1;
    auto aicc = [&](double ss, int P) { return criteriaOf(ss, 97, P).aicc; };
    ASSERT_NEAR(aicc(95, 2) - aicc(92, 3), 0.936, 1e-3);
    ASSERT_NEAR(aicc(95.5, 2) - aicc(92, 3), 1.445, 1e-3);
    ASSERT_GT(aicc(100, 1) - aicc(92, 3), 2.0);
    const struct {
        double ss01, ss10;
        int winnerP;
    } cases[] = {{95.5, 95.0, 1}, {95.0, 95.5, 0}};
    for (const auto& c : cases) {
        const CandidateFitter fitter = [&](std::span<const double> w, const CandidateOrder& o, int, int k) {
            CandidateFit f;
            f.ok = true;
            f.residuals = static_cast<int>(w.size()) - k + 1;
            const double ss[2][2] = {{100.0, c.ss01}, {c.ss10, 92.0}};
            f.ss = ss[o.p][o.q];
            return f;
        };
        const OrderSearchResult r = searchArimaOrders(y, options, fitter);
        ASSERT_TRUE(r.found());
        EXPECT_EQ(r.winner().order.p, c.winnerP) << c.ss01;
        EXPECT_EQ(r.winner().order.q, 1 - c.winnerP) << c.ss01;
    }
}

// The run refits the winner from its own first residual (here p + 1, the common span
// starts at 4). (2,1) wins on the common span but its MA root reaches the unit circle
// when refitted from position 3, so (2,0), next by AICc, is chosen; (2,1) keeps its
// common-span criteria and is marked by the refit. Without the run's span (2,1) wins.
TEST(OrderSearch, WinnerUnhealthyOnTheRunsSpanIsPassedOver) {
    const std::vector<double> y = whiteNoise40();
    OrderSearchOptions options = everyOrderUpTo3();
    const CandidateFitter fitter = [&](std::span<const double> w, const CandidateOrder& o, int s, int k) {
        CandidateFit f = cannedFit(w, o, s, k);
        if (o.p == 2 && o.q == 1 && k == 3) f.maRootMax = 1.0;
        return f;
    };
    EXPECT_EQ(searchArimaOrders(y, options, fitter).winner().order.q, 1);
    options.runFirstResidual = [](const CandidateOrder& o) { return everyValueFirstResidual(o, 0); };
    const OrderSearchResult r = searchArimaOrders(y, options, fitter);
    ASSERT_TRUE(r.found());
    EXPECT_EQ(r.winner().order.p, 2);
    EXPECT_EQ(r.winner().order.q, 0);
    EXPECT_EQ(r.winner().residuals, 37); // ranked on the common span
    bool marked = false;
    for (const CandidateResult& c : r.ranked)
        if (c.order.p == 2 && c.order.q == 1) marked = c.verdict == CandidateVerdict::NotInvertible;
    EXPECT_TRUE(marked);
    // The seasonal AR side needs s values per order.
    EXPECT_EQ(everyValueFirstResidual({1, 0, 2, 0}, 12), 26);
    EXPECT_EQ(everyValueFirstResidual({1, 0, 2, 0}, 0), 2);
}

TEST(OrderSearch, CancelStopsLaunchingFits) {
    std::vector<double> y(200);
    test::Normal normal(5);
    for (double& v : y)
        v = normal();
    OrderSearchOptions options;
    options.fixedD = 0;
    options.maxP = options.maxQ = 10;
    options.maxTotalOrder = 0;
    std::atomic<bool> cancel{false};
    std::atomic<int> calls{0};
    const CandidateFitter fitter = [&](std::span<const double> w, const CandidateOrder& o, int s, int k) {
        if (++calls == 3) cancel = true;
        return cannedFit(w, o, s, k);
    };
    const OrderSearchResult r = searchArimaOrders(y, options, fitter, &cancel);
    EXPECT_EQ(r.status, OrderSearchStatus::Cancelled);
    EXPECT_FALSE(r.found());
    // At most the fits already under way when the flag was raised finish.
    EXPECT_LT(calls.load(), 3 + 64);
    EXPECT_LT(calls.load(), static_cast<int>(searchCandidates(10, 10).size()));
}

// A candidate fitted in parts keeps the first ok part unless a later one has a lower sum.
TEST(OrderSearch, BestOfPartsKeepsTheFirstUnlessALaterIsLower) {
    struct Part {
        bool ok;
        double ss;
    };
    const struct {
        std::vector<Part> parts;
        int chosen; // -1: none ok
    } cases[] = {
        {{{true, 5}, {true, 3}}, 1},
        {{{true, 3}, {true, 3}}, 0},
        {{{true, 3}, {true, 5}}, 0},
        {{{false, 1}, {true, 5}}, 1},
        {{{true, 5}, {false, 1}}, 0},
        {{{false, 1}, {false, 2}}, -1},
        {{{true, 4}, {true, 2}, {true, 2}}, 1},
        {{}, -1},
    };
    for (const auto& c : cases) {
        std::vector<CandidateFit> fits;
        for (const Part& part : c.parts) {
            CandidateFit f;
            f.ok = part.ok;
            f.ss = part.ss;
            f.mean = static_cast<double>(fits.size()); // which part it was
            fits.push_back(f);
        }
        const CandidateFit best = bestOfParts(fits);
        EXPECT_EQ(best.ok ? best.mean : -1.0, c.chosen);
    }
}

// The parts of the candidates share the threads: the table is the one of the whole fits
// for any thread count, and the progress counts candidates, not parts.
TEST(OrderSearch, CandidatesInPartsGiveTheTableOfTheirWholeFits) {
    const CandidatePartFitter part = [](std::span<const double> w, const CandidateOrder& o, int s, int k,
                                        int i) {
        CandidateFit f = cannedFit(w, o, s, k);
        f.ok = !(i == 1 && o.q == 2);             // a start that cannot be formed
        f.ss += i == 1 ? 0.5 * (o.p - 1.5) : 0.0; // the second start is better for p <= 1
        f.mean = i;
        return f;
    };
    const CandidateFitter whole = [&](std::span<const double> w, const CandidateOrder& o, int s, int k) {
        std::vector<CandidateFit> fits{part(w, o, s, k, 0), part(w, o, s, k, 1), part(w, o, s, k, 2)};
        return bestOfParts(fits);
    };
    OrderSearchOptions options;
    options.fixedD = 0;
    options.maxP = options.maxQ = 3;
    options.maxTotalOrder = 0;
    options.constant = ConstantChoice::Yes;
    const std::vector<double> y = whiteNoise40();
    const OrderSearchResult expected = searchArimaOrders(y, options, whole);
    test::ThreadCount threadCount;
    for (const char* threads : {"1", "2", "16"}) {
        threadCount.set(threads);
        std::atomic<int> reports{0}, last{0};
        const OrderSearchResult r = searchArimaOrders(y, options, part, 3, nullptr, [&](int done, int total) {
            ++reports;
            last = std::max(last.load(), done);
            EXPECT_EQ(total, 16);
        });
        EXPECT_EQ(reports.load(), 16) << threads;
        EXPECT_EQ(last.load(), 16) << threads;
        ASSERT_EQ(r.ranked.size(), expected.ranked.size()) << threads;
        for (size_t i = 0; i < r.ranked.size(); ++i) {
            EXPECT_EQ(r.ranked[i].order.p, expected.ranked[i].order.p) << threads << " row " << i;
            EXPECT_EQ(r.ranked[i].order.q, expected.ranked[i].order.q) << threads << " row " << i;
            EXPECT_EQ(r.ranked[i].verdict, expected.ranked[i].verdict) << threads << " row " << i;
            EXPECT_EQ(r.ranked[i].ss, expected.ranked[i].ss) << threads << " row " << i;
            EXPECT_EQ(r.ranked[i].fit.mean, expected.ranked[i].fit.mean) << threads << " row " << i;
        }
    }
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

// A fit that would never end on its own stops when the limit passes, because it polls
// the limit between its passes; its candidate counts as not fitted.
TEST(OrderSearch, TimeLimitStopsAFitInFlight) {
    std::vector<double> y(100, 0.0);
    test::Normal normal(8);
    for (double& v : y)
        v = normal();
    OrderSearchOptions options;
    options.fixedD = 0;
    options.timeLimitSeconds = 0.05;
    std::atomic<int> cut{0};
    const auto endless = [&cut](std::span<const double>, const CandidateOrder&, int, int) {
        CandidateFit fit;
        while (!searchOutOfTime())
            std::this_thread::yield();
        fit.cut = true;
        ++cut;
        return fit;
    };
    const OrderSearchResult r = searchArimaOrders(y, options, endless);
    EXPECT_EQ(r.status, OrderSearchStatus::TimedOut);
    EXPECT_FALSE(r.found());
    EXPECT_GE(cut.load(), 1);
    EXPECT_FALSE(searchOutOfTime()); // outside a search
}

// The sum of squares over m residuals whose AICc with P parameters is `aicc`, from the
// criterion's definition: m ln(SS/m) + 2k + 2k(k+1)/(m-k-1), k = P + 1.
double ssForAicc(double aicc, int m, int P) {
    const double k = P + 1;
    return m * std::exp((aicc - 2 * k - 2 * k * (k + 1) / (m - k - 1)) / m);
}

// The pruned search refines in waves: first every candidate whose bound is within the
// margin of the lowest bound, then, once one is healthy, those within the margin of the
// best refined AICc; the rest are left out, even one whose refinement would have won.
TEST(OrderSearch, PrunedSearchRefinesInWavesWithinTheMargin) {
    struct Case {
        const char* name;
        bool arUnhealthy10; // (1,0) comes out of its refinement not stationary
        bool screenFails00; // (0,0) has no screen
        double pruneMargin, parsimonyMargin;
        std::set<std::pair<int, int>> refined;
        std::pair<int, int> winner;
    };
    const Case cases[] = {
        // Bounds 10, 13 within 4 of 10; then best 12 lets in 15.5 but not 17.
        {"healthy first wave", false, false, 4, 0, {{0, 1}, {1, 0}, {1, 1}}, {1, 0}},
        // Nothing healthy in the first wave: the next wave starts at 15.5 and reaches 17
        // (refined to 11), whose margin stops short of 20.
        {"unhealthy first wave", true, false, 4, 0, {{0, 1}, {1, 0}, {1, 1}, {2, 0}}, {2, 0}},
        // A margin of 6 reaches 17 (refined to 11), and with a parsimony margin of 2 (1,0)
        // at 12 wins over (2,0) at 11 with one parameter fewer.
        {"parsimony margin", false, false, 6, 2, {{0, 1}, {1, 0}, {1, 1}, {2, 0}}, {1, 0}},
        // A failed screen is refined first: (0,0) at 19.5 lets in everything up to 23.5.
        {"failed screen", false, true, 4, 0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}, {2, 0}},
    };
    // AICc bound and refined AICc of each (p, q), with a mean: (0,1) refines to a
    // non-invertible fit; (2,1) would refine to the best of all but its bound is far off.
    const std::map<std::pair<int, int>, std::pair<double, double>> aicc = {
        {{0, 0}, {20, 19.5}}, {{0, 1}, {10, 9}},  {{1, 0}, {13, 12}},
        {{1, 1}, {15.5, 15}}, {{2, 0}, {17, 11}}, {{2, 1}, {30, 5}}};
    const std::vector<double> y = whiteNoise40();
    for (const Case& c : cases) {
        OrderSearchOptions options;
        options.fixedD = 0;
        options.maxP = 2;
        options.maxQ = 1;
        options.maxTotalOrder = 0;
        options.constant = ConstantChoice::Yes;
        options.parsimonyMargin = c.parsimonyMargin;
        options.pruneMargin = c.pruneMargin;
        std::mutex lock;
        std::set<std::pair<int, int>> refined;
        const auto canned = [&](const CandidateOrder& o, bool refine) {
            CandidateFit f;
            f.ok = true;
            f.residuals = 40;
            const std::pair<double, double> a = aicc.at({o.p, o.q});
            f.ss = ssForAicc(refine ? a.second : a.first, 40, o.parameterCount());
            if (refine && o.p == 0 && o.q == 1) f.maRootMax = 1.0;
            if (refine && o.p == 1 && o.q == 0 && c.arUnhealthy10) f.arRootMax = 1.2;
            if (!refine && o.p == 0 && o.q == 0 && c.screenFails00) f.ok = false;
            return f;
        };
        const StagedFitter fitter{
            [&](std::span<const double>, const CandidateOrder& o, int, int) { return canned(o, false); },
            [&](std::span<const double>, const CandidateOrder& o, int, int, const CandidateFit&) {
                const std::lock_guard<std::mutex> hold(lock);
                refined.insert({o.p, o.q});
                return canned(o, true);
            }};
        test::ThreadCount threadCount;
        for (const char* threads : {"1", "4"}) {
            threadCount.set(threads);
            refined.clear();
            int last = 0;
            const OrderSearchResult r =
                searchArimaOrders(y, options, fitter, nullptr, [&](int done, int total) {
                    const std::lock_guard<std::mutex> hold(lock);
                    last = std::max(last, done);
                    EXPECT_EQ(total, 12);
                });
            EXPECT_EQ(last, 12) << c.name;
            EXPECT_EQ(refined, c.refined) << c.name << ", " << threads << " threads";
            ASSERT_TRUE(r.found()) << c.name;
            EXPECT_EQ(std::make_pair(r.winner().order.p, r.winner().order.q), c.winner) << c.name;
            EXPECT_NEAR(r.winner().aicc, aicc.at(c.winner).second, 1e-9) << c.name;
            for (const CandidateResult& k : r.ranked) {
                const bool wasRefined = c.refined.count({k.order.p, k.order.q}) > 0;
                EXPECT_EQ(k.verdict == CandidateVerdict::NotRefined, !wasRefined) << c.name;
                // Left out with the screen's criterion.
                if (!wasRefined) {
                    EXPECT_NEAR(k.aicc, aicc.at({k.order.p, k.order.q}).first, 1e-9) << c.name;
                }
            }
        }
    }
}

TEST(OrderSearch, TooShortAfterDifferencing) {
    const std::vector<double> y = {1, 2, 4, 7, 11, 16};
    OrderSearchOptions options;
    options.fixedD = 2;
    EXPECT_EQ(searchArimaOrders(y, options, cannedFit).status, OrderSearchStatus::TooShort);
}

} // namespace
} // namespace veltrana

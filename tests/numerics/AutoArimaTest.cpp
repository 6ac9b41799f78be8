#include "numerics/AutoArima.h"
#include "session/AutoModel.h"
#include "numerics/PreciseFit.h"
#include "support/SearchTable.h"
#include "support/SimulatedSeries.h"
#include "support/TempDir.h"
#include "support/ThreadCount.h"
#include "session/AutoSearchSeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace veltrana {
namespace {

struct TrueModel {
    const char* name;
    std::vector<double> phi, theta;
};

// 100 simulated series of 300 values per model (the recursion's sign: theta enters as
// -theta a_(t-1)); the whole search, d included, must find the orders in most runs.
TEST(AutoArima, FindsTheTrueOrdersOfSimulatedSeries) {
    const std::vector<TrueModel> models = {
        {"AR(2)", {0.6, -0.3}, {}},
        {"MA(1)", {}, {0.5}},
        {"ARMA(1,1)", {0.6}, {-0.5}},
    };
    for (const TrueModel& m : models) {
        int hits = 0;
        for (int run = 0; run < 100; ++run) {
            const std::vector<double> y =
                test::simulateArma(m.phi, m.theta, 10.0, 300, 5000 + static_cast<std::uint64_t>(run));
            const OrderSearchResult r = chooseArimaOrders(y, OrderSearchOptions{});
            ASSERT_TRUE(r.found()) << m.name << " run " << run;
            hits += r.d == 0 && r.winner().order.p == static_cast<int>(m.phi.size()) &&
                    r.winner().order.q == static_cast<int>(m.theta.size());
        }
        std::cout << "[ share    ] " << m.name << ": true orders in " << hits << " of 100 runs\n";
        EXPECT_GT(hits, 50) << m.name;
    }
}

std::vector<double> randomWalk(double drift, int n, std::uint64_t seed) {
    std::vector<double> y = test::simulateArma({}, {}, 0, n, seed);
    for (size_t t = 1; t < y.size(); ++t)
        y[t] = y[t - 1] + y[t] + drift;
    for (double& v : y)
        v += 500;
    return y;
}

// A random walk is differenced once; the drift is kept where there is one (0.5 a step
// against innovations of 1 over 150 steps is some 6 standard errors) and left out where
// there is none but for the odd series whose sample drift is large by chance.
TEST(AutoArima, ConstantOnRandomWalksWithAndWithoutDrift) {
    int drifts = 0, without = 0;
    for (int run = 0; run < 10; ++run) {
        const AutoChoice withDrift = chooseAutoModel(randomWalk(0.5, 150, 900 + run), autoSearchOptions(0, 0, true));
        ASSERT_TRUE(withDrift.found());
        EXPECT_EQ(withDrift.search.d, 1) << run;
        drifts += withDrift.search.winner().order.withMean;
        const AutoChoice none = chooseAutoModel(randomWalk(0.0, 150, 900 + run), autoSearchOptions(0, 0, true));
        ASSERT_TRUE(none.found());
        EXPECT_EQ(none.search.d, 1) << run;
        without += !none.search.winner().order.withMean;
        EXPECT_EQ(none.constant(), none.search.winner().order.withMean ? ConstantChoice::Yes : ConstantChoice::No);
    }
    EXPECT_EQ(drifts, 10);
    EXPECT_GE(without, 8);
    // After two differences no candidate carries a constant; "yes" puts it on every one.
    OrderSearchOptions twice = autoSearchOptions(0, 0, true);
    twice.fixedD = 2;
    for (const CandidateResult& c : chooseAutoModel(randomWalk(0.5, 150, 1), twice).search.ranked)
        EXPECT_FALSE(c.order.withMean);
    twice.constant = ConstantChoice::Yes;
    for (const CandidateResult& c : chooseAutoModel(randomWalk(0.5, 150, 1), twice).search.ranked)
        EXPECT_TRUE(c.order.withMean);
}

// Short series: the orders shrink to what the length allows, and the kept model is
// healthy down to 8 values; a series too short for any search candidate falls back to
// the mean, naive or drift model instead of refusing.
TEST(AutoArima, ShortSeriesAreFittedDownToEightValues) {
    for (int n : {8, 10, 16, 30}) {
        const std::vector<double> y = randomWalk(0.3, n, 40 + static_cast<std::uint64_t>(n));
        for (int period : {0, 4}) {
            const AutoChoice c = chooseAutoModel(y, autoSearchOptions(0, period, true));
            ASSERT_TRUE(c.found()) << n << " values, period " << period;
            const CandidateOrder& o = c.search.winner().order;
            const int residuals = n - c.search.d - c.search.D * c.search.period - o.p - o.P * c.search.period;
            EXPECT_GE(residuals, 3 * o.parameterCount()) << n << " values, period " << period;
            EXPECT_LE(o.p, n / 3);
            EXPECT_EQ(c.seasonDropped, period > n / 3) << n;
        }
    }
    const AutoChoice three = chooseAutoModel(std::vector<double>{5, 7, 6, 8}, autoSearchOptions(0, 0, true));
    ASSERT_TRUE(three.found());
    EXPECT_NE(three.search.fallback, SearchFallback::None);
    EXPECT_EQ(three.search.winner().order.p + three.search.winner().order.q, 0);
}

TEST(AutoArima, SameTableForOneAndManyThreads) {
    const std::vector<double> y = test::simulateArma({0.5, 0.2}, {0.4}, 3.0, 400, 77);
    OrderSearchOptions wide;
    wide.maxP = wide.maxQ = wide.maxTotalOrder = 6;
    // The pruned search's waves too: which candidates it refines may not depend on the threads.
    for (const OrderSearchOptions& options : {wide, autoSearchOptions(0, 0, true)}) {
        std::vector<std::vector<std::uint64_t>> tables;
        {
            test::ThreadCount threadCount;
            for (const char* threads : {"1", "2", "7"}) {
                threadCount.set(threads);
                tables.push_back(test::searchTableBits(chooseArimaOrders(y, options)));
            }
        }
        tables.push_back(test::searchTableBits(chooseArimaOrders(y, options)));
        for (size_t i = 1; i < tables.size(); ++i)
            EXPECT_EQ(tables[i], tables[0]) << "table " << i << (options.exactLikelihood ? ", pruned" : "");
    }
}

// Cancel raised from the progress report, as the dialog's button does between fits.
TEST(AutoArima, CancelStopsTheSearch) {
    const std::vector<double> y = test::simulateArma({0.5}, {}, 0.0, 300, 9);
    OrderSearchOptions options;
    options.maxP = options.maxQ = options.maxTotalOrder = 10;
    std::atomic<bool> cancel{false};
    std::atomic<int> reports{0};
    const OrderSearchResult r = chooseArimaOrders(y, options, &cancel, [&](int, int) {
        if (++reports == 2) cancel = true;
    });
    EXPECT_EQ(r.status, OrderSearchStatus::Cancelled);
    EXPECT_FALSE(r.found());
    int notRun = 0;
    for (const CandidateResult& c : r.ranked)
        notRun += c.verdict == CandidateVerdict::NotRun;
    // Only the fits already under way on other threads finish after the flag.
    EXPECT_GT(notRun, static_cast<int>(r.ranked.size()) / 2) << "of " << r.ranked.size();
}

// The start regression recovers the coefficients of a long ARMA(1,1) closely.
TEST(AutoArima, HannanRissanenStartIsNearTheTruth) {
    const std::vector<double> y = test::simulateArma({0.7}, {-0.4}, 0.0, 5000, 21);
    const std::vector<double> start = hannanRissanenStart(y, {1, 1}, 0);
    ASSERT_EQ(start.size(), 2u);
    EXPECT_NEAR(start[0], 0.7, 0.05);
    EXPECT_NEAR(start[1], -0.4, 0.05);
}

// A winner refitted on the series it was chosen on is the search's own fit, bit for bit
// (the method choice relies on it), seasonal or not; an order the series cannot carry is
// refused rather than fitted.
TEST(AutoArima, RefittedWinnerIsTheSearchFit) {
    std::vector<double> seasonal = test::simulateArma({0.6}, {}, 0.0, 144, 31);
    for (size_t t = 0; t < seasonal.size(); ++t)
        seasonal[t] += 50 + 0.3 * static_cast<double>(t) + 8 * std::sin(2 * 3.14159265358979 * static_cast<double>(t) / 12);
    const struct {
        const char* name;
        std::vector<double> y;
        int period;
    } cases[] = {{"ARMA(1,1)", test::simulateArma({0.7}, {-0.4}, 5.0, 200, 12), 0}, {"seasonal", seasonal, 12}};
    for (const auto& c : cases) {
        const OrderSearchOptions options = autoSearchOptions(0, c.period, false);
        const OrderSearchResult r = chooseArimaOrders(c.y, options);
        ASSERT_TRUE(r.found()) << c.name;
        const CandidateResult again = refitArimaOrder(c.y, options, r.d, r.D, r.winner().order);
        EXPECT_EQ(again.verdict, CandidateVerdict::Accepted) << c.name;
        EXPECT_EQ(again.fit.phi, r.winner().fit.phi) << c.name;
        EXPECT_EQ(again.fit.theta, r.winner().fit.theta) << c.name;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(again.fit.mean), std::bit_cast<std::uint64_t>(r.winner().fit.mean))
            << c.name;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(again.sigma2), std::bit_cast<std::uint64_t>(r.winner().sigma2))
            << c.name;
    }
    // 12 values leave p <= 4 after no difference.
    const std::vector<double> shortOne = test::simulateArma({0.5}, {}, 0.0, 12, 5);
    EXPECT_NE(refitArimaOrder(shortOne, OrderSearchOptions{}, 0, 0, {5, 0}).verdict, CandidateVerdict::Accepted);
}

// The pruned search fits the candidates within reach by the exact likelihood from their
// screen's point, not from the exhaustive search's two conditional fits: on these series it
// finds the same winner at the same optimum while leaving most candidates out.
TEST(AutoArima, PrunedSearchFindsTheExhaustiveWinner) {
    std::vector<double> seasonal = test::simulateArma({0.5}, {-0.3}, 0.0, 96, 41);
    for (size_t t = 0; t < seasonal.size(); ++t)
        seasonal[t] += 20 + 6 * std::sin(2 * 3.14159265358979 * static_cast<double>(t) / 12);
    const struct {
        const char* name;
        std::vector<double> y;
        int period;
    } cases[] = {{"ARMA(1,1)", test::simulateArma({0.7}, {-0.4}, 5.0, 150, 12), 0},
                 {"MA(2) of 30", test::simulateArma({}, {0.5, -0.3}, 1.0, 30, 8), 0},
                 {"seasonal", seasonal, 12}};
    for (const auto& c : cases) {
        OrderSearchOptions options = autoSearchOptions(0, c.period, true);
        const OrderSearchResult pruned = chooseArimaOrders(c.y, options);
        options.kind = SearchKind::Exhaustive;
        const OrderSearchResult exhaustive = chooseArimaOrders(c.y, options);
        ASSERT_TRUE(pruned.found() && exhaustive.found()) << c.name;
        const CandidateOrder &a = pruned.winner().order, &b = exhaustive.winner().order;
        EXPECT_TRUE(a.p == b.p && a.q == b.q && a.P == b.P && a.Q == b.Q && a.withMean == b.withMean) << c.name;
        // The exact fit stops on a relative change of 1e-10 in the deviance.
        EXPECT_NEAR(pruned.winner().aicc, exhaustive.winner().aicc, 1e-6 * std::abs(exhaustive.winner().aicc))
            << c.name;
        int refined = 0, left = 0;
        for (const CandidateResult& k : pruned.ranked) {
            if (k.verdict == CandidateVerdict::NotRefined) ++left;
            else if (k.verdict != CandidateVerdict::TooFewResiduals) ++refined;
        }
        EXPECT_GT(refined, 0) << c.name;
        EXPECT_GT(left, refined) << c.name; // the point of pruning
    }
}

TEST(AutoArima, KeptFitIsReusedOnlyForTheSameFit) {
    const std::vector<double> y = test::simulateArma({0.6}, {}, 20.0, 80, 23);
    const AutoChoice c = chooseAutoModel(y, autoSearchOptions(0, 0, true));
    ASSERT_TRUE(c.found() && c.kept);
    const AutoChoice::KeptFit& k = *c.kept;
    const std::vector<float> values(y.begin(), y.end());
    EXPECT_EQ(keptFitFor(c, k.settings, {}, k.options, values), &k);
    std::vector<float> longer = values;
    longer.push_back(1); // past the record's count: not read
    EXPECT_EQ(keptFitFor(c, k.settings, {}, k.options, longer), &k);
    std::vector<float> nudged = values;
    nudged[40] = std::nextafter(nudged[40], 1e9f);
    EXPECT_EQ(keptFitFor(c, k.settings, {}, k.options, nudged), nullptr);
    ArimaSettings other = k.settings;
    ++other.firstResidual;
    EXPECT_EQ(keptFitFor(c, other, {}, k.options, values), nullptr);
    ArimaFitOptions constant = k.options;
    constant.constant = constant.constant == ConstantChoice::Yes ? ConstantChoice::No : ConstantChoice::Yes;
    EXPECT_EQ(keptFitFor(c, k.settings, {}, constant, values), nullptr);
    EXPECT_EQ(keptFitFor(c, k.settings, {12, 1, 0, 1}, k.options, values), nullptr);
    EXPECT_EQ(keptFitFor(c, k.settings, {}, k.options, std::span(values).first(values.size() - 1)), nullptr);
}

class AutoSeriesTest : public test::TempDirTest {};

TEST_F(AutoSeriesTest, ReadsTheImportedSeriesAndRefusesTrendsThatCannotBeFitted) {
    EXPECT_EQ(autoSearchSeries(5).status, AutoSeriesStatus::NoDataFile);
    writeFile("series.txt", "1 2 3\n4 5\n6\n");
    writeFile("filename.tmp", "series.txt\n");
    const AutoSeries five = autoSearchSeries(5);
    ASSERT_EQ(five.status, AutoSeriesStatus::Ready);
    EXPECT_EQ(five.values, (std::vector<double>{1, 2, 3, 4, 5}));
    const AutoSeries seven = autoSearchSeries(7);
    EXPECT_EQ(seven.status, AutoSeriesStatus::TooFewValues);
    EXPECT_EQ(seven.found, 6);
    // A trend block the trend fit refuses (model code 3) leaves the series unknown.
    writeFile("trendexp.tmp", "3\n1\n6\n1\n6\n1\n6\n314159\n");
    EXPECT_EQ(autoSearchSeries(5).status, AutoSeriesStatus::TrendStepsFirst);
}

} // namespace
} // namespace veltrana

// The precise fit and the automatic search against the plain transcription of the fit
// (tests/numerics/PlainPreciseFit.h): the same bits however the program overlaps its chains
// and however many threads the search uses.
#include "numerics/AutoArima.h"
#include "numerics/PlainPreciseFit.h"
#include "numerics/PreciseFit.h"
#include "support/SearchTable.h"
#include "support/SimulatedSeries.h"
#include "support/ThreadCount.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace veltrana {
namespace {

// Comparing patterns instead of values tells 0.0 from -0.0 and lets identical NaNs match, which ==
// on doubles would not.
std::vector<std::uint64_t> bits(const std::vector<double>& v) {
    std::vector<std::uint64_t> out;
    for (double x : v)
        out.push_back(std::bit_cast<std::uint64_t>(x));
    return out;
}

std::uint64_t bits(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

// A seasonal series: (1,0,0)(0,1,1)_12 differenced once at lag 12.
std::vector<double> seasonalSeries(int count, std::uint64_t seed) {
    test::Normal normal(seed);
    std::vector<double> a(static_cast<size_t>(count)), w(static_cast<size_t>(count), 0.0);
    for (int t = 0; t < count; ++t) {
        a[t] = normal();
        // Terms from before the start count as zero: w[0] is a[0] alone, and the lag 12 term first
        // enters at t = 12 as -0.6 * a[0].
        w[t] = a[t] - (t >= 12 ? 0.6 * a[t - 12] : 0.0) + (t >= 1 ? 0.5 * w[t - 1] : 0.0);
    }
    return w;
}

struct FitCase {
    const char* name;
    ArmaStructure structure;
    std::vector<double> w;
    std::vector<double> start; // empty: the default start
    int maxPasses;
};

// Both fits get the same series, settings and start, so a difference in any bit comes from the
// arithmetic or the route taken.
TEST(PreciseFitExact, SameBitsAsThePlainFit) {
    const std::vector<double> arma = test::simulateArma({0.5, -0.3}, {0.4}, 5.0, 500, 314, 2.0);
    const std::vector<double> shortArma = test::simulateArma({0.6}, {-0.5}, 0.0, 60, 8);
    const std::vector<double> seasonal = seasonalSeries(240, 5);
    // The cases reach different branches: without MA coefficients the plain fit skips the circle
    // test on its trials, and (0,0) fits the mean alone. In the reflected case the start lists
    // mean, AR, then MA 1.5 and 0.9; x^2 - 1.5x - 0.9 has a root near 1.96, so it begins outside.
    const std::vector<FitCase> cases = {
        {"(2,1)", ArmaStructure::plain(2, 1), arma, {}, 200},
        {"(7,3)", ArmaStructure::plain(7, 3), arma, {}, 200},
        {"(5,5)", ArmaStructure::plain(5, 5), arma, {}, 200},
        {"(0,10)", ArmaStructure::plain(0, 10), arma, {}, 200},
        {"(10,0) no mean", ArmaStructure::plain(10, 0, false), arma, {}, 200},
        {"(0,0)", ArmaStructure::plain(0, 0), arma, {}, 200},
        // An MA start outside the unit circle: reflected first, then kept inside.
        {"(1,2) reflected", ArmaStructure::plain(1, 2), arma, {5.0, 0.2, 1.5, 0.9}, 200},
        {"(3,4) pass limit", ArmaStructure::plain(3, 4), arma, {}, 3},
        {"(1,1) on 60", ArmaStructure::plain(1, 1), shortArma, {}, 200},
        {"(1,1)(1,1)_12", ArmaStructure::seasonal(1, 1, 12, 1, 1), seasonal, {}, 200},
        {"(2,0)(0,2)_12 no mean", ArmaStructure::seasonal(2, 0, 12, 0, 2, false), seasonal, {}, 200},
    };
    for (const FitCase& c : cases) {
        PreciseFitSettings settings;
        // The first residual needs a full set of earlier values, so it comes right after the
        // longest AR lag; (7,3) starts at t = 8.
        settings.firstResidual = c.structure.arLags() + 1;
        settings.maxPasses = c.maxPasses;
        std::vector<int> passes, plainPasses;
        // Returning true lets the fit go on. The plain fit numbers passes on across restarts after
        // a reflection, so the recorded lists also compare where each refinement ended. With a
        // limit of 3 it reports at most 1, 2, 3 per refinement, because the limit is tested before
        // the callback.
        const PreciseFitResult r = fitPrecise(c.structure, c.w, settings, c.start, [&](int pass) {
            passes.push_back(pass);
            return true;
        });
        const PreciseFitResult p = test::plain::fit(c.structure, c.w, settings, c.start, [&](int pass) {
            plainPasses.push_back(pass);
            return true;
        });
        EXPECT_EQ(bits(r.beta), bits(p.beta)) << c.name;
        EXPECT_EQ(bits(r.ss), bits(p.ss)) << c.name;
        // Equal results could still come from different routes, so pass counts, reflections and
        // the stop reason are compared too.
        EXPECT_EQ(r.passes, p.passes) << c.name;
        EXPECT_EQ(passes, plainPasses) << c.name;
        EXPECT_EQ(r.reflections, p.reflections) << c.name;
        EXPECT_EQ(r.stop, p.stop) << c.name;
        // Each side computes its own Hannan-Rissanen start, so a difference there can show up here
        // as well. If the plain regression is singular its start is empty, and the plain fit falls
        // back to the default one.
        EXPECT_EQ(
            bits(fitPrecise(c.structure, c.w, settings, hannanRissanenStart(c.structure, c.w)).beta),
            bits(test::plain::fit(c.structure, c.w, settings, test::plain::hannanRissanen(c.structure, c.w))
                     .beta))
            << c.name << " from Hannan-Rissanen";
    }
}

// The whole search on the program's fit at 1, 2 and 16 threads against the search on the
// plain fit, plain and seasonal.
TEST(PreciseFitExact, SearchTableEqualsThePlainFitsForAnyThreadCount) {
    OrderSearchOptions wide;
    wide.maxP = wide.maxQ = wide.maxTotalOrder = 6;
    OrderSearchOptions seasonalOptions;
    seasonalOptions.period = 12;
    seasonalOptions.maxP = seasonalOptions.maxQ = 2;
    const struct {
        const char* name;
        std::vector<double> y;
        OrderSearchOptions options;
    } cases[] = {
        {"wide", test::simulateArma({0.5, 0.2}, {0.4}, 3.0, 300, 77), wide},
        {"seasonal", seasonalSeries(200, 11), seasonalOptions},
    };
    test::ThreadCount threadCount;
    for (const auto& c : cases) {
        // The reference table is built once per case, on one thread, and serves all three thread
        // counts.
        threadCount.set("1");
        const std::vector<std::uint64_t> plain =
            test::searchTableBits(searchArimaOrders(c.y, c.options, test::plain::candidateFit));
        // Keeps the comparison from passing on two empty or tiny tables; a failure here ends the
        // test before the remaining cases.
        ASSERT_GT(plain.size(), 20u) << c.name;
        // The run on one thread separates a difference in the fit itself from one that appears
        // only when candidates are shared out among threads.
        for (const char* threads : {"1", "2", "16"}) {
            threadCount.set(threads);
            EXPECT_EQ(test::searchTableBits(chooseArimaOrders(c.y, c.options)), plain)
                << c.name << " threads " << threads;
        }
    }
}

} // namespace
} // namespace veltrana

// The ARIMA step's precise fit and "Use every value", in memory and through the files.
#include "numerics/ArimaFit.h"
#include "workfiles/FitMode.h"
#include "session/FitReport.h"
#include "support/IndependentMinimiser.h"
#include "support/SimulatedSeries.h"
#include "support/TempDir.h"
#include "session/ArimaFitStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace veltrana {
namespace {

using test::nelderMead;
using test::plainSs;
using test::simulateArma;

std::vector<float> integrated(const std::vector<double>& w, double start) {
    std::vector<float> x{static_cast<float>(start)};
    double level = start;
    for (double v : w) {
        level += v;
        x.push_back(static_cast<float>(level));
    }
    return x;
}

TEST(ArimaPrecise, IntegratedArmaOneOneReachesTheIndependentOptimum) {
    // ARIMA(1,1,1) of 501 values in the stored unit; the fit works on them / 1e6.
    const std::vector<float> x = integrated(simulateArma({0.6}, {0.3}, 0.5, 500, 4242, 10.0), 1000.0);
    const ArimaSettings settings = dialogSettings(501, 1, 1, 1);
    ArimaFitOptions precise;
    precise.precise = true;
    const ArimaFitOutcome fit = fitArimaModel(settings, x, precise);
    ASSERT_EQ(fit.status, ArimaFitStatus::Done);
    ASSERT_TRUE(fit.precise);
    // The same objective, from the floats as read, scaled and differenced in double.
    std::vector<double> w;
    for (size_t i = 1; i < x.size(); ++i)
        w.push_back(static_cast<double>(x[i]) / 1e6 - static_cast<double>(x[i - 1]) / 1e6);
    const auto objective = [&](const std::vector<double>& b) { return plainSs(w, 66, 1, 1, b); };
    const std::vector<double> nm = nelderMead(objective, {0.0, 0.0, 0.0}, 0.5);
    const double expected = objective(nm);
    const double found = objective({fit.mean, fit.phi[0], fit.theta[0]});
    EXPECT_NEAR(found, expected, 1e-6 * expected);
    EXPECT_NEAR(fit.phi[0], nm[1], 1e-3);
    EXPECT_NEAR(fit.theta[0], nm[2], 1e-3);
    EXPECT_NEAR(fit.c0, (1 - fit.phi[0]) * fit.mean, 1e-18);
    EXPECT_TRUE(fit.health.healthy());

    // The float fit of the same record stops short of that optimum.
    const ArimaFitOutcome floatFit = fitArimaModel(settings, x);
    ASSERT_NE(floatFit.status, ArimaFitStatus::Refused);
    EXPECT_FALSE(floatFit.precise);
    EXPECT_GE(objective({floatFit.mean, floatFit.phi[0], floatFit.theta[0]}), found * (1 - 1e-9));
}

TEST(ArimaPrecise, EveryValueOnThirtyValues) {
    const std::vector<double> w = simulateArma({0.5}, {}, 20.0, 30, 99, 2.0);
    std::vector<float> x(w.begin(), w.end());
    ArimaSettings settings = dialogSettings(30, 0, 1, 0);
    EXPECT_EQ(fitArimaModel(settings, x).refusal, ArimaRefusal::NoResidualPosition); // K = 66
    settings.firstResidual = earliestFirstResidual(1);
    ASSERT_EQ(settings.firstResidual, 2);
    for (const bool precise : {false, true}) {
        ArimaFitOptions options;
        options.precise = precise;
        const ArimaFitOutcome fit = fitArimaModel(settings, x, options);
        ASSERT_NE(fit.status, ArimaFitStatus::Refused) << precise;
        ASSERT_EQ(fit.phi.size(), 1u);
        if (!precise) continue;
        // AR(1) with a mean over t = 2..30: nothing but least squares, so the optimum
        // is the independent minimiser's.
        std::vector<double> wd;
        for (float v : x)
            wd.push_back(static_cast<double>(v) / 1e6);
        const auto objective = [&](const std::vector<double>& b) { return plainSs(wd, 2, 1, 0, b); };
        const std::vector<double> nm = nelderMead(objective, {20e-6, 0.0}, 0.5);
        EXPECT_NEAR(objective({fit.mean, fit.phi[0]}), objective(nm), 1e-6 * objective(nm));
        EXPECT_NEAR(fit.phi[0], nm[1], 1e-4);
    }
}

class ArimaPreciseFiles : public test::TempDirTest {};

TEST_F(ArimaPreciseFiles, TheFileStepWritesTheDesignedFormatAndItsNote) {
    const std::vector<double> w = simulateArma({0.6}, {0.3}, 500.0, 200, 7, 10.0);
    std::string data;
    for (double v : w)
        data += std::to_string(v) + "\n";
    writeFile("data0.tmp", data);
    writeFile("arma.tmp", formatArimaRecord(dialogSettings(200, 0, 1, 1)));
    ArimaFitOptions precise;
    precise.precise = true;
    const ArimaFitOutcome fit = fitArima(precise);
    ASSERT_EQ(fit.status, ArimaFitStatus::Done);
    EXPECT_EQ(readFile("par.tmp"), arimaParametersText(fit));
    const FitReport report = computeFitReport();
    ASSERT_EQ(report.status, FitReportStatus::Done);
    ASSERT_TRUE(report.info.has_value());
    EXPECT_TRUE(report.info->precise);
    EXPECT_EQ(report.info->passes, fit.passes);
    EXPECT_EQ(report.residualCount, 200 - 66 + 1);
    // The report's residuals come from the six-digit parameters: close to the fit's own.
    EXPECT_NEAR(report.model.phi[0], fit.phi[0], 1e-5);

    // A float fit after it replaces the note.
    const ArimaFitOutcome floatFit = fitArima();
    ASSERT_NE(floatFit.status, ArimaFitStatus::Refused);
    const FitReport again = computeFitReport();
    ASSERT_TRUE(again.info.has_value());
    EXPECT_FALSE(again.info->precise);
    // A refused fit leaves neither parameters nor note.
    writeFile("arma.tmp", formatArimaRecord(dialogSettings(300, 0, 1, 1)));
    EXPECT_EQ(fitArima().refusal, ArimaRefusal::TooFewValues);
    EXPECT_EQ(readFile("par.tmp"), "");
    EXPECT_FALSE(exists("fitinfo.tmp"));
}

} // namespace
} // namespace veltrana

#include "workfiles/SeasonalPart.h"
#include "numerics/Intervals.h"
#include "workfiles/AnalysisLibrary.h"
#include "numerics/ArimaFit.h"
#include "numerics/AutoArima.h"
#include "session/FitReport.h"
#include "session/SeasonalFit.h"
#include "support/SimulatedSeries.h"
#include "support/TempDir.h"
#include "session/ArimaFitStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace veltrana {
namespace {

std::vector<double> withLevel(const std::vector<double>& ar) {
    std::vector<double> a{-1.0};
    a.insert(a.end(), ar.begin(), ar.end());
    return a;
}
std::vector<double> withConstant(const std::vector<double>& ma) {
    std::vector<double> t{0.0};
    t.insert(t.end(), ma.begin(), ma.end());
    return t;
}

// ARIMA(0,0,0)(0,1,1)_12: x_t = x_(t-12) + a_t - Theta a_(t-12), so the level polynomial
// is B^12 alone and psi_j = 1 - Theta at every positive multiple of 12, 0 elsewhere.
TEST(SeasonalPart, SeasonalMovingAverageOfTheSeasonalDifference) {
    SeasonalPart part;
    part.settings = {12, 1, 0, 1};
    part.fitted = true;
    part.Theta = {0.4};
    const ExpandedSeasonal e = expandSeasonalModel({}, {}, part);
    ASSERT_EQ(e.ar.size(), 12u);
    ASSERT_EQ(e.ma.size(), 12u);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(e.ar[k - 1], k == 12 ? 1.0 : 0.0) << k;
        EXPECT_EQ(e.ma[k - 1], k == 12 ? 0.4 : 0.0) << k;
    }
    const std::vector<double> psi = psiWeights(withLevel(e.ar), withConstant(e.ma), 40);
    for (int j = 0; j < 40; ++j)
        EXPECT_NEAR(psi[j], j == 0 ? 1.0 : j % 12 == 0 ? 0.6 : 0.0, 1e-15) << j;
}

// (1 - phi B)(1 - Phi B^4) = 1 - phi B - Phi B^4 + phi Phi B^5, and the MA side
// (1 - theta B)(1 - Theta B^4) the same way; with D = 2 the AR side is multiplied by
// (1 - B^4)^2 = 1 - 2B^4 + B^8.
TEST(SeasonalPart, MultiplicativePolynomials) {
    SeasonalPart part;
    part.settings = {4, 0, 1, 1};
    part.Phi = {0.5};
    part.Theta = {-0.3};
    const ExpandedSeasonal e = expandSeasonalModel({0.6}, {0.2}, part);
    const std::vector<double> ar = {0.6, 0, 0, 0.5, -0.3};
    const std::vector<double> ma = {0.2, 0, 0, -0.3, 0.06};
    ASSERT_EQ(e.ar.size(), ar.size());
    ASSERT_EQ(e.ma.size(), ma.size());
    for (size_t i = 0; i < ar.size(); ++i) {
        EXPECT_NEAR(e.ar[i], ar[i], 1e-15) << i;
        EXPECT_NEAR(e.ma[i], ma[i], 1e-15) << i;
    }
    part.settings = {4, 2, 0, 0};
    part.Phi.clear();
    part.Theta.clear();
    const ExpandedSeasonal d2 = expandSeasonalModel({}, {}, part);
    EXPECT_EQ(d2.ar, (std::vector<double>{0, 0, 0, 2, 0, 0, 0, -1}));
    // psi of the pure seasonal random walk twice over: psi_(4k) = k + 1.
    const std::vector<double> psi = psiWeights(withLevel(d2.ar), {0.0}, 13);
    EXPECT_NEAR(psi[4], 2, 1e-15);
    EXPECT_NEAR(psi[8], 3, 1e-15);
    EXPECT_NEAR(psi[12], 4, 1e-15);
    EXPECT_NEAR(psi[5], 0, 1e-15);
}

class SeasonalFitTest : public test::TempDirTest {
  protected:
    static void writeSeries(const std::vector<double>& y) {
        std::string text;
        for (double v : y)
            text += std::to_string(v) + "\n";
        writeFile("data0.tmp", text);
    }
};

// x_t = 0.5 x_(t-12) + a_t - 0.4 a_(t-1) ((0,0,1)(1,0,0)_12, recursion signs) around 50:
// the fitted coefficients come back within three standard errors of 600 values.
TEST_F(SeasonalFitTest, SimulatedSeasonalCoefficientsComeBack) {
    test::Normal normal(42);
    const int n = 600, burn = 200;
    std::vector<double> x(n + burn, 0.0), a(n + burn, 0.0);
    for (int t = 0; t < n + burn; ++t) {
        a[t] = normal();
        x[t] = a[t] - (t >= 1 ? 0.4 * a[t - 1] : 0.0) + (t >= 12 ? 0.5 * x[t - 12] : 0.0);
    }
    std::vector<double> y(x.begin() + burn, x.end());
    for (double& v : y)
        v += 50.0;
    writeSeries(y);
    writeFile("arma.tmp", "600\n0\n0\n0\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
    ASSERT_TRUE(writeSeasonalSettings({12, 0, 1, 0}));
    const SeasonalFitOutcome out = fitSeasonalArima();
    ASSERT_EQ(out.status, SeasonalFitStatus::Done);
    const std::optional<SeasonalPart> part = readSeasonalPart();
    ASSERT_TRUE(part && part->fitted);
    ASSERT_EQ(part->Phi.size(), 1u);
    EXPECT_NEAR(part->Phi[0], 0.5, 3 * std::sqrt((1 - 0.25) / n));
    // "par.tmp": no phi, c0 = (1 - Phi) mu in the scaled unit, theta_1.
    const std::string par = readFile("par.tmp");
    const double c0 = std::stod(par.substr(0, par.find('\n')));
    const double theta = std::stod(par.substr(par.find('\n') + 1));
    EXPECT_NEAR(theta, 0.4, 3 * std::sqrt((1 - 0.16) / n));
    EXPECT_NEAR(c0 * 1e6, (1 - part->Phi[0]) * 50.0, 0.5);

    // The report rebuilds the same residuals from the files: the 588 after the first
    // seasonal lag, their sum of squares (in data units) as the fit left it, up to the
    // six digits the files keep, and AICc with the 3 parameters mu, Phi_1, theta_1.
    const FitReport report = computeFitReport();
    ASSERT_EQ(report.status, FitReportStatus::Done);
    EXPECT_EQ(report.residualCount, 588);
    EXPECT_EQ(out.residuals, 588);
    EXPECT_NEAR(report.ss, out.ss * 1e12, 1e-3 * report.ss);
    EXPECT_NEAR(report.criteria.aicc, fitCriteria(report.ss, 588, 3).aicc, 1e-9);
    EXPECT_TRUE(report.health.stationary() && report.health.invertible());
    // The expanded polynomials have degrees 12 and 1; the residual checks count the
    // coefficients fitted, Phi_1 and theta_1.
    EXPECT_EQ(std::pair(report.model.p, report.model.q), std::pair(12, 1));
    EXPECT_EQ(std::pair(report.arFitted, report.maFitted), std::pair(1, 1));
}

// A seasonal fit after a float one: the report describes the seasonal fit (precise,
// its own passes), never the note the float fit left in the folder.
TEST_F(SeasonalFitTest, TheReportShowsTheSeasonalFitsOwnNote) {
    test::Normal normal(7);
    const int n = 300, burn = 100;
    std::vector<double> x(n + burn, 0.0), a(n + burn, 0.0);
    for (int t = 0; t < n + burn; ++t) {
        a[t] = normal();
        x[t] = a[t] + (t >= 1 ? 0.3 * x[t - 1] : 0.0) + (t >= 12 ? 0.4 * x[t - 12] : 0.0);
    }
    std::vector<double> y(x.begin() + burn, x.end());
    for (double& v : y)
        v += 20.0;
    writeSeries(y);
    writeFile("arma.tmp", "300\n0\n0\n1\n0\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
    const ArimaFitOutcome floatFit = fitArima();
    ASSERT_EQ(floatFit.status, ArimaFitStatus::Done);
    FitReport report = computeFitReport();
    ASSERT_TRUE(report.info.has_value());
    EXPECT_FALSE(report.info->precise);
    const std::string floatNote = readFile("fitinfo.tmp");

    ASSERT_TRUE(writeSeasonalSettings({12, 0, 1, 0}));
    const SeasonalFitOutcome out = fitSeasonalArima();
    ASSERT_EQ(out.status, SeasonalFitStatus::Done);
    EXPECT_NE(readFile("fitinfo.tmp"), floatNote);
    report = computeFitReport();
    ASSERT_EQ(report.status, FitReportStatus::Done);
    ASSERT_TRUE(report.info.has_value());
    EXPECT_TRUE(report.info->precise);
    EXPECT_EQ(report.info->passes, out.passes);
    EXPECT_GT(report.info->passes, 0);
    const std::vector<std::string> stops = {"sum-converged", "step-converged", "pass-limit", "no-descent",
                                            "zero-sum"};
    EXPECT_NE(std::find(stops.begin(), stops.end(), report.info->stop), stops.end()) << report.info->stop;

    // A refused seasonal fit leaves no note behind either.
    ASSERT_TRUE(writeSeasonalSettings({200, 0, 1, 0}));
    EXPECT_EQ(fitSeasonalArima().refusal, SeasonalRefusal::PeriodTooLong);
    EXPECT_FALSE(exists("fitinfo.tmp"));
}

TEST_F(SeasonalFitTest, RefusalsNameTheLimit) {
    ArimaSettings a;
    a.analysisCount = 35;
    a.d = 1;
    a.p = 1;
    a.q = 1;
    SeasonalFitOutcome o = checkSeasonalFit(a, {12, 1, 0, 1});
    EXPECT_EQ(o.refusal, SeasonalRefusal::PeriodTooLong);
    EXPECT_EQ(o.limit, 11);
    a.analysisCount = 36;
    o = checkSeasonalFit(a, {12, 1, 1, 1});
    // d + sD + p + sP = 26 values before the first residual, then 3 per parameter (4:
    // after d + D = 2 differences there is no mean).
    EXPECT_EQ(o.refusal, SeasonalRefusal::TooFewValues);
    EXPECT_EQ(o.limit, 38);
    a.analysisCount = 38;
    EXPECT_EQ(checkSeasonalFit(a, {12, 1, 1, 1}).refusal, SeasonalRefusal::None);
}

// The file round-trips; an inactive part removes it; a save keeps it as ".sea" and an
// open restores it, and a later save without it leaves no stale member behind.
TEST_F(SeasonalFitTest, SeasonalMemberIsSavedAndRestored) {
    SeasonalPart part;
    part.settings = {4, 1, 1, 2};
    part.fitted = true;
    part.Phi = {0.25};
    part.Theta = {-0.5, 0.125};
    ASSERT_TRUE(writeSeasonalPart(part));
    EXPECT_EQ(readFile("seasonal.tmp"), "4\n1\n1\n2\n0.25\n-0.5\n0.125\n");
    const std::optional<SeasonalPart> back = readSeasonalPart();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->settings, part.settings);
    EXPECT_EQ(back->Theta, part.Theta);
    ASSERT_TRUE(writeSeasonalSettings({12, 1, 0, 1}));
    EXPECT_FALSE(readSeasonalPart()->fitted);
    ASSERT_TRUE(writeSeasonalSettings({1, 0, 0, 0}));
    EXPECT_FALSE(exists("seasonal.tmp"));

    ASSERT_TRUE(writeSeasonalPart(part));
    for (const auto& [file, text] : std::vector<std::pair<std::string, std::string>>{
             {"filename.tmp", "s.txt\n"},
             {"filelenght.tmp", "4\n"},
             {"data0.tmp", "1\n2\n3\n4\n"},
             {"analysis.tmp", "7\n"},
             {"arma.tmp", "4\n0\n0\n0\n0\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n"},
             {"par.tmp", "0\n"},
             {"s.txt", "1\n2\n3\n4\n"}})
        writeFile(file, text);
    ASSERT_EQ(writeAnalysisSet("sea", true), WriteStatus::Written);
    EXPECT_EQ(readFile("sea.sea"), "4\r\n1\r\n1\r\n2\r\n0.25\r\n-0.5\r\n0.125\r\n");
    std::remove("seasonal.tmp");
    AnalysisState state;
    ASSERT_EQ(openAnalysis(state, std::string("sea")).status, OpenStatus::Opened);
    ASSERT_TRUE(readSeasonalPart());
    EXPECT_EQ(readSeasonalPart()->Theta, part.Theta);

    std::remove("seasonal.tmp");
    ASSERT_EQ(writeAnalysisSet("sea", false), WriteStatus::Written);
    EXPECT_FALSE(exists("sea.sea"));
    writeFile("seasonal.tmp", "12\n0\n0\n0\n");
    ASSERT_EQ(openAnalysis(state, std::string("sea")).status, OpenStatus::Opened);
    EXPECT_FALSE(exists("seasonal.tmp")); // no member: no seasonal part
}

} // namespace
} // namespace veltrana

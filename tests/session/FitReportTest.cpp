/*
 * Checks the fit report, which rebuilds an ARIMA model's residuals and its selection criteria from
 * text files in the working folder. The criteria are first tested alone on plain numbers; the
 * report tests then write "data0.tmp", "arma.tmp" and "par.tmp" and compare computeFitReport()
 * with recursions worked by hand. That function takes no arguments, so the files as last written
 * decide its result, and some tests rewrite one file between calls. The fit note and the fit mode
 * go through the same folder.
 */
#include "session/FitReport.h"
#include "workfiles/FitMode.h"
#include "workfiles/SeasonalPart.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veltrana {
namespace {

class FitReportTest : public test::TempDirTest {};

TEST(FitCriteria, AgainstHandComputation) {
    // ss = 12.5, m = 40, P = 3: ln(ss/m) = ln(5/16) = -1.1631508098...
    const FitCriteria c = fitCriteria(12.5, 40, 3);
    // The divisor is m - P = 37. The information criteria count one parameter more, P + 1 = 4: aic
    // adds 2 * 4 = 8, and aicc adds a further 2 * 4 * 5 / (40 - 4 - 1) = 40 / 35.
    EXPECT_NEAR(c.sigma2, 12.5 / 37, 1e-15);
    EXPECT_NEAR(c.aic, -38.526032392227236, 1e-12); // -46.526032... + 8
    EXPECT_NEAR(c.aicc, -37.38317524937009, 1e-12); // + 40 / 35
    EXPECT_NEAR(c.bic, -31.770514575771493, 1e-12); // -46.526032... + 4 ln 40
    // Too few residuals for the divisors: not a number rather than a sign flip.
    EXPECT_TRUE(std::isnan(fitCriteria(1.0, 3, 3).sigma2));
    // Five residuals leave 5 - 4 - 1 = 0 under the aicc correction, while aic has no such divisor
    // and stays a number.
    EXPECT_TRUE(std::isnan(fitCriteria(1.0, 5, 3).aicc));
    EXPECT_FALSE(std::isnan(fitCriteria(1.0, 5, 3).aic));
}

// N = 6, d = 1, p = q = 1, K = 2, s = 1e6, "par.tmp" phi 0.5, c0 1e-06, theta 0.25.
// w = 2, -1, 4, -1, 4; a_2 = -1 - 1 - 0.5*2 = -3; a_3 = 4 - 1 + 0.5 - 0.75 = 2.75;
// a_4 = -1 - 1 - 2 + 0.6875 = -3.3125; a_5 = 4 - 1 + 0.5 - 0.828125 = 2.671875.
TEST_F(FitReportTest, ResidualsAndModelFromTheWorkingFiles) {
    // The record gives N = 6, so the seventh value must stay out: 99 would add a difference of 81
    // and a fifth residual.
    writeFile("data0.tmp", "10\n12\n11\n15\n14\n18\n99\n");
    writeFile("arma.tmp", "6\n1\n0\n1\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n2\n");
    writeFile("par.tmp", "0.5\n1e-06\n0.25\n");
    const FitReport r = computeFitReport();
    ASSERT_EQ(r.status, FitReportStatus::Done);
    EXPECT_EQ(r.model.p, 1);
    EXPECT_EQ(r.model.d, 1);
    EXPECT_EQ(r.model.q, 1);
    // "par.tmp" holds c0 in the fit's unit: 1e-06 times the record's 1e+06 is 1. The mean of the
    // differences is then c0 / (1 - phi) = 1 / 0.5 = 2.
    EXPECT_NEAR(r.model.c0, 1.0, 1e-12);
    EXPECT_NEAR(r.model.mu, 2.0, 1e-12);
    // The recursion starts at the second difference, since phi needs one predecessor, and counts
    // the residual before it as 0. Five differences therefore give four residuals.
    const std::vector<double> expected = {-3, 2.75, -3.3125, 2.671875};
    ASSERT_EQ(r.residuals.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(r.residuals[i], expected[i], 1e-9) << i;
    EXPECT_EQ(r.residualCount, 4);
    EXPECT_NEAR(r.ss, 9 + 7.5625 + 10.97265625 + 7.138916015625, 1e-9);
    // phi, theta and the constant are three estimated values, which leaves a divisor of 1.
    EXPECT_NEAR(r.criteria.sigma2, r.ss / (4 - 3), 1e-9);
}

// A seasonal part: N = 8, d = 0, p = 1 with phi 0.5, s = 2 with Phi 0.25, c0 = 1:
// (1 - 0.5B)(1 - 0.25B^2) = 1 - 0.5B - 0.25B^2 + 0.125B^3, so K = 4 and, for
// w = 1..8, a_4 = 3 - 1.875 = 1.125, a_5 = 1.5, a_6 = 1.875, a_7 = 2.25, a_8 = 2.625.
TEST_F(FitReportTest, ASeasonalPartEntersTheResidualsAndTheCriteria) {
    writeFile("data0.tmp", "1\n2\n3\n4\n5\n6\n7\n8\n");
    writeFile("arma.tmp", "8\n0\n0\n1\n0\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
    writeFile("par.tmp", "0.5\n1e-06\n");
    SeasonalPart part;
    part.settings = {2, 0, 1, 0};
    part.fitted = true;
    part.Phi = {0.25};
    ASSERT_TRUE(writeSeasonalPart(part));
    const FitReport r = computeFitReport();
    ASSERT_EQ(r.status, FitReportStatus::Done);
    // The start follows from the orders, p + s * P + 1 = 1 + 2 + 1 = 4, and not from the 66 that
    // ends the record.
    EXPECT_EQ(r.model.firstResidual, 4);
    const std::vector<double> expected = {1.125, 1.5, 1.875, 2.25, 2.625};
    ASSERT_EQ(r.residuals.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(r.residuals[i], expected[i], 1e-9) << i;
    EXPECT_NEAR(r.ss, 18.984375, 1e-9);
    EXPECT_NEAR(r.criteria.sigma2, 18.984375 / (5 - 3), 1e-9); // P = p + P + 1
    // The mean divides c0 by both autoregressive factors at B = 1: (1 - 0.5)(1 - 0.25) = 0.375.
    EXPECT_NEAR(r.model.mu, 1 / 0.375, 1e-9);
    // 1 - 0.5B has its root at 2 and 1 - 0.25B^2 at 2 and -2, so every inverse root has magnitude
    // 0.5.
    EXPECT_NEAR(r.health.arRootMax, 0.5, 1e-12);
}

// Each step repairs one defect, so the status names the next one. The model is judged before the
// data: with "par.tmp" too short the answer is NoModel although "data0.tmp" does not exist yet. In
// the last state m - P = 4 - 4 = 0, and the report still counts as Done.
TEST_F(FitReportTest, MissingOrShortFilesAreTold) {
    EXPECT_EQ(computeFitReport().status, FitReportStatus::NoModel);
    writeFile("arma.tmp", "6\n0\n0\n2\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n3\n");
    writeFile("par.tmp", "0.5\n0.1\n"); // p + q + 1 = 4 values needed
    EXPECT_EQ(computeFitReport().status, FitReportStatus::NoModel);
    writeFile("par.tmp", "0.5\n0.1\n0\n0.2\n");
    writeFile("data0.tmp", "1\n2\n3\n");
    EXPECT_EQ(computeFitReport().status, FitReportStatus::NoData);
    writeFile("data0.tmp", "1\n2\n3\n4\n5\n6\n");
    EXPECT_EQ(computeFitReport().status, FitReportStatus::Done);
    EXPECT_EQ(computeFitReport().residualCount, 4);
}

// The note carries the text of the parameters it was written for, and the report hands it out only
// while "par.tmp" matches. A changed phi alone is enough to drop it.
TEST_F(FitReportTest, TheFitNoteCountsOnlyWhileItsParametersAreInTheFolder) {
    writeFile("data0.tmp", "10\n12\n11\n15\n14\n18\n");
    writeFile("arma.tmp", "6\n1\n0\n1\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n2\n");
    writeFile("par.tmp", "0.5\n1e-06\n0.25\n");
    FitInfo info;
    info.precise = true;
    info.passes = 7;
    info.stop = "converged";
    info.parameters = "0.5\n1e-06\n0.25\n";
    ASSERT_TRUE(writeFitInfo(info));
    FitReport r = computeFitReport();
    ASSERT_TRUE(r.info.has_value());
    EXPECT_TRUE(r.info->precise);
    EXPECT_EQ(r.info->passes, 7);
    EXPECT_EQ(r.info->stop, "converged");
    // Another analysis opened over it: the note no longer describes "par.tmp".
    writeFile("par.tmp", "0.4\n1e-06\n0.25\n");
    EXPECT_FALSE(computeFitReport().info.has_value());
}

TEST_F(FitReportTest, FitModeIsOffWithoutItsFile) {
    EXPECT_EQ(readFitMode(), FitMode{});
    ASSERT_TRUE(writeFitMode({true, false}));
    EXPECT_EQ(readFitMode(), (FitMode{true, false}));
    ASSERT_TRUE(writeFitMode({false, true}));
    EXPECT_EQ(readFitMode(), (FitMode{false, true}));
    // "yes" does not switch a mode on, and the bad line does not spoil the one after it.
    writeFile("fitmode.tmp", "precise yes\nall-values 1\n");
    EXPECT_EQ(readFitMode(), (FitMode{false, true}));
}

} // namespace
} // namespace veltrana

// The runner's fit options: model health, the precise fit, every value, the report.
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

namespace veltrana {
namespace {

using test::runCli;

// The "key: value" lines of a report (and nothing of the forecast that follows).
std::map<std::string, std::string> reportOf(const std::string& out) {
    std::map<std::string, std::string> keys;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(": ");
        if (at != std::string::npos) keys[line.substr(0, at)] = line.substr(at + 2);
    }
    return keys;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class CliFitTest : public test::TempDirTest {};

// The Nile's ARIMA(1,1,1) from the 66th difference on: the float refinement ends
// with theta = 1.28, outside the unit circle.
TEST_F(CliFitTest, AnExplosiveModelIsAWarningOnStandardErrorAndStillDone) {
    const std::string nile = test::dataFile("nile.txt");
    const auto r =
        runCli({"run", nile, "--arima", "1,1,1", "--report", "--forecast", "99,3", "--save", "nile"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "warning: the MA part is not invertible (root modulus 1.28): forecasts will diverge\n");
    const auto report = reportOf(r.out);
    EXPECT_EQ(report.at("ma_root_max"), report.at("theta1"));
    EXPECT_EQ(report.at("ma1"), "-" + report.at("theta1"));
    EXPECT_EQ(report.at("method"), "standard");
    EXPECT_EQ(report.at("residuals"), "34"); // n = 99 differences, K = 66
    EXPECT_EQ(report.at("warning"),
              "the MA part is not invertible (root modulus 1.28): forecasts will diverge");
    // The report comes first, the three forecast values last.
    const std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.front(), "p: 1");
    for (size_t i = out.size() - 3; i < out.size(); ++i)
        EXPECT_EQ(out[i].find(':'), std::string::npos) << out[i];

    // Opened again, after another fit has replaced the working files, the analysis
    // reports (how it was fitted too: the note is saved with it) and warns the same, in
    // Russian too.
    ASSERT_EQ(runCli({"run", nile, "--arima", "0,1,1", "--precise"}).exitStatus, 0);
    const auto again = runCli({"forecast", "nile", "--from", "99", "--steps", "3", "--report"});
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(again.out, r.out);
    EXPECT_EQ(again.err, r.err);
    const auto ru = runCli({"forecast", "nile", "--from", "99", "--steps", "3", "--lang", "ru"});
    EXPECT_EQ(ru.exitStatus, 0);
    EXPECT_EQ(ru.err, "warning: часть СС не обратима (модуль корня 1.28): прогноз будет расходиться\n");
}

// A seasonal fit of a series growing 3% a step has phi above 1: the run says so once, as
// for a fit without a seasonal part, not once more as the step's remark.
TEST_F(CliFitTest, AnExplosiveSeasonalModelIsWarnedOnce) {
    std::string values;
    double x = 1;
    for (int t = 1; t <= 120; ++t) {
        x = 1.03 * x + ((t * 37) % 11 - 5) * 0.1;
        values += std::to_string(x) + "\n";
    }
    writeFile("up.txt", values);
    const auto r = runCli({"run", "up.txt", "--arima", "0,1,0,120", "--season", "4,0,0,1"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err.rfind("warning: the AR part is not stationary (root modulus 1.0", 0), 0u) << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
}

TEST_F(CliFitTest, EveryValueFitsAShortSeriesTheDefaultRefuses) {
    std::string values;
    for (int t = 1; t <= 30; ++t)
        values += std::to_string(100 + (t * 37) % 11 - (t % 3) * 2) + "\n";
    writeFile("short.txt", values);
    const auto refused = runCli({"run", "short.txt", "--arima", "0,2,1"});
    EXPECT_EQ(refused.exitStatus, 1); // K = 66 leaves no residual in 30 values

    for (const bool precise : {false, true}) {
        std::vector<std::string> args{"run", "short.txt", "--arima", "0,2,1", "--all-values", "--report"};
        if (precise) args.push_back("--precise");
        const auto r = runCli(args);
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        // The first residual position p + 1 = 3 is the record's last field.
        EXPECT_EQ(readFile("arma.tmp"), "30\n0\n0\n2\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n3\n");
        const auto report = reportOf(r.out);
        EXPECT_EQ(report.at("residuals"), "28");
        EXPECT_EQ(report.at("first_residual"), "3");
        EXPECT_EQ(report.at("method"), precise ? "precise" : "standard");
        // par.tmp keeps its saved-analysis form: phi_1, phi_2, c0, theta_1.
        EXPECT_EQ(lines(readFile("par.tmp")).size(), 4u);
    }
}

TEST_F(CliFitTest, ThePreciseFitReachesALowerOrEqualSumOfSquares) {
    const std::string nile = test::dataFile("nile.txt");
    const auto floatFit = runCli({"run", nile, "--arima", "0,2,2", "--report"});
    const auto precise = runCli({"run", nile, "--arima", "0,2,2", "--report", "--precise"});
    ASSERT_EQ(floatFit.exitStatus, 0) << floatFit.err;
    ASSERT_EQ(precise.exitStatus, 0) << precise.err;
    const double ssFloat = std::stod(reportOf(floatFit.out).at("ss"));
    const double ssPrecise = std::stod(reportOf(precise.out).at("ss"));
    EXPECT_LE(ssPrecise, ssFloat * (1 + 1e-6));
    const auto report = reportOf(precise.out);
    EXPECT_NE(report.at("stop"), "pass-limit");
    // The criteria of the printed SS and m with P = 5: AIC = m ln(SS/m) + 2(P + 1).
    const double m = std::stod(report.at("residuals"));
    EXPECT_NEAR(std::stod(report.at("aic")), m * std::log(ssPrecise / m) + 12, 1e-9);
    EXPECT_NEAR(std::stod(report.at("sigma2")), ssPrecise / (m - 5), 1e-9 * ssPrecise);
}

} // namespace
} // namespace veltrana

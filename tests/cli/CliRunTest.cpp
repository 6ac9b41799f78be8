// Whole analyses through the runner, on synthetic series whose parameters are known.
#include "numerics/AutoArima.h"
#include "session/AutoModel.h"
#include "support/RunProcess.h"
#include "support/SimulatedSeries.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace veltrana {
namespace {

using test::runCli;

std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::vector<double> v;
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

class CliRunTest : public test::TempDirTest {
  protected:
    // y_t = a * exp(w * t), t = 1..n, one value per line.
    void writeExponential(const std::string& name, int n, double a, double w) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.precision(9);
        for (int t = 1; t <= n; ++t)
            out << a * std::exp(w * t) << '\n';
        writeFile(name, out.str());
    }
};

TEST_F(CliRunTest, TrendPlanForecastsTheExtrapolatedTrend) {
    writeExponential("exp.txt", 40, 50.0, 0.01);
    // Item 40 highlighted: the first value forecasts position 40, the others lie beyond.
    const auto r = runCli({"run", "exp.txt", "--trend", "1-40/40", "--forecast", "40,3"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<double> f = numbers(r.out);
    ASSERT_EQ(f.size(), 3u) << r.out;
    for (int l = 0; l < 3; ++l)
        EXPECT_NEAR(f[l], 50.0 * std::exp(0.01 * (40 + l)), 1e-3 * f[l]) << l;
    // One trend block of the one record and its marker, the step run and its pair.
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n40\n1\n40\n40\n1\n40\n314159\n");
    EXPECT_EQ(readFile("analysis.tmp"), "1\n");
    EXPECT_EQ(readFile("filelenght.tmp"), "40\n");
    EXPECT_EQ(readFile("filename.tmp"), dir() + "/exp.txt\n");
}

TEST_F(CliRunTest, SeparationsAreChainedAndTheBlockEndedByTheButton) {
    writeExponential("exp.txt", 120, 50.0, 0.01);
    ASSERT_EQ(
        runCli({"run", "exp.txt", "--trend", "1-60/40,double:30-90/80", "--exclude", "2,5-6"}).exitStatus, 0);
    // Separation 1-40, then 41-80; the button adds the preset 81-120 (double, as the box
    // stays ticked), then closes the block.
    EXPECT_EQ(readFile("trendexp.tmp"), "1\n60\n1\n60\n40\n1\n40\n"
                                        "2\n61\n30\n90\n40\n41\n80\n"
                                        "2\n40\n81\n120\n40\n81\n120\n"
                                        "314159\n");
    std::string marks;
    for (int i = 1; i <= 120; ++i)
        marks += (i == 2 || i == 5 || i == 6) ? "1\n" : "0\n";
    EXPECT_EQ(readFile("checked.tmp"), marks);
}

TEST_F(CliRunTest, SaveThenForecastTheSavedAnalysis) {
    writeExponential("exp.txt", 30, 20.0, 0.02);
    const auto run = runCli({"run", "exp.txt", "--trend", "1-30/30", "--forecast", "25,8,2", "--save", "e1"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile("ans"), "e1\r\n");
    const auto again = runCli({"forecast", "e1", "--from", "25", "--steps", "8", "--last", "2"});
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(again.out, run.out);
    // Saving again under the same name overwrites, as after "Yes", and lists it once.
    ASSERT_EQ(runCli({"run", "exp.txt", "--trend", "1-15/30", "--save", "e1"}).exitStatus, 0);
    EXPECT_EQ(readFile("ans"), "e1\r\n");
    EXPECT_EQ(readFile("e1.tre"), "1\r\n15\r\n1\r\n15\r\n30\r\n1\r\n30\r\n314159\r\n");
}

TEST_F(CliRunTest, TheLongestSeriesTakesIntervalsToItsEnd) {
    // 999 values 200 e^(0.001 t): intervals to point 999 reach the trial rates whose sums
    // leave the float range; they are passed over and the grid rate 0.001 is found.
    writeExponential("long.txt", 999, 200.0, 0.001);
    for (const char* records : {"1-999/999", "1-439/439,440-999/999"}) {
        const auto r = runCli({"run", "long.txt", "--trend", records, "--forecast", "999,2"});
        ASSERT_EQ(r.exitStatus, 0) << records << ": " << r.err;
        const std::vector<double> pairs = numbers(readFile("par-exp.tmp"));
        ASSERT_GE(pairs.size(), 2u) << records;
        EXPECT_EQ(pairs[pairs.size() - 2], 0.001) << records; // the last record's rate
        const std::vector<double> f = numbers(r.out);
        ASSERT_EQ(f.size(), 2u) << r.out;
        for (int l = 0; l < 2; ++l)
            EXPECT_NEAR(f[l], 200.0 * std::exp(0.001 * (999 + l)), 1e-3 * f[l]) << records << " " << l;
    }
}

TEST_F(CliRunTest, ArimaOfALineForecastsTheLine) {
    // x_t = 10 + 2t: once differenced it is the constant 2, so the model with d = 1 and no
    // orders predicts the line on.
    std::string line;
    for (int t = 1; t <= 120; ++t)
        line += std::to_string(10 + 2 * t) + "\n";
    writeFile("line.txt", line);
    const auto r = runCli({"run", "line.txt", "--arima", "1,0,0", "--forecast", "120,3"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<double> f = numbers(r.out);
    ASSERT_EQ(f.size(), 3u) << r.out;
    for (int l = 0; l < 3; ++l)
        EXPECT_NEAR(f[l], 10 + 2 * (120 + l), 1e-3) << l;
    EXPECT_EQ(readFile("arma.tmp"), "120\n1\n0\n0\n0\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
    EXPECT_EQ(readFile("analysis.tmp"), "7\n");
}

TEST_F(CliRunTest, WholePlanWithAPresetOnTheSampleSeries) {
    const auto r = runCli({"run", VELTRANA_SOURCE_DIR "/examples/exponential-120.txt", "--trend", "1-120/120",
                           "--arima-variant", "1", "--forecast", "120,31"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(numbers(r.out).size(), 31u);
    // "Variant 1" on 120 values, then "O. K.".
    EXPECT_EQ(readFile("arma.tmp"), "120\n1\n0\n7\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n66\n");
    EXPECT_EQ(readFile("analysis.tmp"), "1\n7\n");
    EXPECT_TRUE(exists("par.tmp"));
}

TEST_F(CliRunTest, AfterTheLastValueIsTheHoldOutRunOfTheCutSeries) {
    // The same trend pair and ARIMA fit come from the first 150 values either way; the
    // full series forecast from item 151 with every residual (LAST = 150) uses those
    // values only. From the end every residual takes part whatever LAST says.
    const std::string full = readFile(test::dataFile("trend-arma-200.txt"));
    std::string cut;
    for (std::size_t at = 0, line = 0; line < 150; ++line) {
        const std::size_t next = full.find('\n', at) + 1;
        cut += full.substr(at, next - at);
        at = next;
    }
    writeFile("full.txt", full);
    writeFile("cut.txt", cut);
    const auto holdOut =
        runCli({"run", "full.txt", "--trend", "1-150/200", "--arima", "1,1,1,150", "--forecast", "151,10,150"});
    ASSERT_EQ(holdOut.exitStatus, 0) << holdOut.err;
    const auto end =
        runCli({"run", "cut.txt", "--trend", "1-150/150", "--arima", "1,1,1", "--forecast", "end,10,2"});
    ASSERT_EQ(end.exitStatus, 0) << end.err;
    EXPECT_EQ(numbers(end.out).size(), 10u);
    EXPECT_EQ(end.out, holdOut.out);
    // A saved analysis forecasts from its end too.
    ASSERT_EQ(
        runCli({"run", "cut.txt", "--trend", "1-150/150", "--arima", "1,1,1", "--save", "cut"}).exitStatus,
        0);
    const auto saved = runCli({"forecast", "cut", "--from", "end", "--steps", "10", "--last", "2"});
    ASSERT_EQ(saved.exitStatus, 0) << saved.err;
    EXPECT_EQ(saved.out, holdOut.out);
}

// "--arima auto" alone keeps the model the search ranked: the precise fit from every
// value with the chosen constant, the same coefficients as the search's kept fit (to the
// six digits of "par.tmp"), healthy; on the Nile the float fit from position 66 was not.
TEST_F(CliRunTest, AutomaticArimaKeepsTheRankedFit) {
    writeFile("nile.txt", readFile(test::dataFile("nile.txt")));
    const std::vector<double> nile = numbers(readFile("nile.txt"));
    const AutoChoice expected = chooseAutoModel(nile, autoSearchOptions(0, 0, true));
    ASSERT_TRUE(expected.found());
    const CandidateOrder& w = expected.search.winner().order;
    const auto r = runCli({"run", "nile.txt", "--arima", "auto", "--forecast", "end,10"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    const std::vector<double> record = numbers(readFile("arma.tmp"));
    ASSERT_EQ(record.size(), 11u);
    EXPECT_EQ(record[1], expected.search.d);
    EXPECT_EQ(record[3], w.p);
    EXPECT_EQ(record[4], w.q);
    EXPECT_EQ(record[10], w.p + 1); // every value
    std::vector<double> kept = expected.phi;
    kept.push_back(expected.c0);
    kept.insert(kept.end(), expected.theta.begin(), expected.theta.end());
    const std::vector<double> par = numbers(readFile("par.tmp"));
    ASSERT_EQ(par.size(), kept.size());
    for (size_t i = 0; i < par.size(); ++i)
        EXPECT_NEAR(par[i], kept[i], 1e-5 * std::max(1.0, std::fabs(kept[i]))) << i;
    EXPECT_NE(readFile("fitinfo.tmp").find("method precise\n"), std::string::npos);
    EXPECT_NE(readFile("fitinfo.tmp").find(std::string("constant ") + (w.withMean ? "1" : "0")), std::string::npos);
    for (double f : numbers(r.out))
        EXPECT_TRUE(f > 0 && f < 2000) << r.out;
}

// A seasonal fit is reported as fitted: its own orders, the period and the factors'
// coefficients in the Box-Jenkins sign, each with a standard error and t-value; not the
// expanded polynomials (no "theta13").
TEST_F(CliRunTest, SeasonalReportNamesTheOrdersAndFactors) {
    std::string text;
    const std::vector<double> noise = test::simulateArma({}, {0.4}, 0, 120, 17);
    for (int t = 0; t < 120; ++t)
        text += std::to_string(200 + 0.5 * t + 15 * std::sin(6.283185307179586 * t / 12) + 3 * noise[t]) + "\n";
    writeFile("m.txt", text);
    const auto r = runCli({"run", "m.txt", "--arima", "1,0,1", "--season", "12,1,1,1", "--report"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::map<std::string, std::string> report;
    std::vector<std::string> keys;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (const auto at = line.find(": "); at != std::string::npos) {
            keys.push_back(line.substr(0, at));
            report[line.substr(0, at)] = line.substr(at + 2);
        }
    const std::vector<std::string> head(keys.begin(), keys.begin() + 10);
    EXPECT_EQ(head, (std::vector<std::string>{"p", "d", "q", "P", "D", "Q", "period", "ma1", "sar1", "sma1"}));
    EXPECT_EQ(report["p"], "0");
    EXPECT_EQ(report["q"], "1");
    EXPECT_EQ(report["period"], "12");
    EXPECT_EQ(report.count("theta13"), 0u);
    EXPECT_EQ(report.count("phi1"), 0u);
    // seasonal.tmp: 12, 1, 1, 1, Phi_1, Theta_1 (the recursion's sign).
    const std::vector<double> part = numbers(readFile("seasonal.tmp"));
    ASSERT_EQ(part.size(), 6u);
    EXPECT_NEAR(std::stod(report["sar1"]), part[4], 1e-5);
    EXPECT_NEAR(std::stod(report["sma1"]), -part[5], 1e-5);
    for (const char* key : {"ma1", "sar1", "sma1"}) {
        ASSERT_EQ(report.count(std::string("se_") + key), 1u) << key;
        const double se = std::stod(report[std::string("se_") + key]);
        EXPECT_GT(se, 0) << key;
        EXPECT_NEAR(std::stod(report[std::string("t_") + key]), std::stod(report[key]) / se, 1e-3) << key;
    }
    EXPECT_EQ(report["constant"], "0"); // d + D = 2
}

// Short series are fitted, seasonal or not, and forecast finitely from the end.
TEST_F(CliRunTest, AutomaticArimaFitsShortSeries) {
    const std::vector<double> walk{112, 118, 132, 129, 121, 135, 148, 148, 136, 119, 104, 118, 115, 126, 141, 135};
    for (size_t n : {8u, 10u, 16u}) {
        std::string text;
        for (size_t i = 0; i < n; ++i)
            text += std::to_string(walk[i]) + "\n";
        writeFile("short.txt", text);
        for (const char* season : {"", "4"}) {
            std::vector<std::string> args{"run", "short.txt", "--arima", "auto", "--forecast", "end,6"};
            if (*season) args.insert(args.end(), {"--season", season});
            const auto r = runCli(args);
            ASSERT_EQ(r.exitStatus, 0) << n << " values, season " << season << ": " << r.err;
            std::vector<double> f; // the lines after "orders:", "constant:" and "season:"
            std::istringstream lines(r.out);
            for (std::string line; std::getline(lines, line);)
                if (line.find(':') == std::string::npos) f.push_back(std::stod(line));
            ASSERT_GE(f.size(), 6u) << r.out;
            for (double v : f)
                EXPECT_TRUE(std::isfinite(v) && v > 0 && v < 400) << n << ": " << r.out;
        }
    }
}

TEST_F(CliRunTest, ExportWritesTheListedValuesAndSaysWhyThereAreNoBounds) {
    writeExponential("exp.txt", 40, 50.0, 0.01);
    for (const char* lang : {"en", "ru"}) {
        const auto r = runCli({"run", "exp.txt", "--trend", "1-40/40", "--forecast", "end,3", "--intervals",
                               "--export", "f.csv", "--lang", lang});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        // A plan of trends alone has no bounds: the values alone, and the reason.
        EXPECT_EQ(r.err,
                  std::string(lang) == "en"
                      ? "No prediction intervals: the plan has no ARIMA step, so the forecast is the "
                        "trends alone\n"
                      : "Нет интервалов прогноза: в плане нет шага АРСС, прогноз - только сумма трендов\n");
        const std::vector<double> f = numbers(r.out);
        ASSERT_EQ(f.size(), 3u) << r.out;
        std::string csv = "position,value,lower80,upper80,lower95,upper95\r\n";
        std::istringstream lines(r.out);
        int position = 41;
        for (std::string value; std::getline(lines, value); ++position)
            csv += std::to_string(position) + "," + value + ",,,,\r\n";
        EXPECT_EQ(readFile("f.csv"), csv);
    }
    const auto bad =
        runCli({"run", "exp.txt", "--trend", "1-40/40", "--forecast", "end,3", "--export", "no/f.csv"});
    EXPECT_EQ(bad.exitStatus, 1);
    EXPECT_EQ(bad.err, "Could not write the forecast to \"no/f.csv\": No such file or directory\n");
    EXPECT_EQ(bad.out, "");
}

// The automatic model of the first 54 months of R's datasets::USAccDeaths is
// ARIMA(0,1,1)(0,1,1)12 fitted by maximum likelihood, and its forecast from the end is the
// exact one: R's forecast(Arima(x, c(0,1,1), seasonal = c(0,1,1))) gives 10051.49,
// 9467.04, 8312.97, 8632.13, 8106.90, 8254.42 (residuals started at 0 give about 9718 first).
TEST_F(CliRunTest, AutomaticSeasonalModelForecastsAsTheExactLikelihoodFit) {
    const std::vector<int> deaths{9007, 8106, 8928, 9137, 10017, 10826, 11317, 10744, 9713, 9938, 9161, 8927, 7750, 6981,
                                  8038, 8422, 8714, 9512, 10120, 9823, 8743, 9129, 8710, 8680, 8162, 7306, 8124, 7870,
                                  9387, 9556, 10093, 9620, 8285, 8466, 8160, 8034, 7717, 7461, 7767, 7925, 8623, 8945,
                                  10078, 9179, 8037, 8488, 7874, 8647, 7792, 6957, 7726, 8106, 8890, 9299};
    std::string text;
    for (int v : deaths)
        text += std::to_string(v) + "\n";
    writeFile("deaths.txt", text);
    const auto r = runCli({"run", "deaths.txt", "--arima", "auto", "--season", "12", "--forecast", "end,6"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("\n", r.out.find("season:"))), "orders: 1,0,1\nconstant: no\nseason: 12,1,0,1");
    const std::vector<double> expected{10051.49, 9467.04, 8312.97, 8632.13, 8106.90, 8254.42};
    std::vector<double> f = numbers(r.out.substr(r.out.find("\n", r.out.find("season:")) + 1));
    ASSERT_EQ(f.size(), expected.size()) << r.out;
    for (std::size_t l = 0; l < f.size(); ++l)
        EXPECT_NEAR(f[l], expected[l], 1.0) << l;
}

TEST_F(CliRunTest, LevelsGiveBoundsAtThePublishedNormalQuantiles) {
    writeFile("series.txt", readFile(test::dataFile("trend-arma-200.txt")));
    const auto base = runCli({"run", "series.txt", "--arima", "0,1,1", "--precise", "--forecast", "end,4",
                              "--intervals", "--save", "a011"});
    ASSERT_EQ(base.exitStatus, 0) << base.err;
    const auto levels = runCli({"forecast", "a011", "--from", "end", "--steps", "4", "--intervals", "--level",
                                "50,99.5", "--export", "f.csv"});
    ASSERT_EQ(levels.exitStatus, 0) << levels.err;
    EXPECT_EQ(readFile("f.csv").substr(0, 52), "position,value,lower50,upper50,lower99.5,upper99.5\r\n");
    const std::vector<double> b = numbers(base.out), l = numbers(levels.out);
    ASSERT_EQ(b.size(), 20u);
    ASSERT_EQ(l.size(), 20u);
    // z of the published normal tables: 0.6744897502 (50%), 1.9599639845 (95%), 2.8070337683 (99.5%).
    for (std::size_t step = 0; step < 4; ++step) {
        const double value = b[5 * step], se = (b[5 * step + 4] - value) / 1.9599639845;
        EXPECT_EQ(l[5 * step], value);
        EXPECT_NEAR(l[5 * step + 2] - value, 0.6744897502 * se, 1e-6 * se) << step;
        EXPECT_NEAR(l[5 * step + 4] - value, 2.8070337683 * se, 1e-6 * se) << step;
        EXPECT_NEAR(value - l[5 * step + 3], 2.8070337683 * se, 1e-6 * se) << step;
    }
    for (const char* bad : {"0", "100", "80,", "ninety"})
        EXPECT_EQ(runCli({"forecast", "a011", "--from", "end", "--steps", "4", "--level", bad}).exitStatus, 2)
            << bad;
}

TEST_F(CliRunTest, BoundsOfAFittedArima111MatchAnIndependentComputation) {
    writeFile("series.txt", readFile(test::dataFile("trend-arma-200.txt")));
    const auto r = runCli(
        {"run", "series.txt", "--arima", "1,1,1", "--forecast", "end,10", "--intervals", "--save", "a111"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Nothing new is stored: the analysis opened again has the same bounds.
    const auto reopened = runCli({"forecast", "a111", "--from", "end", "--steps", "10", "--intervals"});
    ASSERT_EQ(reopened.exitStatus, 0) << reopened.err;
    EXPECT_EQ(reopened.out, r.out);
    const std::vector<double> out = numbers(r.out);
    ASSERT_EQ(out.size(), 50u) << r.out;

    // The fitted model as "par.tmp" holds it: phi, c0 (in the stored unit over 1e6), theta.
    const std::vector<double> par = numbers(readFile("par.tmp"));
    ASSERT_EQ(par.size(), 3u);
    const double phi = static_cast<float>(par[0]), c0 = static_cast<float>(par[1]) * 1e6,
                 theta = static_cast<float>(par[2]);
    // Residuals of the differenced series from position 66 on, the ones before it 0.
    std::vector<double> x;
    for (double v : numbers(readFile("data0.tmp")))
        x.push_back(static_cast<float>(v));
    ASSERT_EQ(x.size(), 200u);
    double ss = 0, previous = 0;
    int m = 0;
    for (int t = 66; t <= 199; ++t) {
        const double w = x[static_cast<size_t>(t)] - x[static_cast<size_t>(t - 1)];
        const double wBefore = x[static_cast<size_t>(t - 1)] - x[static_cast<size_t>(t - 2)];
        const double a = w - c0 - phi * wBefore + theta * previous;
        ss += a * a;
        previous = a;
        ++m;
    }
    const double sigma = std::sqrt(ss / (m - 3));
    // (1 - phi B)(1 - B) x = (1 - theta B) e: psi_j = (1 - phi^(j+1) - theta (1 - phi^j)) / (1 - phi).
    double sum = 0;
    for (int l = 1; l <= 10; ++l) {
        const int j = l - 1;
        const double psi = (1 - std::pow(phi, j + 1) - theta * (1 - std::pow(phi, j))) / (1 - phi);
        sum += psi * psi;
        const double se = sigma * std::sqrt(sum);
        const double* row = &out[static_cast<size_t>(5 * j)];
        SCOPED_TRACE(testing::Message() << "step " << l);
        // The forecast's level coefficients are floats: 1 + phi and -phi rounded.
        const double tol = 1e-6 * se + 1e-9 * row[0];
        EXPECT_NEAR(row[1], row[0] - 1.2815515655446004 * se, tol);
        EXPECT_NEAR(row[2], row[0] + 1.2815515655446004 * se, tol);
        EXPECT_NEAR(row[3], row[0] - 1.959963984540054 * se, tol);
        EXPECT_NEAR(row[4], row[0] + 1.959963984540054 * se, tol);
    }
    // The bounds widen with the step, as an integrated model's must.
    EXPECT_GT(out[49] - out[48], 2 * (out[4] - out[3]));
}

TEST_F(CliRunTest, TheReportEndsWithTheResidualChecks) {
    writeFile("series.txt", readFile(test::dataFile("trend-arma-200.txt")));
    const auto r = runCli({"run", "series.txt", "--arima", "1,1,1", "--precise", "--all-values", "--report"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::string> keys;
    std::map<std::string, std::string> report;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (const auto colon = line.find(": "); colon != std::string::npos) {
            keys.push_back(line.substr(0, colon));
            report[keys.back()] = line.substr(colon + 2);
        }
    const auto value = [&](const std::string& key) { return std::stod(report.at(key)); };
    const int m = std::stoi(report.at("residuals"));
    ASSERT_EQ(m, 198); // 199 differences from position 2 (p + 1) on
    EXPECT_EQ(report.at("ljung_box_lag"), "24");
    EXPECT_EQ(report.at("ljung_box_df"), "22");
    EXPECT_NEAR(value("acf_bound"), 1.96 / std::sqrt(198.0), 1e-15);
    // Q from the printed autocorrelations, and its tail for 22 degrees of freedom as the
    // Poisson sum e^(-Q/2) sum (i < 11) (Q/2)^i / i!.
    double q = 0;
    for (int k = 1; k <= 24; ++k)
        q += std::pow(value("acf" + std::to_string(k)), 2) / (m - k);
    q *= m * (m + 2.0);
    EXPECT_NEAR(value("ljung_box_q"), q, 1e-9 * q);
    double tail = 0, term = std::exp(-q / 2);
    for (int i = 0; i < 11; ++i) {
        tail += term;
        term *= (q / 2) / (i + 1);
    }
    EXPECT_NEAR(value("ljung_box_p"), tail, 1e-9);
    EXPECT_EQ(report.at("white_noise")
                  .rfind(tail >= 0.05 ? "The residuals look like white noise at 5%"
                                      : "The residuals do not look like white noise at 5%",
                         0),
              0u)
        << report.at("white_noise");
    // After the health lines, before the warning.
    const auto at = [&](const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) - keys.begin();
    };
    EXPECT_LT(at("ma_root_max"), at("ljung_box_lag"));
    EXPECT_LT(at("acf24"), at("white_noise"));
    EXPECT_EQ(at("white_noise") + 1, at("warning"));
}

struct Refusal {
    std::vector<std::string> args;
    std::string message; // the first line of standard error
};

class CliRefusalTest : public CliRunTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CliRefusalTest, PrintsTheMessageAndExitsWithOne) {
    writeExponential("exp.txt", 20, 10.0, 0.01);
    writeExponential("five.txt", 5, 10.0, 0.01);
    writeFile("ans", "kept\r\n");
    const auto r = runCli(GetParam().args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), GetParam().message) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliRefusalTest,
    ::testing::Values(
        Refusal{{"run", "missing.txt", "--trend", "1-5/5"}, "Choose a file!"},
        Refusal{{"run", "missing.txt", "--lang", "ru"}, "Файл не выбран"},
        Refusal{{"run", "exp.txt"}, "There's no data to analyse"},
        // Five values are too few for any plan.
        Refusal{{"run", "five.txt", "--trend", "1-5/5"},
                "There's no data to analyse: the plan needs at least 6 values, the series has 5 values"},
        Refusal{{"run", "exp.txt", "--trend", "1-21/20"},
                "Trend step 1, interval 1: the analysis interval 1-21 is not within the series 1-20"},
        Refusal{
            {"run", "exp.txt", "--trend", "1-10/10,1-20/5"},
            "Trend step 1, interval 2: the separation starts at 11 and must end between 11 and 20, not at 5"},
        Refusal{{"run", "exp.txt", "--trend", "1-10/19,1-20/20"},
                "Trend step 1, interval 2: the separations before it already reach the end of the series"},
        Refusal{{"run", "exp.txt", "--exclude", "3,18-21", "--trend", "1-20/20"},
                "Position 21 of --exclude is not in the series (20 values)"},
        Refusal{{"run", "exp.txt", "--trend", "1-20/20", "--forecast", "21,5"},
                "The start point 21 is not in the series list (20 items)"},
        Refusal{{"run", "exp.txt", "--trend", "1-20/20", "--save", "a/b"}, "A name may not hold / or \\"},
        Refusal{{"run", "exp.txt", "--arima", "1,1,1,21"},
                "The ARIMA count 21 is more than the 20 values of the series"},
        Refusal{{"forecast", "other", "--from", "1", "--steps", "1"},
                "There is no saved analysis named \"other\""},
        Refusal{{"smooth", "missing.txt", "out.txt", "--every", "2"}, "Choose a file!"},
        Refusal{{"smooth", "five.txt", "out.txt", "--every", "6"},
                "--every 6 and --step 1 must not exceed the 5 numbers read"}));

// The edges a script meets: the exit status, the first line of standard error, the
// positions marked in "checked.tmp" and the smoothing output.
TEST_F(CliRunTest, EdgesOfTheCallsGiveTheirStatusAndMessage) {
    writeExponential("exp.txt", 20, 10.0, 0.01);
    writeFile("bad.txt", "1\n2\n4\nx\n8\n");
    writeFile("big.txt", "2e38\n2e38\n");
    ASSERT_EQ(runCli({"run", "exp.txt", "--trend", "1-20/20", "--save", "s1"}).exitStatus, 0);
    struct Edge {
        std::vector<std::string> args;
        int status;
        std::string message;  // the first line of standard error
        std::string excluded; // positions ticked in "checked.tmp", "" for none
    };
    const Edge edges[] = {
        // Zero steps is outside the window's "Quantity:" limits: a wrong call, before anything runs.
        {{"run", "exp.txt", "--trend", "1-20/20", "--forecast", "20,0"},
         2,
         "veltrana-cli: The value of --forecast is not valid",
         "-"},
        {{"run", "exp.txt", "--trend", "1-20/20", "--exclude", "3-3"}, 0, "", "3"},
        {{"run", "exp.txt", "--trend", "1-20/20", "--exclude", "20"}, 0, "", "20"},
        {{"run", "exp.txt", "--trend", "1-20/20", "--exclude", "19-20,1"}, 0, "", "1,19,20"},
        {{"run", "exp.txt", "--trend", "1-20/20", "--exclude", "21"},
         1,
         "Position 21 of --exclude is not in the series (20 values)",
         "-"},
        // Ten digits are a number, one beyond the series list; eleven are a wrong call.
        {{"forecast", "s1", "--from", "1000000000", "--steps", "2"},
         1,
         "The start point 1000000000 is not in the series list (20 items)",
         "-"},
        {{"forecast", "s1", "--from", "9999999999", "--steps", "2"},
         1,
         "The start point 9999999999 is not in the series list (20 items)",
         "-"},
        {{"run", "exp.txt", "--trend", "1-20/20", "--forecast", "9999999999,2"},
         1,
         "The start point 9999999999 is not in the series list (20 items)",
         ""},
        {{"forecast", "s1", "--from", "10000000000", "--steps", "2"},
         2,
         "veltrana-cli: The value of --from is not valid",
         "-"},
        // Reading stops at "x": the sums of 1, 2, 4 are written, and the note says so.
        {{"smooth", "bad.txt", "out.txt", "--every", "2"},
         1,
         "3 (reading stopped at an entry that is not a number)",
         "-"},
        // A window sum beyond the float range: the fault, in the chosen language.
        {{"smooth", "big.txt", "out.txt", "--every", "2"}, 1, "floating-point overflow in smoothing", "-"},
        {{"smooth", "big.txt", "out.txt", "--every", "2", "--lang", "ru"}, 1, "переполнение в сглаживании", "-"},
    };
    for (const Edge& e : edges) {
        std::string call;
        for (const std::string& a : e.args)
            call += a + " ";
        SCOPED_TRACE(call);
        std::remove("checked.tmp");
        const auto r = runCli(e.args);
        EXPECT_EQ(r.exitStatus, e.status);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), e.message) << r.err;
        if (e.status != 0) {
            EXPECT_EQ(r.out, "");
        }
        if (e.excluded == "-") {
            // Refused before the run (or no run at all): no marks written.
            EXPECT_FALSE(exists("checked.tmp"));
            continue;
        }
        // Built by appends: GCC 12 at -O3 warns falsely (-Wrestrict) on "," + string.
        std::string excluded(1, ',');
        excluded += e.excluded;
        excluded += ',';
        std::string marks;
        for (int i = 1; i <= 20; ++i) {
            std::string at(1, ',');
            at += std::to_string(i);
            at += ',';
            marks += excluded.find(at) != std::string::npos ? "1\n" : "0\n";
        }
        EXPECT_EQ(readFile("checked.tmp"), marks);
    }
    EXPECT_EQ(readFile("out.txt"), "3\n6\n");
}

// "--arima auto": the runner prints and records what the search chooses on the values
// as the file holds them; the report lists every candidate of the default search.
TEST_F(CliRunTest, AutomaticOrdersArePrintedAndRecorded) {
    std::vector<double> values;
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(9);
    for (double v : test::simulateArma({0.7}, {}, 50.0, 200, 31)) {
        values.push_back(static_cast<float>(v));
        text << static_cast<float>(v) << '\n';
    }
    writeFile("sim.txt", text.str());
    const OrderSearchResult expected = chooseAutoModel(values, autoSearchOptions(0, 0, true)).search;
    ASSERT_TRUE(expected.found());
    const std::string orders = std::to_string(expected.d) + "," + std::to_string(expected.winner().order.p) +
                               "," + std::to_string(expected.winner().order.q);

    const auto r = runCli({"run", "sim.txt", "--arima", "auto", "--report"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::istringstream out(r.out);
    std::string line;
    std::getline(out, line);
    EXPECT_EQ(line, "orders: " + orders);
    std::getline(out, line);
    EXPECT_EQ(line, std::string("constant: ") + (expected.winner().order.withMean ? "yes" : "no"));
    std::getline(out, line);
    EXPECT_EQ(line.rfind("search: d = ", 0), 0u) << line;
    int candidates = 0;
    while (std::getline(out, line))
        candidates += line.rfind("candidate: (", 0) == 0;
    EXPECT_EQ(candidates, static_cast<int>(expected.ranked.size()));
    const std::string record = "200\n" + std::to_string(expected.d) + "\n0\n" +
                               std::to_string(expected.winner().order.p) + "\n" +
                               std::to_string(expected.winner().order.q) + "\n";
    EXPECT_EQ(readFile("arma.tmp").substr(0, record.size()), record);

    // The candidates the pruned search left out say so; --search exhaustive refines them all.
    EXPECT_NE(r.out.find("health=not refined"), std::string::npos) << r.out;
    const auto exhaustive = runCli({"run", "sim.txt", "--arima", "auto", "--search", "exhaustive", "--report"});
    ASSERT_EQ(exhaustive.exitStatus, 0) << exhaustive.err;
    EXPECT_EQ(exhaustive.out.find("not refined"), std::string::npos) << exhaustive.out;
    EXPECT_EQ(exhaustive.out.substr(0, exhaustive.out.find("\nsearch: ")), r.out.substr(0, r.out.find("\nsearch: ")));

    // A seasonal part: the period at most a third of the values; with auto, the period
    // alone and the seasonal orders printed after the others.
    const auto tooLong = runCli({"run", "sim.txt", "--arima", "0,1,0", "--season", "67,0,1,0"});
    EXPECT_EQ(tooLong.exitStatus, 1);
    EXPECT_EQ(tooLong.err, "The period is longer than a third of the 200 values: at most 66\n");
    EXPECT_EQ(runCli({"run", "sim.txt", "--arima", "auto", "--season", "12,1,0,0"}).exitStatus, 1);
    const auto seasonal = runCli({"run", "sim.txt", "--arima", "auto", "--season", "12"});
    ASSERT_EQ(seasonal.exitStatus, 0) << seasonal.err;
    EXPECT_NE(seasonal.out.find("\nseason: 12,"), std::string::npos) << seasonal.out;
    EXPECT_EQ(readFile("seasonal.tmp").substr(0, 3), "12\n");
    // Given orders are fitted as they are and their coefficients kept beside them.
    ASSERT_EQ(runCli({"run", "sim.txt", "--arima", "0,1,0", "--season", "4,0,1,1"}).exitStatus, 0);
    const std::string fitted = readFile("seasonal.tmp");
    EXPECT_EQ(std::count(fitted.begin(), fitted.end(), '\n'), 6) << fitted;

    // Without --report only the orders.
    EXPECT_EQ(runCli({"run", "sim.txt", "--arima", "auto,150"}).out.substr(0, 8), "orders: ");
    // After a trend step the search runs on what the step leaves.
    const auto trend = runCli({"run", "sim.txt", "--trend", "1-200/200", "--arima", "auto", "--report"});
    EXPECT_EQ(trend.exitStatus, 0) << trend.err;
    EXPECT_NE(trend.out.find("\nsearch: After 1 trend steps (without exclusions): d = "), std::string::npos)
        << trend.out;
}

TEST_F(CliRunTest, SmoothWritesTheWindowSums) {
    writeFile("ten.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    const auto r = runCli({"smooth", "ten.txt", "out.txt", "--every", "2", "--step", "4"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readFile("out.txt"), "3\n11\n19\n");
}

} // namespace
} // namespace veltrana

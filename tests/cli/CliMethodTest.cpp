// The runner's closing methods on the imported series: smoothing, Theta, the choice and
// the combination.
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <tuple>
#include <sstream>

namespace veltrana {
namespace {

using test::runCli;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<double> numbers(const std::string& text) {
    std::vector<double> out;
    for (const std::string& line : lines(text))
        if (line.find(':') == std::string::npos) out.push_back(std::stod(line));
    return out;
}

class CliMethodTest : public test::TempDirTest {};

// A straight line 5 + 2t: the Theta forecast climbs by half the slope each step.
TEST_F(CliMethodTest, ThetaOnALineNamesItsParametersAndClimbsByHalfTheSlope) {
    std::string text;
    for (int t = 0; t < 30; ++t)
        text += std::to_string(5 + 2 * t) + "\n";
    writeFile("line.txt", text);
    const auto r = runCli({"run", "line.txt", "--theta", "--report", "--forecast", "end,4"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    EXPECT_EQ(out.at(0), "method: Theta");
    EXPECT_NE(out.at(1).find(" b0=2 "), std::string::npos) << out.at(1);
    EXPECT_NE(out.at(1).find(" drift=1 "), std::string::npos) << out.at(1);
    const std::vector<double> f = numbers(r.out);
    ASSERT_EQ(f.size(), 4u);
    for (std::size_t h = 1; h < 4; ++h)
        EXPECT_NEAR(f[h] - f[h - 1], 1.0, 1e-9);
}

// The choice's forecast is the chosen method's own; a start inside the series fits the
// values before it only.
TEST_F(CliMethodTest, ChoiceGivesTheChosenMethodsForecastAndAStartCutsTheSeries) {
    const std::string nile = test::dataFile("nile.txt");
    const auto choice = runCli({"run", nile, "--method", "auto", "--report", "--forecast", "end,5"});
    ASSERT_EQ(choice.exitStatus, 0) << choice.err;
    std::string chosen;
    for (const std::string& line : lines(choice.out))
        if (line.rfind("chosen: ", 0) == 0) chosen = line.substr(8);
    ASSERT_FALSE(chosen.empty()) << choice.out;
    EXPECT_NE(choice.out.find("hold-out: arima="), std::string::npos);
    if (chosen != "arima") {
        const auto alone = runCli({"run", nile, chosen == "ets" ? "--ets" : "--theta",
                                   chosen == "ets" ? "auto" : "--report", "--forecast", "end,5"});
        ASSERT_EQ(alone.exitStatus, 0) << alone.err;
        EXPECT_EQ(numbers(alone.out), numbers(choice.out));
    }

    std::ifstream in(nile);
    std::string first;
    for (int i = 0; i < 60; ++i) {
        std::string v;
        in >> v;
        first += v + "\n";
    }
    writeFile("first60.txt", first);
    const auto cut = runCli({"run", nile, "--ets", "AAdN", "--forecast", "61,3", "--intervals"});
    const auto own = runCli({"run", "first60.txt", "--ets", "AAdN", "--forecast", "end,3", "--intervals"});
    ASSERT_EQ(cut.exitStatus, 0) << cut.err;
    EXPECT_EQ(cut.out, own.out);
    EXPECT_EQ(lines(cut.out).size(), 3u);
}

TEST_F(CliMethodTest, CombinationNamesEveryMemberAndAveragesThem) {
    const std::string nile = test::dataFile("nile.txt");
    const auto comb = runCli({"run", nile, "--method", "combination", "--report", "--forecast", "end,2"});
    ASSERT_EQ(comb.exitStatus, 0) << comb.err;
    int members = 0;
    for (const std::string& line : lines(comb.out))
        if (line.rfind("member: ", 0) == 0) ++members;
    EXPECT_EQ(members, 3) << comb.out;
    EXPECT_NE(comb.out.find("member: ARIMA("), std::string::npos);
    EXPECT_NE(comb.out.find("member: ETS("), std::string::npos);
    EXPECT_NE(comb.out.find("member: Theta"), std::string::npos);
    EXPECT_EQ(numbers(comb.out).size(), 2u);
}

// The forecast lines as rows of numbers: value, then each bound.
std::vector<std::vector<double>> table(const std::string& text) {
    std::vector<std::vector<double>> out;
    for (const std::string& line : lines(text)) {
        if (line.find(':') != std::string::npos) continue;
        std::istringstream in(line);
        std::vector<double>& row = out.emplace_back();
        for (double v; in >> v;)
            row.push_back(v);
    }
    return out;
}

double reportValue(const std::string& report, const std::string& key) {
    const std::size_t at = report.find(" " + key + "=");
    return at == std::string::npos ? NAN : std::stod(report.substr(at + key.size() + 2));
}

// P(W <= w) for W = (1 + a e1)(1 + e2), e1 and e2 independent N(0, s^2): Simpson's rule
// over e1 = s u of Phi((w / (1 + a s u) - 1) / s).
double productCdf(double w, double a, double s) {
    const int n = 4000;
    const double lo = -10, hi = 10, step = (hi - lo) / n;
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
        const double u = lo + i * step, density = std::exp(-u * u / 2) / std::sqrt(2 * M_PI);
        const double inner = 0.5 * std::erfc(-((w / (1 + a * s * u) - 1) / s) / std::sqrt(2.0));
        sum += (i == 0 || i == n ? 1 : i % 2 ? 4 : 2) * density * inner;
    }
    return sum * step / 3;
}

double productQuantile(double p, double a, double s) {
    double lo = 0, hi = 3;
    for (int i = 0; i < 60; ++i)
        (productCdf((lo + hi) / 2, a, s) < p ? lo : hi) = (lo + hi) / 2;
    return (lo + hi) / 2;
}

// Each method gives its own bounds at any level, never the 95% band scaled.
TEST_F(CliMethodTest, LevelsAreEachMethodsOwnBounds) {
    // Simple smoothing, and Theta with it: value -+ z sigma sqrt(1 + (h - 1) alpha^2), z of
    // the published normal tables (50%: 0.6744897502, 99%: 2.5758293035).
    const std::string nile = test::dataFile("nile.txt");
    for (const char* method : {"--ets", "--theta"}) {
        std::vector<std::string> call{"run", nile, method, "--report", "--forecast", "end,6", "--intervals",
                                      "--level", "50,99"};
        if (std::string(method) == "--ets") call.insert(call.begin() + 3, "ANN");
        const auto r = runCli(call);
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        const double alpha = reportValue(r.out, "alpha"), sigma = reportValue(r.out, "sigma");
        const auto rows = table(r.out);
        ASSERT_EQ(rows.size(), 6u) << r.out;
        for (std::size_t h = 1; h <= 6; ++h) {
            const std::vector<double>& row = rows[h - 1];
            ASSERT_EQ(row.size(), 5u);
            const double se = sigma * std::sqrt(1 + (h - 1) * alpha * alpha);
            EXPECT_NEAR(row[2] - row[0], 0.6744897502 * se, 1e-6 * se) << method << h;
            EXPECT_NEAR(row[0] - row[1], 0.6744897502 * se, 1e-6 * se) << method << h;
            EXPECT_NEAR(row[4] - row[0], 2.5758293035 * se, 1e-6 * se) << method << h;
            EXPECT_NEAR(row[0] - row[3], 2.5758293035 * se, 1e-6 * se) << method << h;
        }
    }

    // A multiplicative season, bounded by sample paths: 40 quarters with 15% noise.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.15);
    std::string text;
    for (int t = 0; t < 40; ++t)
        text += std::to_string(100 * std::pow(1.01, t) * std::vector<double>{0.7, 1.2, 1.4, 0.7}[t % 4] *
                               (1 + noise(random))) +
                "\n";
    writeFile("quarters.txt", text);
    const std::vector<std::string> call{"run", "quarters.txt", "--ets", "MNM", "--season", "4", "--report",
                                        "--forecast", "end,2", "--intervals"};
    auto withLevels = [&](const char* levels) {
        std::vector<std::string> c = call;
        if (levels) c.insert(c.end(), {"--level", levels});
        const auto r = runCli(c);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        return r.out;
    };
    const std::string plain = withLevels(nullptr), all = withLevels("80,95,50,99"), asked = withLevels("50,99");
    // A saved plan closing with the method forecasts the same bounds at every level (the window's path).
    ASSERT_EQ(runCli({"run", "quarters.txt", "--ets", "MNM", "--season", "4", "--save", "q"}).exitStatus, 0);
    const auto saved = runCli({"forecast", "q", "--from", "end", "--steps", "2", "--intervals", "--level", "80,95,50,99"});
    ASSERT_EQ(saved.exitStatus, 0) << saved.err;
    ASSERT_NE(plain.find("bounds: simulated"), std::string::npos) << plain;
    const auto p = table(plain), a = table(all), l = table(asked);
    ASSERT_EQ(a.size(), 2u);
    // (its values read back from the working series, so to their stored digits)
    const auto fromSaved = table(saved.out);
    ASSERT_EQ(fromSaved.size(), a.size());
    for (std::size_t h = 0; h < a.size(); ++h)
        for (std::size_t c = 0; c < a[h].size() && c < fromSaved[h].size(); ++c)
            EXPECT_NEAR(fromSaved[h][c], a[h][c], 1e-4 * a[h][0]) << h << ' ' << c;
    const double alpha = reportValue(plain, "alpha"), sigma = reportValue(plain, "sigma");
    for (std::size_t h = 0; h < 2; ++h) {
        // The 80% and 95% bounds are the default's, and one set of paths gives every level.
        ASSERT_EQ(a[h].size(), 9u);
        EXPECT_EQ(std::vector<double>(a[h].begin(), a[h].begin() + 5), p[h]);
        EXPECT_EQ(std::vector<double>(a[h].begin() + 5, a[h].end()), std::vector<double>(l[h].begin() + 1, l[h].end()));
        // Step 1 is value (1 + e), step 2 value (1 + alpha e1)(1 + e2): their quantiles, within
        // four standard errors of 5000 paths' sample quantiles.
        const double value = a[h][0];
        for (const auto& [column, probability, tolerance] :
             {std::tuple{5, 0.25, 0.08}, {6, 0.75, 0.08}, {7, 0.005, 0.3}, {8, 0.995, 0.3}}) {
            const double z = probability < 0.5 ? -(probability == 0.25 ? 0.6744897502 : 2.5758293035)
                                               : (probability == 0.75 ? 0.6744897502 : 2.5758293035);
            const double exact = h == 0 ? 1 + z * sigma : productQuantile(probability, alpha, sigma);
            EXPECT_NEAR(a[h][static_cast<std::size_t>(column)], value * exact, tolerance * sigma * value)
                << h << ' ' << probability;
        }
    }
}

// The batch forecasts each series as the run forecasts it alone.
TEST_F(CliMethodTest, BatchRowsAreTheRunsOfEachSeries) {
    std::ifstream in(test::dataFile("nile.txt"));
    std::string nile, table = "id,value\n";
    for (int i = 0; i < 70; ++i) {
        std::string v;
        in >> v;
        nile += v + "\n";
        table += "nile," + v + "\n";
    }
    std::string line;
    for (int t = 0; t < 25; ++t) {
        line += std::to_string(100 + 4 * t) + "\n";
        table += "line," + std::to_string(100 + 4 * t) + "\n";
    }
    writeFile("nile.txt", nile);
    writeFile("line.txt", line);
    writeFile("table.csv", table);
    const auto batch = runCli({"batch", "table.csv", "--ets", "auto", "--forecast", "end,3", "--output", "f.csv",
                               "--summary", "s.csv"});
    ASSERT_EQ(batch.exitStatus, 0) << batch.err;
    std::vector<double> rows;
    for (const std::string& row : lines(readFile("f.csv"))) {
        if (row.rfind("id,", 0) == 0) continue;
        rows.push_back(std::stod(row.substr(row.find(',', row.find(',', row.find(',') + 1) + 1) + 1)));
    }
    std::vector<double> alone;
    for (const char* file : {"nile.txt", "line.txt"}) {
        const auto r = runCli({"run", file, "--ets", "auto", "--forecast", "end,3"});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        for (double v : numbers(r.out))
            alone.push_back(v);
    }
    ASSERT_EQ(rows.size(), alone.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i], alone[i], 1e-9 * std::fabs(alone[i])) << i;
    EXPECT_NE(readFile("s.csv").find(",ETS("), std::string::npos) << readFile("s.csv");
}

TEST_F(CliMethodTest, DatedSeriesForecastCarriesItsDates) {
    std::string csv = "date,value\n";
    for (int m = 0; m < 24; ++m)
        csv += "20" + std::to_string(20 + m / 12) + "-" + (m % 12 < 9 ? "0" : "") + std::to_string(m % 12 + 1) + "," +
               std::to_string(100 + 3 * m) + "\n";
    writeFile("m.csv", csv);
    const auto r = runCli({"run", "m.csv", "--theta", "--forecast", "end,2", "--export", "e.csv"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].rfind("2022-01 ", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("2022-02 ", 0), 0u) << out[1];
    const std::vector<std::string> exported = lines(readFile("e.csv"));
    ASSERT_EQ(exported.size(), 3u);
    EXPECT_EQ(exported[0].rfind("date,position,value", 0), 0u);
    EXPECT_EQ(exported[1].rfind("2022-01,25,", 0), 0u) << exported[1];
}

TEST_F(CliMethodTest, RefusedWithTooFewValues) {
    const auto few = runCli({"run", test::dataFile("nile.txt"), "--theta", "--forecast", "3,2"});
    EXPECT_EQ(few.exitStatus, 1);
    EXPECT_NE(few.err.find("too few"), std::string::npos) << few.err;
    // A file without dates gives "--season auto" no period, in memory and as a plan.
    for (const char* save : {"", "--save"}) {
        std::vector<std::string> args{"run", test::dataFile("nile.txt"), "--ets", "auto", "--season", "auto",
                                      "--forecast", "end,2"};
        if (*save) args.insert(args.end(), {save, "nosea"});
        const auto r = runCli(args);
        EXPECT_EQ(r.exitStatus, 1) << save;
        EXPECT_NE(r.err.find("give no seasonal period"), std::string::npos) << r.err;
    }
}

std::vector<double> fileNumbers(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    for (double v; in >> v;)
        out.push_back(v);
    return out;
}

// After a trend step the closing method forecasts what the step left, and the trend
// A e^(w t) of "par-exp.tmp" is added back: the plan's forecast is the method's forecast
// of "data0.tmp" plus the trend at positions N + 1, N + 2, ...
TEST_F(CliMethodTest, ClosingStepAfterATrendForecastsTheRemainderAndAddsTheTrendBack) {
    const std::string nile = test::dataFile("nile.txt");
    const auto plan = runCli({"run", nile, "--exclude", "5", "--trend", "1-100/100", "--theta", "--forecast", "end,3"});
    ASSERT_EQ(plan.exitStatus, 0) << plan.err;
    const std::vector<double> pair = fileNumbers(readFile("par-exp.tmp"));
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(readFile("closing.tmp"), "theta - 1\n");
    EXPECT_EQ(readFile("analysis.tmp"), "1\n") << "the closing step is no code of the plan's file";
    writeFile("rest.txt", readFile("data0.tmp"));
    const auto rest = runCli({"run", "rest.txt", "--theta", "--forecast", "end,3"});
    ASSERT_EQ(rest.exitStatus, 0) << rest.err;
    const std::vector<double> f = numbers(plan.out), r = numbers(rest.out);
    ASSERT_EQ(f.size(), 3u);
    ASSERT_EQ(r.size(), 3u);
    for (int l = 1; l <= 3; ++l) {
        const double expected = r[l - 1] + pair[1] * std::exp(pair[0] * (100 + l));
        EXPECT_NEAR(f[l - 1], expected, 1e-5 * std::fabs(expected)) << l;
    }
}

// A saved plan with a closing step forecasts as the run did, from the end and from inside
// the series; ".ana" holds the trend code alone, so a copy that knows only the eight
// members (no ".cls", no ".chk") opens the trend part.
TEST_F(CliMethodTest, SavedClosingStepReopensAndItsTrendPartStandsAlone) {
    const std::string nile = test::dataFile("nile.txt");
    const auto run = runCli({"run", nile, "--trend", "1-100/100", "--ets", "AAdN", "--forecast", "end,4",
                             "--intervals", "--save", "damped"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile("damped.ana"), "1\r\n");
    EXPECT_EQ(readFile("damped.cls"), "ets AAdN 1\r\n");
    const auto again = runCli({"forecast", "damped", "--from", "end", "--steps", "4", "--intervals"});
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(again.out, run.out);
    EXPECT_EQ(lines(again.out).at(0).find(' ') != std::string::npos, true) << "bounds beside each value";

    const auto inside = runCli({"forecast", "damped", "--from", "61", "--steps", "2"});
    ASSERT_EQ(inside.exitStatus, 0) << inside.err;
    EXPECT_EQ(numbers(inside.out).size(), 2u);
    const std::vector<double> fromEnd = numbers(run.out);
    EXPECT_NE(numbers(inside.out), std::vector<double>(fromEnd.begin(), fromEnd.begin() + 2));

    std::remove("damped.cls");
    std::remove("damped.chk");
    const auto trendOnly = runCli({"forecast", "damped", "--from", "end", "--steps", "4"});
    ASSERT_EQ(trendOnly.exitStatus, 0) << trendOnly.err;
    const std::vector<double> pair = fileNumbers(readFile("par-exp.tmp"));
    ASSERT_EQ(pair.size(), 2u);
    const std::vector<double> t = numbers(trendOnly.out);
    ASSERT_EQ(t.size(), 4u);
    for (int l = 1; l <= 4; ++l)
        EXPECT_NEAR(t[l - 1], pair[1] * std::exp(pair[0] * (100 + l)), 1e-4) << l;
}

// Alone, the plan of one closing step gives the in-memory forecast up to the float the
// forecast list holds.
TEST_F(CliMethodTest, PlanOfTheClosingStepAloneMatchesTheSeriesForecast) {
    const std::string nile = test::dataFile("nile.txt");
    const auto memory = runCli({"run", nile, "--method", "combination", "--forecast", "end,3"});
    const auto saved = runCli({"run", nile, "--method", "combination", "--forecast", "end,3", "--save", "comb"});
    ASSERT_EQ(memory.exitStatus, 0) << memory.err;
    ASSERT_EQ(saved.exitStatus, 0) << saved.err;
    EXPECT_FALSE(exists("comb.ana"));
    const std::vector<double> m = numbers(memory.out), p = numbers(saved.out);
    ASSERT_EQ(m.size(), 3u);
    ASSERT_EQ(p.size(), 3u);
    for (std::size_t l = 0; l < 3; ++l)
        EXPECT_NEAR(p[l], m[l], 1e-6 * std::fabs(m[l])) << l;
    const auto opened = runCli({"forecast", "comb", "--from", "end", "--steps", "3"});
    ASSERT_EQ(opened.exitStatus, 0) << opened.err;
    EXPECT_EQ(opened.out, saved.out);
}

} // namespace
} // namespace veltrana

// --transform: the closing model fits the transformed series, and its forecast and
// bounds come back through the inverse.
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

namespace veltrana {
namespace {

using test::runCli;

// The last n lines of a text (the forecast after the report or the chosen orders).
std::string lastLines(const std::string& text, int n) {
    std::size_t at = text.size();
    for (int i = 0; i <= n && at != std::string::npos && at > 0; ++i)
        at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::vector<double> v;
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

class CliTransformTest : public test::TempDirTest {
  protected:
    // Nile's values and the same through f, one a line, 9 digits.
    std::vector<double> nile() { return numbers(readFile(test::dataFile("nile.txt"))); }
    void writeSeries(const std::string& name, const std::vector<double>& y, const std::function<double(double)>& f) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.precision(9);
        for (double v : y)
            out << f(v) << '\n';
        writeFile(name, out.str());
    }
};

// The forecast of a transformed run is the inverse of the same model's forecast of the
// transformed values, bound by bound: log (exp back), lambda 0.5 ((z / 2 + 1)^2 back),
// lambda -1 (1 / (1 - z) back). Each for the ARIMA step and a closing method. Nile / 100:
// the model's values are floats, and at lambda -1 the inverse magnifies their rounding
// by the value itself.
TEST_F(CliTransformTest, ForecastIsTheInverseOfTheTransformedSeriesForecast) {
    struct Case {
        std::string transform;
        std::function<double(double)> forward, back;
    };
    const Case cases[] = {
        {"log", [](double y) { return std::log(y); }, [](double z) { return std::exp(z); }},
        {"boxcox,0.5", [](double y) { return 2 * (std::sqrt(y) - 1); },
         [](double z) { return (z / 2 + 1) * (z / 2 + 1); }},
        {"boxcox,-1", [](double y) { return 1 - 1 / y; }, [](double z) { return 1 / (1 - z); }},
    };
    const std::vector<std::vector<std::string>> models{
        {"--arima", "1,0,1", "--precise", "--all-values"}, {"--theta"}};
    std::vector<double> y = nile();
    for (double& v : y)
        v /= 100;
    writeSeries("y.txt", y, [](double v) { return v; });
    for (const Case& c : cases)
        for (const std::vector<std::string>& model : models) {
            SCOPED_TRACE(c.transform + " " + model.front());
            writeSeries("z.txt", y, c.forward);
            std::vector<std::string> plain{"run", "z.txt", "--forecast", "end,5", "--intervals"};
            plain.insert(plain.end(), model.begin(), model.end());
            std::vector<std::string> transformed = plain;
            transformed[1] = "y.txt";
            transformed.insert(transformed.end(), {"--transform", c.transform});
            const auto z = runCli(plain), y = runCli(transformed);
            ASSERT_EQ(z.exitStatus, 0) << z.err;
            ASSERT_EQ(y.exitStatus, 0) << y.err;
            const std::vector<double> fz = numbers(z.out), fy = numbers(y.out);
            ASSERT_EQ(fz.size(), 25u);
            ASSERT_EQ(fy.size(), 25u);
            for (std::size_t i = 0; i < fz.size(); ++i)
                EXPECT_NEAR(fy[i], c.back(fz[i]), 2e-5 * fy[i]) << i;
            // The bounds are the inverse of symmetric ones: the upper lies further off.
            EXPECT_GT(fy[4] - fy[0], fy[0] - fy[3]);
        }
}

// --bias-adjust: the mean of the log-normal forecast to second order,
// exp(z) (1 + se^2 / 2), se the model's standard error (its 95% band over 2 x 1.96); the
// bounds stay the exponentials of the model's.
TEST_F(CliTransformTest, BiasAdjustmentGivesTheMeanAndKeepsTheBounds) {
    std::vector<double> y = nile();
    for (double& v : y)
        v /= 100;
    writeSeries("y.txt", y, [](double v) { return v; });
    writeSeries("z.txt", y, [](double v) { return std::log(v); });
    for (const std::vector<std::string>& model :
         std::vector<std::vector<std::string>>{{"--arima", "1,0,1", "--precise", "--all-values"}, {"--theta"}}) {
        std::vector<std::string> plain{"run", "z.txt", "--forecast", "end,3", "--intervals"};
        plain.insert(plain.end(), model.begin(), model.end());
        std::vector<std::string> adjusted = plain;
        adjusted[1] = "y.txt";
        adjusted.insert(adjusted.end(), {"--transform", "log", "--bias-adjust"});
        const auto z = runCli(plain), m = runCli(adjusted);
        ASSERT_EQ(z.exitStatus, 0) << z.err;
        ASSERT_EQ(m.exitStatus, 0) << m.err;
        const std::vector<double> fz = numbers(z.out), fm = numbers(m.out);
        ASSERT_EQ(fz.size(), 15u);
        ASSERT_EQ(fm.size(), 15u);
        for (std::size_t l = 0; l < 3; ++l) {
            const double* row = &fz[5 * l];
            const double se = (row[4] - row[3]) / (2 * 1.959963984540054);
            EXPECT_NEAR(fm[5 * l], std::exp(row[0]) * (1 + se * se / 2), 2e-5 * fm[5 * l]) << model.front() << l;
            EXPECT_GT(fm[5 * l], std::exp(row[0]));
            for (int k = 1; k < 5; ++k)
                EXPECT_NEAR(fm[5 * l + k], std::exp(row[k]), 2e-5 * fm[5 * l]) << model.front() << l << k;
        }
    }
}

// lambda 1 is a shift by one: the same forecast as without a transform (up to the float
// the shifted values are held in).
TEST_F(CliTransformTest, LambdaOneIsTheUntransformedForecast) {
    const std::string nile = test::dataFile("nile.txt");
    const auto plain = runCli({"run", nile, "--arima", "auto", "--forecast", "end,4", "--intervals"});
    const auto shifted =
        runCli({"run", nile, "--arima", "auto", "--forecast", "end,4", "--intervals", "--transform", "boxcox,1"});
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;
    ASSERT_EQ(shifted.exitStatus, 0) << shifted.err;
    const std::vector<double> a = numbers(plain.out), b = numbers(shifted.out);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(b[i], a[i], 1e-4 * a[i]) << i;
}

// A saved analysis keeps the transform (".trf" with the lambda chosen), reopens to the
// same forecast and reports its lambda; a copy that knows only the eight members (no
// ".trf", no ".chk") still opens it.
TEST_F(CliTransformTest, SavedTransformReopensAndTheEightMembersStillOpen) {
    const std::string nile = test::dataFile("nile.txt");
    const auto run = runCli({"run", nile, "--arima", "auto", "--transform", "auto", "--forecast", "end,4",
                             "--intervals", "--save", "nt"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string member = readFile("nt.trf");
    ASSERT_EQ(member.rfind("auto ", 0), 0u) << member;
    const auto again = runCli({"forecast", "nt", "--from", "end", "--steps", "4", "--intervals", "--report"});
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_NE(again.out.find("transform: auto\n"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("lambda: " + member.substr(5, member.find('\r') - 5)), std::string::npos) << again.out;
    EXPECT_EQ(lastLines(again.out, 4), lastLines(run.out, 4));

    std::remove("nt.trf");
    std::remove("nt.chk");
    const auto eight = runCli({"forecast", "nt", "--from", "end", "--steps", "4"});
    ASSERT_EQ(eight.exitStatus, 0) << eight.err;
    EXPECT_EQ(numbers(eight.out).size(), 4u);
    EXPECT_FALSE(std::filesystem::exists("transform.tmp"));
}

// The batch forecasts each series as run does with the same transform (and bias adjustment).
TEST_F(CliTransformTest, BatchMatchesTheRun) {
    std::string table = "id,value\n";
    for (double v : nile())
        table += "nile," + std::to_string(v) + "\n";
    writeFile("t.csv", table);
    writeSeries("y.txt", nile(), [](double v) { return v; });
    for (const std::vector<std::string>& model :
         std::vector<std::vector<std::string>>{{"--arima", "auto"},
                                               {"--ets", "auto"},
                                               {"--arima", "auto", "--bias-adjust"},
                                               {"--ets", "auto", "--bias-adjust"}}) {
        std::vector<std::string> batch{"batch", "t.csv", "--forecast", "end,3", "--intervals", "--transform", "auto"};
        batch.insert(batch.end(), model.begin(), model.end());
        std::vector<std::string> run = batch;
        run[0] = "run";
        run[1] = "y.txt";
        const auto b = runCli(batch), r = runCli(run);
        ASSERT_EQ(b.exitStatus, 0) << b.err;
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        std::istringstream rows(b.out);
        std::string row;
        std::getline(rows, row); // the header
        std::vector<double> cells;
        while (std::getline(rows, row)) {
            std::istringstream cellsOf(row.substr(row.find(',') + 1));
            std::string cell;
            int column = 0;
            while (std::getline(cellsOf, cell, ','))
                if (column++ >= 2) cells.push_back(std::stod(cell));
        }
        const std::vector<double> last = numbers(lastLines(r.out, 3));
        ASSERT_EQ(cells.size(), 15u) << b.out;
        ASSERT_EQ(last.size(), 15u) << r.out;
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_NEAR(cells[i], last[i], 1e-9 * std::fabs(last[i])) << model.front() << ' ' << i;
    }
}

// Values the transform cannot take are refused before any fit, naming the first; so are
// trend steps before a transform and a lambda outside [-1, 2].
TEST_F(CliTransformTest, RefusesWhatTheTransformCannotTake) {
    writeFile("z.txt", "5\n3\n0\n4\n6\n2\n7\n8\n");
    writeFile("n.txt", "5\n3\n4\n-2\n6\n2\n7\n8\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"run", "z.txt", "--arima", "auto", "--transform", "log"}, 1,
         "The transform log needs positive values: value 0 at position 3 is not positive\n"},
        {{"run", "n.txt", "--theta", "--transform", "boxcox,-0.5", "--forecast", "end,2"}, 1,
         "The transform boxcox,-0.5 needs positive values: value -2 at position 4 is not positive\n"},
        {{"--lang", "ru", "run", "n.txt", "--arima", "auto", "--transform", "auto"}, 1,
         "Преобразованию auto нужны положительные значения: значение -2 в позиции 4 не положительно\n"},
        {{"run", "n.txt", "--trend", "1-8/8", "--arima", "auto", "--transform", "log"}, 1,
         "The transform of the series cannot follow trend steps: remove them or the transform\n"},
    };
    for (const Case& c : cases) {
        const auto r = runCli(c.args);
        EXPECT_EQ(r.exitStatus, c.status) << r.err;
        EXPECT_EQ(r.err, c.message);
        EXPECT_FALSE(std::filesystem::exists("par.tmp") && !readFile("par.tmp").empty());
    }
    // lambda above 0 takes values of either sign.
    const auto signedPower = runCli({"run", "n.txt", "--theta", "--transform", "boxcox,0.5", "--forecast", "end,2"});
    EXPECT_EQ(signedPower.exitStatus, 0) << signedPower.err;
    for (const std::string bad : {"boxcox,2.5", "boxcox,-1.01", "boxcox,", "sqrt", "boxcox,x"})
        EXPECT_EQ(runCli({"run", "z.txt", "--arima", "auto", "--transform", bad}).exitStatus, 2) << bad;
}

} // namespace
} // namespace veltrana

#include "numerics/ArimaFit.h"
#include "common/NumericFault.h"
#include "workfiles/ArimaRecord.h"
#include "session/FaultTexts.h"
#include "numerics/PlainRefinement.h"
#include "support/SimulatedSeries.h"
#include "support/TempDir.h"
#include "support/ThreadCount.h"
#include "session/ArimaFitStep.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace veltrana {
namespace {

using test::simulateArma;

// ---- Fixtures ----

std::string floatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

class ArimaFitTest : public test::TempDirTest {
  protected:
    // Writes data0.tmp: the values times `unit` (the fit divides by s = 1e6 by default).
    static void writeData(const std::vector<double>& values, double unit = 1e6) {
        std::string text;
        for (double v : values)
            text += floatText(static_cast<float>(v * unit)) + "\n";
        writeFile("data0.tmp", text);
    }
    static void writeRecord(const ArimaSettings& settings) {
        writeFile("arma.tmp", "");
        EXPECT_TRUE(appendArimaRecord(settings));
    }
    static ArimaSettings orders(int N, int d, int p, int q) { return dialogSettings(N, d, p, q); }
    static std::vector<double> parLines() {
        std::vector<double> out;
        std::istringstream in(readFile("par.tmp"));
        std::string line;
        while (std::getline(in, line))
            out.push_back(std::stod(line));
        return out;
    }
    ArimaFitOutcome fit(const ArimaProgress& progress = {}) { return fitArima({}, progress); }
};

double meanOf(const std::vector<double>& v, size_t from) {
    return std::accumulate(v.begin() + static_cast<long>(from), v.end(), 0.0) /
           static_cast<double>(v.size() - from);
}

void expectFault(const std::function<void()>& run, FaultKind kind, const std::string& named) {
    try {
        run();
        ADD_FAILURE() << "no fault, expected " << named;
    } catch (const NumericFault& e) {
        EXPECT_EQ(e.kind(), kind) << e.what();
        EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
    }
}

// ---- Preparation ----

TEST(ArimaPreparation, MeanAndDifferences) {
    // d = 0: the values scaled, the plain mean.
    ArimaSettings s0 = dialogSettings(4, 0, 0, 0);
    s0.scaleDivisor = 2;
    const std::vector<float> v0{2, 4, 6, 8};
    const ArimaSeries a = prepareArimaSeries(s0, v0);
    EXPECT_EQ(a.n, 4);
    EXPECT_EQ(std::vector<float>(a.w.begin() + 1, a.w.end()), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(a.mean, 2.5f);

    // d = 1 on 120 squares: 119 differences 2j + 1, mean 14399 / 119 = 121.
    ArimaSettings s1 = dialogSettings(120, 1, 0, 0);
    s1.scaleDivisor = 1;
    std::vector<float> squares;
    for (int i = 1; i <= 120; ++i)
        squares.push_back(static_cast<float>(i * i));
    const ArimaSeries b = prepareArimaSeries(s1, squares);
    EXPECT_EQ(b.n, 119);
    for (int j = 1; j <= 119; ++j)
        EXPECT_EQ(b.w[j], static_cast<float>(2 * j + 1)) << j;
    EXPECT_EQ(b.mean, 121.0f);

    // d = 2 on 120 cubes: 118 second differences 6j + 6.
    s1.d = 2;
    std::vector<float> cubes;
    for (int i = 1; i <= 120; ++i)
        cubes.push_back(static_cast<float>(i * i * i));
    const ArimaSeries c = prepareArimaSeries(s1, cubes);
    EXPECT_EQ(c.n, 118);
    for (int j = 1; j <= 118; ++j)
        EXPECT_EQ(c.w[j], static_cast<float>(6 * j + 6)) << j;
}

TEST(ArimaPreparation, AutocovarianceDivisorIsNMinusK) {
    // +1, -1, ...: mean 0 and gamma_k = (-1)^k exactly with divisor n - k (with n it
    // would be (n - k) / n).
    ArimaSettings s = dialogSettings(16, 0, 2, 1);
    s.scaleDivisor = 1;
    std::vector<float> v;
    for (int i = 0; i < 16; ++i)
        v.push_back(i % 2 == 0 ? 1.0f : -1.0f);
    const ArimaSeries a = prepareArimaSeries(s, v);
    EXPECT_EQ(a.mean, 0.0f);
    EXPECT_EQ(a.gamma, (std::vector<float>{1, -1, 1, -1}));
}

// ---- Initial estimates ----

TEST(ArimaInitialEstimates, YuleWalkerClosedForms) {
    struct Case {
        std::vector<float> gamma;
        int p, q;
        std::vector<float> phi; // phi[1..p]
    };
    const Case cases[] = {
        {{4, 2}, 1, 0, {0.5f}},                        // gamma_1 / gamma_0
        {{4, 2, 1}, 1, 1, {0.5f}},                     // extended: gamma_2 / gamma_1
        {{1, 0.5f, 0.25f}, 2, 0, {0.5f, 0}},           // AR(1) autocovariances: phi_2 = 0
        {{1, 0.5f, 0.5f}, 2, 0, {1.0f / 3, 1.0f / 3}}, // Cramer: (0.25, 0.25) / 0.75
    };
    for (const Case& c : cases) {
        const std::vector<float> phi = yuleWalker(c.gamma, c.p, c.q);
        ASSERT_EQ(phi.size(), static_cast<size_t>(c.p + 1));
        EXPECT_EQ(phi[0], -1.0f);
        for (int i = 1; i <= c.p; ++i)
            EXPECT_NEAR(phi[i], c.phi[i - 1], 1e-7) << c.p << c.q;
    }
}

TEST(ArimaInitialEstimates, WithoutAutoregressionFilteredEqualsPlain) {
    const std::vector<float> gamma{3.5f, -1.25f, 0.75f, 0.1f};
    EXPECT_EQ(filteredAutocovariances(gamma, {-1.0f}, 3), gamma);
}

// Autocovariances of an MA process w = a - theta_1 a_1 - theta_2 a_2 with unit
// variance: Newton-Raphson returns its invertible theta.
TEST(ArimaInitialEstimates, NewtonRaphsonFindsTheInvertibleModel) {
    struct Case {
        std::vector<float> cPrime;
        std::vector<float> theta;
    };
    const Case cases[] = {
        {{1.25f, -0.5f}, {0.5f}},              // 1 + 0.25, -0.5
        {{1.2f, -0.32f, -0.2f}, {0.4f, 0.2f}}, // 1 + 0.16 + 0.04, -0.4 + 0.08, -0.2
        {{1.0f}, {}},                          // q = 0: tau_0^2 = c'_0
    };
    for (const Case& c : cases) {
        const NewtonMaStart nr = newtonMaStart(c.cPrime, 1e-6f);
        ASSERT_TRUE(nr.converged);
        EXPECT_NEAR(nr.tau[0], 1.0f, 1e-5);
        for (size_t j = 1; j <= c.theta.size(); ++j)
            EXPECT_NEAR(-nr.tau[j] / nr.tau[0], c.theta[j - 1], 1e-5) << j;
    }
    // No MA(1) has a lag-1 correlation above 1/2: the limit ends the iteration.
    const NewtonMaStart none = newtonMaStart({1.0f, 0.9f}, 1e-4f);
    EXPECT_FALSE(none.converged);
    EXPECT_EQ(none.iterations, kMaxNewtonIterations);
}

TEST(ArimaInitialEstimates, LinearIterationForOneMovingAverageTerm) {
    // theta = -c'_1 / sigma^2 with sigma^2 = c'_0 / (1 + theta^2): 0.5 for (1.25, -0.5).
    EXPECT_NEAR(linearMaStart({1.25f, -0.5f})[1], 0.5f, 1e-6);
    EXPECT_NEAR(linearMaStart({1.25f, 0.5f})[1], -0.5f, 1e-6);
}

// The stop test is absolute: with values in the stored unit of about 1 and s = 1e6,
// every |c'_j| is far below 0.0001, so one iteration from the diagonal start is taken
// and theta_j = -c'_j / c'_0.
TEST_F(ArimaFitTest, TinyValuesStopNewtonRaphsonAfterOneIteration) {
    const std::vector<double> v = simulateArma({}, {0.5, -0.3}, 0, 200, 11);
    std::vector<float> stored;
    for (double x : v)
        stored.push_back(static_cast<float>(x));
    const ArimaSettings s = orders(200, 0, 0, 2);
    const ArimaSeries series = prepareArimaSeries(s, stored);
    const ArimaStart start = initialArimaEstimates(s, series);
    EXPECT_EQ(start.newtonIterations, 1);
    EXPECT_FALSE(start.newtonFellBack);
    ASSERT_LT(std::fabs(start.cPrime[0]), 1e-4);
    for (int j = 1; j <= 2; ++j)
        EXPECT_NEAR(start.theta[j], -start.cPrime[j] / start.cPrime[0], 1e-5 * std::fabs(start.theta[j]))
            << j;

    writeRecord(s);
    writeData(v, 1.0);
    EXPECT_EQ(fit().newtonIterations, 1);
}

// A tolerance no iteration can meet: Newton-Raphson stops at its limit and the fit
// goes on from the linear start; the refinement then stops at its own limit.
TEST_F(ArimaFitTest, NewtonRaphsonFallsBackToTheLinearStart) {
    ArimaSettings s = orders(300, 0, 0, 1);
    s.tolerance = -1;
    writeRecord(s);
    writeData(simulateArma({}, {0.4}, 0, 300, 5));
    const ArimaFitOutcome o = fit();
    EXPECT_TRUE(o.newtonFellBack);
    EXPECT_EQ(o.newtonIterations, kMaxNewtonIterations);
    EXPECT_EQ(o.status, ArimaFitStatus::NotConverged);
    EXPECT_EQ(parLines().size(), 2u);
}

// No MA(1) matches a lag-1 correlation above 1/2: neither start finds one, and the
// diverging linear iteration ends the fit with a fault that says so.
TEST_F(ArimaFitTest, NoMatchingMovingAverageModelIsAFault) {
    writeRecord(orders(300, 0, 0, 1));
    writeData(simulateArma({0.9}, {}, 0, 300, 5));
    expectFault([&] { fit(); }, FaultKind::Overflow, "no moving-average model matches");
    EXPECT_EQ(readFile("par.tmp"), "");
}

// ---- Whole fits on series with known parameters ----

struct KnownModel {
    std::vector<double> phi, theta;
    double mean;
    std::vector<double> tolerance; // 3.5 asymptotic standard errors for n - K + 1 = 934
    int maStart;
};

class ArimaKnownModelTest : public ArimaFitTest, public ::testing::WithParamInterface<KnownModel> {};

TEST_P(ArimaKnownModelTest, RecoversTheParameters) {
    const KnownModel& m = GetParam();
    const int p = static_cast<int>(m.phi.size()), q = static_cast<int>(m.theta.size());
    const std::vector<double> v = simulateArma(m.phi, m.theta, m.mean, 999, 20261219);
    ArimaSettings s = orders(999, 0, p, q);
    s.maStartMethod = m.maStart;
    writeRecord(s);
    writeData(v);
    const ArimaFitOutcome o = fit();
    ASSERT_EQ(o.status, ArimaFitStatus::Done);
    EXPECT_FALSE(o.newtonFellBack);
    const std::vector<double> par = parLines();
    ASSERT_EQ(par.size(), static_cast<size_t>(p + q + 1));
    double sumPhi = 0;
    for (int i = 0; i < p; ++i) {
        EXPECT_NEAR(par[i], m.phi[i], m.tolerance[i]) << "phi_" << i + 1;
        sumPhi += par[i];
    }
    for (int j = 0; j < q; ++j)
        EXPECT_NEAR(par[p + 1 + j], m.theta[j], m.tolerance[p + j]) << "theta_" << j + 1;
    // The constant belongs to the refined coefficients: the level it implies is the
    // mean of the residual span (which is a standard error of about 0.06 to 0.2 off the
    // model's mean).
    const double level = par[p] / (1 - sumPhi);
    EXPECT_NEAR(level, meanOf(v, 65), 0.05) << "c0 = " << par[p];
    EXPECT_NEAR(level, m.mean, 0.6);
}

INSTANTIATE_TEST_SUITE_P(
    Simulated, ArimaKnownModelTest,
    ::testing::Values(
        // var(phi) = (1 - phi theta)^2 (1 - phi^2) / ((phi - theta)^2 n), likewise theta.
        KnownModel{{0.6}, {0.3}, 5.0, {0.25, 0.30}, 2}, KnownModel{{0.5}, {-0.4}, -2.0, {0.14, 0.14}, 2},
        // AR(2): var(phi_i) = (1 - phi_2^2) / n.
        KnownModel{{0.5, 0.3}, {}, 3.0, {0.11, 0.11}, 2},
        // The linear start, also with the refined constant.
        KnownModel{{0.6}, {0.3}, 5.0, {0.25, 0.30}, 1}));

// p = q = 0: the refinement moves mu to the mean of the residual span w_K..w_n, and
// that is what "par.tmp" holds; the mean of all values would be 2.45.
TEST_F(ArimaFitTest, MeanAloneIsRefinedOverTheResidualSpan) {
    std::vector<double> v(100, 0.0);
    for (int i = 65; i < 100; ++i)
        v[static_cast<size_t>(i)] = 7.0;
    writeRecord(orders(100, 0, 0, 0));
    writeData(v);
    const ArimaFitOutcome o = fit();
    ASSERT_EQ(o.status, ArimaFitStatus::Done);
    const std::vector<double> par = parLines();
    ASSERT_EQ(par.size(), 1u);
    EXPECT_NEAR(par[0], 7.0, 1e-4);
}

TEST_F(ArimaFitTest, ParameterFileHoldsPPlusQPlusOneLines) {
    const std::vector<double> v = simulateArma({0.4}, {0.2}, 1.0, 400, 3);
    writeData(v);
    for (auto [p, q] : {std::pair{0, 0}, {3, 0}, {0, 3}, {2, 2}}) {
        writeRecord(orders(400, 1, p, q));
        const ArimaFitOutcome o = fit();
        EXPECT_NE(o.status, ArimaFitStatus::Refused);
        EXPECT_EQ(parLines().size(), static_cast<size_t>(p + q + 1)) << p << " " << q;
    }
}

// Only the first N values of data0.tmp take part.
TEST_F(ArimaFitTest, ValuesAfterTheAnalysisCountDoNotTakePart) {
    std::vector<double> v = simulateArma({0.5}, {}, 0, 150, 8);
    writeRecord(orders(100, 0, 1, 0));
    writeData(v);
    fit();
    const std::string first = readFile("par.tmp");
    for (size_t i = 100; i < v.size(); ++i)
        v[i] = 1000.0;
    writeData(v);
    fit();
    EXPECT_EQ(readFile("par.tmp"), first);
}

// ---- Stops ----

TEST_F(ArimaFitTest, ZeroToleranceEndsWithoutConvergingAndWritesWhatItHas) {
    writeData(simulateArma({0.6}, {0.3}, 0, 200, 4));
    ArimaSettings s = orders(200, 0, 1, 1);
    s.tolerance = 0;
    writeRecord(s);
    const ArimaFitOutcome o = fit();
    EXPECT_EQ(o.status, ArimaFitStatus::NotConverged);
    EXPECT_NE(o.stop, ArimaStop::Converged);
    EXPECT_LE(o.passes, kMaxRefinementPasses);
    EXPECT_EQ(parLines().size(), 3u);
}

TEST_F(ArimaFitTest, CancelStopsBetweenPassesAndLeavesNoParameters) {
    writeData(simulateArma({0.6}, {0.3}, 0, 200, 4));
    writeRecord(orders(200, 0, 1, 1));
    std::vector<int> seen;
    const ArimaFitOutcome o = fit({[&](int pass) {
        seen.push_back(pass);
        return pass < 2;
    }});
    EXPECT_EQ(o.status, ArimaFitStatus::Cancelled);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(readFile("par.tmp"), "");

    const ArimaFitOutcome nr = fit({{}, [](int) { return false; }});
    EXPECT_EQ(nr.status, ArimaFitStatus::Cancelled);
    EXPECT_EQ(readFile("par.tmp"), "");
}

// ---- Refusals: before any arithmetic, "par.tmp" emptied ----

struct RefusalCase {
    const char* name;
    const char* arma; // nullptr: no file
    int dataValues;   // -1: no data0.tmp
    ArimaRefusal refusal;
    int needed;
};

std::string record(int N, int d, int p, int q, int K = 66, const char* s = "1e+06") {
    return std::to_string(N) + "\n" + std::to_string(d) + "\n0\n" + std::to_string(p) + "\n" +
           std::to_string(q) + "\n0.5\n2.3\n0.0001\n2\n" + s + "\n" + std::to_string(K) + "\n";
}

class ArimaRefusalTest : public ArimaFitTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ArimaRefusalTest, Refuses) {
    const RefusalCase& c = GetParam();
    if (c.arma) writeFile("arma.tmp", c.arma);
    if (c.dataValues >= 0) writeData(simulateArma({}, {}, 0, c.dataValues, 1));
    writeFile("par.tmp", "0.5\n1\n");
    const ArimaFitOutcome o = fit();
    EXPECT_EQ(o.status, ArimaFitStatus::Refused);
    EXPECT_EQ(o.refusal, c.refusal);
    EXPECT_EQ(o.neededValues, c.needed);
    EXPECT_EQ(readFile("par.tmp"), "");
}

const std::string kShort = "120\n1\n0\n7\n1\n0.5\n2.3\n0.0001\n2\n1e+06\n";
const std::string kOrderQ21 = record(120, 0, 1, 21);
const std::string kNegativeD = record(120, -1, 1, 1);
const std::string kKAtP = record(120, 0, 7, 1, 7);
const std::string kZeroScale = record(120, 0, 1, 1, 66, "0");
const std::string kDialog = record(120, 1, 7, 1);
const std::string kShortSeries = record(70, 5, 1, 1);
const std::string kZeroCount = record(0, 1, 7, 1);
const std::string kLongLag = record(5, 0, 1, 4, 2);
// The dialog's (1,7,1) from position 66 keeps 9 parameters: 27 residuals, so 65 + 1 + 27.
const std::string kOneResidual = record(67, 1, 7, 1);
const std::string kFiveResiduals = record(71, 1, 7, 1);
const std::string kOneShort = record(92, 1, 7, 1);

INSTANTIATE_TEST_SUITE_P(
    Cases, ArimaRefusalTest,
    ::testing::Values(RefusalCase{"NoArimaFile", nullptr, 120, ArimaRefusal::NoArimaFile, 0},
                      RefusalCase{"EmptyArimaFile", "", 120, ArimaRefusal::NoArimaRecord, 0},
                      RefusalCase{"TenValues", kShort.c_str(), 120, ArimaRefusal::NoArimaRecord, 0},
                      RefusalCase{"QAbove20", kOrderQ21.c_str(), 120, ArimaRefusal::OrderOutOfRange, 0},
                      RefusalCase{"NegativeD", kNegativeD.c_str(), 120, ArimaRefusal::OrderOutOfRange, 0},
                      RefusalCase{"KNotAboveP", kKAtP.c_str(), 120, ArimaRefusal::FirstResidualTooLow, 0},
                      RefusalCase{"ZeroScale", kZeroScale.c_str(), 120, ArimaRefusal::ZeroScaleDivisor, 0},
                      RefusalCase{"NoData", kDialog.c_str(), -1, ArimaRefusal::NoDataFile, 0},
                      RefusalCase{"FewerThanN", kDialog.c_str(), 119, ArimaRefusal::TooFewValues, 120},
                      // 70 - 5 = 65 < 66: needs 66 + 5 values.
                      RefusalCase{"NoResidualPosition", kShortSeries.c_str(), 70,
                                  ArimaRefusal::NoResidualPosition, 71},
                      RefusalCase{"ZeroCount", kZeroCount.c_str(), 10, ArimaRefusal::NoResidualPosition, 67},
                      // lags up to p + q = 5 need n >= 6.
                      RefusalCase{"LagNotBelowN", kLongLag.c_str(), 5, ArimaRefusal::LagTooLong, 6},
                      // Fewer than three residuals per parameter: no fit on one or five.
                      RefusalCase{"OneResidual", kOneResidual.c_str(), 67, ArimaRefusal::TooFewResiduals, 93},
                      RefusalCase{"FiveResiduals", kFiveResiduals.c_str(), 71, ArimaRefusal::TooFewResiduals, 93},
                      RefusalCase{"OneResidualShort", kOneShort.c_str(), 92, ArimaRefusal::TooFewResiduals, 93}),
    [](const auto& info) { return std::string(info.param.name); });

// The constant by hand, against the least-squares closed forms on the differences w:
// a drift alone is their mean; AR(1) without a constant is sum w_t w_(t-1) / sum w_(t-1)^2;
// no constant leaves c0 at 0 and refines no mean.
TEST(ArimaConstant, DriftAndNoConstantMatchTheirClosedForms) {
    std::vector<double> y = simulateArma({}, {}, 0, 80, 11);
    for (size_t t = 1; t < y.size(); ++t)
        y[t] = y[t - 1] + y[t] + 0.8; // a random walk with drift
    std::vector<float> values;
    for (double v : y)
        values.push_back(static_cast<float>(v * 1e6));
    std::vector<double> w;
    for (size_t t = 1; t < values.size(); ++t)
        w.push_back(static_cast<double>(values[t]) / 1e6 - static_cast<double>(values[t - 1]) / 1e6);
    ArimaSettings drift = dialogSettings(80, 1, 0, 0);
    drift.firstResidual = 1;
    ArimaFitOptions yes;
    yes.constant = ConstantChoice::Yes;
    yes.precise = true; // the float refinement stops within its float tolerance
    const ArimaFitOutcome withDrift = fitArimaModel(drift, values, yes);
    ASSERT_EQ(withDrift.status, ArimaFitStatus::Done);
    EXPECT_NEAR(withDrift.c0, meanOf(w, 0), 1e-9);

    ArimaSettings ar1 = dialogSettings(80, 1, 1, 0);
    ar1.firstResidual = 2;
    ArimaFitOptions no;
    no.constant = ConstantChoice::No;
    const ArimaFitOutcome withoutConstant = fitArimaModel(ar1, values, no);
    ASSERT_EQ(withoutConstant.status, ArimaFitStatus::Done);
    double sxy = 0, sxx = 0;
    for (size_t t = 1; t < w.size(); ++t) {
        sxy += w[t] * w[t - 1];
        sxx += w[t - 1] * w[t - 1];
    }
    ASSERT_EQ(withoutConstant.phi.size(), 1u);
    EXPECT_NEAR(withoutConstant.phi[0], sxy / sxx, 1e-7);
    EXPECT_TRUE(withoutConstant.precise);
    EXPECT_EQ(withoutConstant.c0, 0.0);
    EXPECT_EQ(arimaParametersText(withoutConstant).substr(arimaParametersText(withoutConstant).find('\n') + 1),
              "0\n");

    // Nothing to refine: the naive model fits and leaves c0 at 0.
    ArimaSettings naive = dialogSettings(80, 1, 0, 0);
    naive.firstResidual = 1;
    const ArimaFitOutcome last = fitArimaModel(naive, values, no);
    ASSERT_EQ(last.status, ArimaFitStatus::Done);
    EXPECT_EQ(arimaParametersText(last), "0\n");
}

// ---- Faults: NumericFault naming the fault, "par.tmp" left empty ----

TEST_F(ArimaFitTest, ConstantDifferencedSeriesIsAFault) {
    std::vector<double> line;
    for (int i = 1; i <= 120; ++i)
        line.push_back(i);
    writeData(line);
    writeRecord(orders(120, 1, 7, 1));
    expectFault([&] { fit(); }, FaultKind::DivisionByZero, "gamma_0 = 0");
    EXPECT_EQ(readFile("par.tmp"), "");
}

TEST_F(ArimaFitTest, ZeroPivotIsAFault) {
    // +1, -1, ...: gamma = 1, -1, 1, so the 2 x 2 Yule-Walker matrix is singular.
    std::vector<double> v;
    for (int i = 0; i < 128; ++i)
        v.push_back(i % 2 == 0 ? 1.0 : -1.0);
    writeData(v);
    writeRecord(orders(128, 0, 2, 0));
    expectFault([&] { fit(); }, FaultKind::DivisionByZero, "zero pivot");
    EXPECT_EQ(readFile("par.tmp"), "");
}

TEST(ArimaFaults, NewtonRaphsonStartFaults) {
    expectFault([] { newtonMaStart({-1.0f, 0.5f}, 1e-4f); }, FaultKind::Invalid, "c'_0 < 0");
    expectFault([] { newtonMaStart({0.0f, 0.0f}, 1e-4f); }, FaultKind::DivisionByZero, "zero determinant");
}

TEST(ArimaFaults, ParameterThatChangesNoResidualIsAFault) {
    // w_1..w_4 equal the mean, so phi_1 moves no residual from K = 2 on.
    ArimaSettings s = dialogSettings(5, 0, 1, 0);
    s.firstResidual = 2;
    ArimaSeries series;
    series.n = 5;
    series.w = {0, 0, 0, 0, 0, 1};
    ArimaParameters start{0.0f, {-1.0f, 0.5f}, {0.0f}};
    expectFault([&] { refineArima(s, series, start); }, FaultKind::DivisionByZero, "zero G_ii: phi_1");
}

// A trial whose sum equals the current one is a success. Starting at the mean of a
// constant series every residual is 0, so g = 0, the step is 0 and the trial sum is the
// same 0: accepted, the step is within the tolerance and the first pass ends the fit.
// Were the tie a failure, the damping would grow on every pass until it overflowed.
TEST(ArimaRefinement, TrialWithAnEqualSumIsASuccess) {
    ArimaSettings s = dialogSettings(4, 0, 0, 0);
    s.firstResidual = 1;
    ArimaSeries series;
    series.n = 4;
    series.w = {0, 0.003f, 0.003f, 0.003f, 0.003f};
    const ArimaRefinement r = refineArima(s, series, ArimaParameters{0.003f, {-1.0f}, {0.0f}});
    EXPECT_EQ(r.stop, ArimaStop::Converged);
    EXPECT_EQ(r.passes, 1);
    EXPECT_EQ(r.params.mean, 0.003f);
}

// The refinement overlaps its independent chains (the residual sequences of one
// derivative pass, the sums of one row of the normal matrix) and spreads large passes over
// threads; every parameter keeps the bits of the plain one-statement-after-the-other
// refinement, for any thread count. (10, 10) on 999 values is large enough for threads.
// The (1,7,1) preset refuses steps in runs, whose later trials run ahead of their passes.
TEST(ArimaRefinement, SameBitsAsThePlainRefinementForAnyThreadCount) {
    const struct {
        int count, d, p, q;
        double scale; // of the stored values; the fit divides by 1e6
        bool cycle = false; // an 11-year cycle of mean 50 in place of the ARMA(2,1) series
    } cases[] = {{289, 0, 7, 4, 1e6},
                 {289, 0, 10, 4, 1e6},
                 {289, 1, 7, 1, 1, true},
                 {200, 1, 2, 3, 1e4},
                 {120, 0, 0, 0, 1e6},
                 {999, 0, 10, 10, 1e6}};
    test::ThreadCount threadCount;
    for (const auto& c : cases) {
        const std::vector<double> v = c.cycle ? simulateArma({1.36, -0.68}, {}, 50.0, c.count, 1703, 15.0)
                                              : simulateArma({1.2, -0.5}, {0.4}, 3.0, c.count, 5, 0.8);
        std::vector<float> stored;
        for (double x : v)
            stored.push_back(static_cast<float>(x * c.scale));
        const ArimaSettings s = dialogSettings(c.count, c.d, c.p, c.q);
        const ArimaSeries series = prepareArimaSeries(s, stored);
        const ArimaStart start = initialArimaEstimates(s, series);
        const ArimaParameters initial{series.mean, start.phi, start.theta};
        const test::PlainRefinement plain = test::plainRefinement(s, series, initial);
        for (const char* threads : {"1", "2", "16"}) {
            threadCount.set(threads);
            const ArimaRefinement r = refineArima(s, series, initial);
            const std::string what = std::to_string(c.p) + "," + std::to_string(c.q) + " threads " + threads;
            EXPECT_EQ(r.passes, plain.passes) << what;
            EXPECT_EQ(r.params.mean, plain.params.mean) << what;
            EXPECT_EQ(r.params.phi, plain.params.phi) << what;
            EXPECT_EQ(r.params.theta, plain.params.theta) << what;
        }
    }
}

// An explosive start (theta_1 = 8 multiplies every residual into the next) overflows the
// derivative pass's residuals after some 40 positions; with theta_1 = 1.04 the residuals
// stay finite but a sum of the normal equations overflows. Either way the fit stops with
// the overflow of the refinement, as the plain refinement does, whichever sequence or
// sum overflows first and however many threads share the pass. A NaN start gives Invalid.
TEST(ArimaRefinement, OverflowsInAPassAreTheFaultsOfThePlainRefinement) {
    const std::vector<double> v = simulateArma({0.5}, {0.3}, 3.0, 999, 7, 0.8);
    std::vector<float> stored;
    for (double x : v)
        stored.push_back(static_cast<float>(x * 1e6));
    const struct {
        int p, q;
        ArimaParameters start;
        FaultKind kind;
    } cases[] = {
        {1, 1, {3.0f, {-1.0f, 0.5f}, {0.0f, 8.0f}}, FaultKind::Overflow},
        {0, 1, {3.0f, {-1.0f}, {0.0f, 1.04f}}, FaultKind::Overflow},
        {10, 10, {3.0f, std::vector<float>(11, 0.1f), std::vector<float>(11, 0.8f)}, FaultKind::Overflow},
        {1, 1, {3.0f, {-1.0f, std::nanf("")}, {0.0f, 0.2f}}, FaultKind::Invalid},
    };
    test::ThreadCount threadCount;
    for (const auto& c : cases) {
        const ArimaSettings s = dialogSettings(999, 0, c.p, c.q);
        const ArimaSeries series = prepareArimaSeries(s, stored);
        expectFault([&] { (void)test::plainRefinement(s, series, c.start); }, c.kind, "plain refinement");
        for (const char* threads : {"1", "2", "16"}) {
            threadCount.set(threads);
            SCOPED_TRACE(std::to_string(c.p) + "," + std::to_string(c.q) + " threads " + threads);
            expectFault([&] { (void)refineArima(s, series, c.start); }, c.kind, "ARIMA refinement");
        }
    }
}

// ---- Regressions ----

// q = 20 on values of about 1 with s = 1e6: tau_0 is about 1e-6 and the order-21
// determinant about 1e-126, below the float range. Scaled by a power of two first, the
// start is the diagonal one: theta_j = -c'_j / c'_0.
TEST_F(ArimaFitTest, HighMovingAverageOrderOnSmallValuesHasADeterminant) {
    const std::vector<double> v = simulateArma({}, {0.5}, 0, 300, 23);
    std::vector<float> stored;
    for (double x : v)
        stored.push_back(static_cast<float>(x));
    const ArimaSettings s = orders(300, 0, 0, 20);
    const ArimaStart start = initialArimaEstimates(s, prepareArimaSeries(s, stored));
    EXPECT_EQ(start.newtonIterations, 1);
    for (int j = 1; j <= 20; ++j)
        EXPECT_NEAR(start.theta[j], -start.cPrime[j] / start.cPrime[0],
                    1e-5 * std::fabs(start.theta[j]) + 1e-12)
            << j;
}

// Variant 3 on an ARMA(1, 1) series around 500: a Marquardt trial with an explosive
// moving-average polynomial overflows its residuals. That trial is rejected; the fit
// goes on to its end.
TEST_F(ArimaFitTest, TrialWithOverflowingResidualsIsRejected) {
    writeData(simulateArma({0.6}, {0.3}, 500, 999, 3), 1000);
    writeRecord(orders(999, 0, 10, 4));
    const ArimaFitOutcome o = fit();
    EXPECT_EQ(o.status, ArimaFitStatus::Done);
    EXPECT_EQ(parLines().size(), 15u);
}

// A fault reads wholly in the interface language: the routine's name and the detail come
// from the texts as well, in English exactly as before.
TEST_F(ArimaFitTest, FaultMessagesReadWhollyInEitherLanguage) {
    const auto faultOf = [](const std::function<void()>& run) -> NumericFault {
        try {
            run();
        } catch (const NumericFault& e) {
            return e;
        }
        ADD_FAILURE() << "no fault";
        return NumericFault(FaultKind::Invalid, "none");
    };
    std::vector<double> alternating, line;
    for (int i = 0; i < 128; ++i)
        alternating.push_back(i % 2 == 0 ? 1.0 : -1.0);
    for (int i = 1; i <= 120; ++i)
        line.push_back(i);
    ArimaSettings flat = dialogSettings(5, 0, 1, 0);
    flat.firstResidual = 2;
    ArimaSeries flatSeries;
    flatSeries.n = 5;
    flatSeries.w = {0, 0, 0, 0, 0, 1};
    const struct {
        const char* name;
        std::function<void()> run;
        const char* english;
        const char* russian;
    } cases[] = {
        {"Yule-Walker",
         [&] {
             writeData(alternating);
             writeRecord(orders(128, 0, 2, 0));
             fit();
         },
         "division by zero in ARIMA Yule-Walker equations (zero pivot 2)",
         "деление на ноль в уравнениях Юла — Уокера АРСС (нулевой ведущий элемент 2)"},
        {"constant differences",
         [&] {
             writeData(line);
             writeRecord(orders(120, 1, 7, 1));
             fit();
         },
         "division by zero in ARIMA preparation (gamma_0 = 0: the differenced series is constant)",
         "деление на ноль в подготовке данных АРСС (gamma_0 = 0: разностный ряд постоянен)"},
        {"Newton-Raphson",
         [] {
             newtonMaStart({0.0f, 0.0f}, 1e-4f);
         },
         "division by zero in ARIMA Newton-Raphson start (zero determinant)",
         "деление на ноль в начальном приближении Ньютона — Рафсона АРСС (нулевой определитель)"},
        {"refinement",
         [&] {
             refineArima(flat, flatSeries, ArimaParameters{0.0f, {-1.0f, 0.5f}, {0.0f}});
         },
         "division by zero in ARIMA refinement (zero G_ii: phi_1 changes no residual)",
         "деление на ноль в уточнении АРСС (нулевой G_ii: phi_1 не меняет ни одного остатка)"},
    };
    for (const auto& c : cases) {
        const NumericFault fault = faultOf(c.run);
        EXPECT_EQ(faultMessage(fault, Language::English), c.english) << c.name;
        EXPECT_EQ(faultMessage(fault, Language::Russian), c.russian) << c.name;
    }
}

} // namespace
} // namespace veltrana

#include "numerics/Ets.h"

#include "support/ThreadCount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace veltrana {
namespace {

const std::vector<double> kShort{12, 15, 14, 17, 19, 18, 21, 24, 22, 26};

// A fit record built by hand, as forecastEts reads it.
EtsFit handFit(EtsModel model, EtsParameters p, std::vector<double> state, double sigma2, int period = 1) {
    EtsFit f;
    f.model = model;
    f.parameters = std::move(p);
    f.finalState = std::move(state);
    f.sigma2 = sigma2;
    f.period = period;
    return f;
}

TEST(EtsModels, NamesReadAndWrittenBack) {
    for (const char* name : {"ANN", "AAN", "AAdN", "ANA", "AAdA", "MNM", "MAdM", "AAM"}) {
        const auto m = parseEtsModel(name);
        ASSERT_TRUE(m) << name;
        EXPECT_EQ(etsModelName(*m), name);
    }
    for (const char* bad : {"", "AN", "AMN", "AAdd", "XNN", "aan", "AAdNN", "ANNN"})
        EXPECT_FALSE(parseEtsModel(bad)) << bad;
}

// Simple exponential smoothing in its weighted-average form l_t = alpha y_t + (1 - alpha) l_(t-1).
TEST(EtsRecursions, SimpleSmoothingWithFixedAlpha) {
    const double alpha = 0.3, l0 = 11;
    EtsParameters p;
    p.alpha = alpha;
    p.level = l0;
    const EtsPass pass = runEts(*parseEtsModel("ANN"), p, 1, kShort);
    ASSERT_TRUE(pass.valid);
    double l = l0, sse = 0;
    for (std::size_t t = 0; t < kShort.size(); ++t) {
        EXPECT_NEAR(pass.fitted[t], l, 1e-12);
        sse += (kShort[t] - l) * (kShort[t] - l);
        l = alpha * kShort[t] + (1 - alpha) * l;
    }
    EXPECT_NEAR(pass.sumSquares, sse, 1e-9);
    EXPECT_NEAR(pass.finalState[0], l, 1e-12);

    // Flat forecast, variance sigma^2 (1 + (h - 1) alpha^2).
    const double levels[] = {80, 95};
    const PointForecast f = forecastEts(handFit(*parseEtsModel("ANN"), p, {l, 0}, 4.0), 5, levels);
    ASSERT_EQ(f.bands.size(), 2u);
    for (int h = 1; h <= 5; ++h) {
        EXPECT_NEAR(f.mean[h - 1], l, 1e-12);
        const double sd = 2.0 * std::sqrt(1 + (h - 1) * alpha * alpha);
        EXPECT_NEAR(f.bands[0].upper[h - 1] - l, 1.2815515655446004 * sd, 1e-9);
        EXPECT_NEAR(l - f.bands[1].lower[h - 1], 1.959963984540054 * sd, 1e-9);
    }
    EXPECT_FALSE(f.simulated);
}

// Holt's linear method in component form: l = alpha y + (1 - alpha)(l + b),
// b = beta* (l_t - l_(t-1)) + (1 - beta*) b, with beta = alpha beta*.
TEST(EtsRecursions, HoltLinearMethodAndItsVariance) {
    const double alpha = 0.5, betaStar = 0.4;
    EtsParameters p;
    p.alpha = alpha;
    p.beta = alpha * betaStar;
    p.level = 10;
    p.slope = 1.5;
    const EtsModel model = *parseEtsModel("AAN");
    const EtsPass pass = runEts(model, p, 1, kShort);
    ASSERT_TRUE(pass.valid);
    double l = 10, b = 1.5;
    for (std::size_t t = 0; t < kShort.size(); ++t) {
        EXPECT_NEAR(pass.fitted[t], l + b, 1e-12);
        const double lNew = alpha * kShort[t] + (1 - alpha) * (l + b);
        b = betaStar * (lNew - l) + (1 - betaStar) * b;
        l = lNew;
    }
    const double levels[] = {95};
    const double beta = p.beta, s2 = 2.5;
    const PointForecast f = forecastEts(handFit(model, p, {pass.finalState[0], pass.finalState[1]}, s2), 8, levels);
    EXPECT_NEAR(pass.finalState[0], l, 1e-12);
    EXPECT_NEAR(pass.finalState[1], b, 1e-12);
    for (int h = 1; h <= 8; ++h) {
        EXPECT_NEAR(f.mean[h - 1], l + h * b, 1e-10);
        // The closed form of the linear class for Holt's method.
        const double var = s2 * (1 + (h - 1) * (alpha * alpha + alpha * beta * h + beta * beta * h * (2 * h - 1) / 6.0));
        EXPECT_NEAR(f.bands[0].upper[h - 1] - f.mean[h - 1], 1.959963984540054 * std::sqrt(var), 1e-9) << h;
    }
}

TEST(EtsRecursions, DampedTrendLimits) {
    EtsParameters p;
    p.alpha = 0.4;
    p.beta = 0.1;
    p.phi = 0.9;
    const double l = 50, b = 2;
    const EtsFit fit = handFit(*parseEtsModel("AAdN"), p, {l, b}, 1.0);
    const PointForecast f = forecastEts(fit, 400, {});
    EXPECT_NEAR(f.mean[0], l + 0.9 * b, 1e-12);
    EXPECT_NEAR(f.mean[1], l + (0.9 + 0.81) * b, 1e-12);
    // The forecasts level off at l + b phi / (1 - phi).
    EXPECT_NEAR(f.mean[399], l + b * 0.9 / 0.1, 1e-9);
    // phi = 1 is Holt's straight line.
    EtsParameters undamped = p;
    undamped.phi = 1;
    const PointForecast g = forecastEts(handFit(*parseEtsModel("AAdN"), undamped, {l, b}, 1.0), 10, {});
    EXPECT_NEAR(g.mean[9], l + 10 * b, 1e-12);
}

// Additive Holt-Winters in component form on three years of a quarterly series, with
// gamma = gamma* (1 - alpha).
TEST(EtsRecursions, HoltWintersAdditiveOnAShortSeasonalSeries) {
    const std::vector<double> y{30, 21, 29, 41, 34, 25, 33, 46, 39, 28, 37, 51};
    const double alpha = 0.3, betaStar = 0.2, gammaStar = 0.4;
    EtsParameters p;
    p.alpha = alpha;
    p.beta = alpha * betaStar;
    p.gamma = gammaStar * (1 - alpha);
    p.level = 30;
    p.slope = 1;
    p.season = {0, -9, -1, 10};
    const EtsModel model = *parseEtsModel("AAA");
    const EtsPass pass = runEts(model, p, 4, y);
    ASSERT_TRUE(pass.valid);
    double l = 30, b = 1;
    std::vector<double> s = p.season;
    for (std::size_t t = 0; t < y.size(); ++t) {
        const double st = s[t % 4];
        EXPECT_NEAR(pass.fitted[t], l + b + st, 1e-12);
        const double lNew = alpha * (y[t] - st) + (1 - alpha) * (l + b);
        b = betaStar * (lNew - l) + (1 - betaStar) * b;
        s[t % 4] = gammaStar * (y[t] - lNew) + (1 - gammaStar) * st;
        l = lNew;
    }
    const PointForecast f = forecastEts(handFit(model, p, pass.finalState, 1.0, 4), 6, {});
    for (int h = 1; h <= 6; ++h)
        EXPECT_NEAR(f.mean[h - 1], l + h * b + s[(12 + h - 1) % 4], 1e-10) << h;
}

// The Gaussian log-likelihood of the multiplicative model written out: y_t ~ N(mu_t,
// mu_t^2 sigma^2), sigma^2 the mean squared relative error, mu_t from the component form
// of multiplicative Holt-Winters.
TEST(EtsLikelihood, MultiplicativeModelMatchesTheDensityWrittenOut) {
    const std::vector<double> y{30, 21, 29, 41, 34, 25, 33, 46, 39, 28, 37, 51};
    const double alpha = 0.3, betaStar = 0.2, gamma = 0.1, phi = 0.95;
    EtsParameters p{alpha, alpha * betaStar, gamma, phi, 30, 1, {1.0, 0.7, 0.95, 1.35}};
    const EtsPass pass = runEts(*parseEtsModel("MAdM"), p, 4, y);
    ASSERT_TRUE(pass.valid);
    double l = 30, b = 1;
    std::vector<double> s = p.season, mu(y.size()), eps(y.size());
    for (std::size_t t = 0; t < y.size(); ++t) {
        const double lb = l + phi * b, st = s[t % 4];
        mu[t] = lb * st;
        eps[t] = (y[t] - mu[t]) / mu[t];
        const double lNew = alpha * y[t] / st + (1 - alpha) * lb;
        b = betaStar * (lNew - l) + (1 - betaStar) * phi * b;
        s[t % 4] = gamma * y[t] / lb + (1 - gamma) * st;
        l = lNew;
    }
    double s2 = 0;
    for (double e : eps)
        s2 += e * e / y.size();
    double logLik = 0;
    for (std::size_t t = 0; t < y.size(); ++t) {
        const double sd = mu[t] * std::sqrt(s2);
        logLik += -std::log(sd * std::sqrt(2 * std::numbers::pi)) - (y[t] - mu[t]) * (y[t] - mu[t]) / (2 * sd * sd);
    }
    EXPECT_NEAR(pass.logLikelihood, logLik, 1e-9);
    // A value <= 0 leaves a multiplicative model's domain.
    std::vector<double> withZero = y;
    withZero[5] = -60;
    EXPECT_FALSE(runEts(*parseEtsModel("MAdM"), p, 4, withZero).valid);
}

// The fit's optimum against a brute-force search: for simple smoothing the fitted values
// are linear in l_0, so for each alpha of a fine grid the best l_0 is a least-squares
// solution.
TEST(EtsFitting, SimpleSmoothingReachesTheGridOptimum) {
    const std::vector<double> y{5.1, 4.8, 5.6, 6.0, 5.2, 5.9, 6.4, 6.1, 5.7, 6.8, 7.0, 6.5, 7.2, 6.9, 7.5};
    double best = HUGE_VAL;
    for (int i = 1; i <= 9999; ++i) {
        const double a = i * 1e-4;
        // y_hat_t = (1 - a)^(t-1) l0 + c_t, with c_t the forecast from l0 = 0.
        double c = 0, w = 1, sww = 0, swr = 0, srr = 0;
        for (double v : y) {
            const double r = v - c;
            sww += w * w;
            swr += w * r;
            srr += r * r;
            c = a * v + (1 - a) * c;
            w *= 1 - a;
        }
        best = std::min(best, srr - swr * swr / sww);
    }
    const EtsOutcome fit = fitEts(y, *parseEtsModel("ANN"));
    ASSERT_TRUE(fit.ok()) << fit.message;
    const EtsPass pass = runEts(fit.fit.model, fit.fit.parameters, 1, y);
    EXPECT_LE(pass.sumSquares, best * (1 + 1e-6));
    EXPECT_EQ(fit.fit.parameterCount, 2);
    const double np = 3, n = static_cast<double>(y.size());
    EXPECT_NEAR(fit.fit.aicc, -2 * fit.fit.logLikelihood + 2 * np + 2 * np * (np + 1) / (n - np - 1), 1e-9);
    // The variance of the bounds: the sum of squares over n less the two parameters.
    EXPECT_NEAR(fit.fit.sigma2, best / (n - 2), 1e-4 * best / (n - 2));
}

TEST(EtsAdmissibility, Rules) {
    struct Case {
        const char* model;
        double alpha, beta, gamma, phi;
        int period;
        bool usual, admissible;
    };
    const Case cases[] = {
        {"ANN", 0.5, 0, 0, 1, 1, true, true},
        {"ANN", 1.5, 0, 0, 1, 1, false, true},   // beyond the usual bound, still admissible (< 2)
        {"ANN", 2.1, 0, 0, 1, 1, false, false},
        {"AAN", 0.5, 0.6, 0, 1, 1, false, true}, // beta > alpha
        {"AAN", 0.5, -0.01, 0, 1, 1, false, false},
        {"AAdN", 0.5, 2.8, 0, 0.9, 1, false, true}, // (1 + phi)(2 - alpha) = 2.85
        {"AAdN", 0.5, 2.9, 0, 0.9, 1, false, false},
        {"AAdN", 0.5, 0.1, 0, 0.99, 1, false, true}, // phi above 0.98
        {"ANA", 0.5, 0, 0.3, 1, 4, true, true},
        {"ANA", 0.5, 0, 0.6, 1, 4, false, true},  // gamma > 1 - alpha
        {"ANA", 0.5, 0, 1.6, 1, 4, false, false}, // gamma > 1 + 1/phi - alpha
        // Simple bounds met; the characteristic polynomial's largest root 0.984 (inside)
        // and 1.009 (outside), from an independent root finder.
        {"AAdA", 0.3, 0.1, 1.4, 0.9, 4, false, true},
        {"AAdA", 0.3, 0.1, 1.5, 0.9, 4, false, false},
    };
    for (const Case& c : cases) {
        EtsParameters p;
        p.alpha = c.alpha;
        p.beta = c.beta;
        p.gamma = c.gamma;
        p.phi = c.phi;
        const EtsModel m = *parseEtsModel(c.model);
        EXPECT_EQ(etsWithinUsualBounds(m, p), c.usual) << c.model << ' ' << c.alpha << ' ' << c.beta << ' ' << c.gamma;
        EXPECT_EQ(etsAdmissible(m, p, c.period), c.admissible)
            << c.model << ' ' << c.alpha << ' ' << c.beta << ' ' << c.gamma;
    }
}

std::vector<double> seasonalSeries(int years, bool multiplicative) {
    const double pattern[] = {0.8, 0.9, 1.0, 1.1, 1.25, 1.3, 1.2, 1.1, 1.0, 0.9, 0.75, 0.7};
    std::vector<double> y;
    unsigned noise = 7;
    for (int t = 0; t < years * 12; ++t) {
        noise = noise * 1103515245u + 12345u;
        const double u = ((noise >> 16) % 1000) / 1000.0 - 0.5;
        const double level = 100 + 1.5 * t;
        y.push_back(multiplicative ? level * pattern[t % 12] * (1 + 0.02 * u)
                                   : level + 30 * (pattern[t % 12] - 1) + 2 * u);
    }
    return y;
}

TEST(EtsFitting, AutomaticChoiceFollowsTheDataSign) {
    const std::vector<double> y = seasonalSeries(6, true);
    const EtsOutcome pos = fitEtsAuto(y, {12});
    ASSERT_TRUE(pos.ok()) << pos.message;
    EXPECT_EQ(pos.candidates.size(), 15u); // the 18 models less the three with A error, M season
    EXPECT_EQ(pos.fit.model.season, EtsSeasonType::Multiplicative) << etsModelName(pos.fit.model);
    EXPECT_NE(pos.fit.model.trend, EtsTrendType::None) << etsModelName(pos.fit.model);

    std::vector<double> shifted = seasonalSeries(6, false);
    for (double& v : shifted)
        v -= 150; // some values below zero
    const EtsOutcome mixed = fitEtsAuto(shifted, {12});
    ASSERT_TRUE(mixed.ok());
    for (const EtsFit& f : mixed.candidates) {
        EXPECT_EQ(f.model.error, EtsErrorType::Additive);
        EXPECT_NE(f.model.season, EtsSeasonType::Multiplicative);
    }
    EXPECT_EQ(mixed.fit.model.season, EtsSeasonType::Additive);
    // Without a period no seasonal model is tried.
    for (const EtsFit& f : fitEtsAuto(y, {1}).candidates)
        EXPECT_FALSE(f.model.seasonal());
}

// The choice runs the second start only for the candidates near the lowest AICc; it must
// still choose what fitting every candidate in full chooses, with the same bits.
TEST(EtsFitting, AutomaticChoiceIsTheLowestOfTheFullFits) {
    std::vector<double> yearly;
    for (int t = 0; t < 40; ++t)
        yearly.push_back(50 + 2 * t + 6 * std::sin(t * 1.7));
    const struct {
        std::vector<double> y;
        int period;
    } cases[] = {{seasonalSeries(6, true), 12}, {seasonalSeries(5, false), 12}, {yearly, 1}};
    for (const auto& c : cases) {
        const EtsOutcome chosen = fitEtsAuto(c.y, {c.period});
        ASSERT_TRUE(chosen.ok());
        std::optional<EtsFit> best;
        for (const EtsFit& candidate : chosen.candidates) {
            const EtsOutcome full = fitEts(c.y, candidate.model, {c.period});
            ASSERT_TRUE(full.ok()) << etsModelName(candidate.model);
            EXPECT_GE(candidate.aicc, full.fit.aicc) << etsModelName(candidate.model);
            if (!best || full.fit.aicc < best->aicc) best = full.fit;
        }
        ASSERT_TRUE(best);
        EXPECT_EQ(etsModelName(chosen.fit.model), etsModelName(best->model));
        EXPECT_EQ(chosen.fit.aicc, best->aicc);
        EXPECT_EQ(chosen.fit.parameters.alpha, best->parameters.alpha);
    }
}

// The yearly sunspot numbers 1700-1759: the damped trend's best basin has alpha and beta
// both near 1 and phi at its bound, away from both heuristic starts. R's ets (forecast
// 8.20) reaches a log-likelihood of -289.9738 there, which leaves out the constant
// -n/2 (ln(2 pi / n) + 1) this one keeps: -252.2797 here. Two starts alone stopped at -258.25.
TEST(EtsFitting, DampedTrendReachesTheBasinRFinds) {
    const std::vector<double> y{5,    11,   16,   23,   36,   58,   29,   20,   10,   8,    3,    0,
                                0,    2,    11,   27,   47,   63,   60,   39,   28,   26,   22,   11,
                                21,   40,   78,   122,  103,  73,   47,   35,   11,   5,    16,   34,
                                70,   81,   111,  101,  73,   40,   20,   16,   5,    11,   22,   40,
                                60,   80.9, 83.4, 47.7, 47.8, 30.7, 12.2, 9.6,  10.2, 32.4, 47.6, 54};
    const EtsOutcome fit = fitEts(y, *parseEtsModel("AAdN"));
    ASSERT_TRUE(fit.ok()) << fit.message;
    const double n = static_cast<double>(y.size());
    const double r = -289.9738 - n / 2 * (std::log(2 * std::numbers::pi / n) + 1);
    EXPECT_GE(fit.fit.logLikelihood, r - 1e-3);
    EXPECT_GT(fit.fit.parameters.alpha, 0.99);
    EXPECT_GT(fit.fit.parameters.beta, 0.8);
}

TEST(EtsFitting, Refusals) {
    const std::vector<double> few{1, 2, 3, 4};
    EXPECT_EQ(fitEts(few, *parseEtsModel("AAdN")).termination, EtsTermination::TooFewValues);
    EXPECT_EQ(fitEts(kShort, *parseEtsModel("ANA"), {12}).termination, EtsTermination::BadPeriod);
    EXPECT_EQ(fitEts(kShort, *parseEtsModel("ANA"), {1}).termination, EtsTermination::BadPeriod);
    std::vector<double> zero = kShort;
    zero[3] = 0;
    EXPECT_EQ(fitEts(zero, *parseEtsModel("MNN")).termination, EtsTermination::NotPositive);
    EXPECT_EQ(fitEtsAuto(few).termination, EtsTermination::NoModel);
    EXPECT_FALSE(fitEtsAuto(few).message.empty());
}

// A multiplicative season has no closed-form variance: sample paths, the same bits for any
// thread count, the bounds nested and around the point forecast.
TEST(EtsForecast, SimulatedBoundsRepeatForAnyThreadCount) {
    const std::vector<double> y = seasonalSeries(5, true);
    const EtsOutcome fit = fitEts(y, *parseEtsModel("MAM"), {12});
    ASSERT_TRUE(fit.ok());
    const double levels[] = {80, 95};
    test::ThreadCount threads;
    threads.set("1");
    const PointForecast one = forecastEts(fit.fit, 24, levels);
    threads.set("3");
    const PointForecast three = forecastEts(fit.fit, 24, levels);
    ASSERT_TRUE(one.simulated);
    for (std::size_t b = 0; b < 2; ++b) {
        EXPECT_EQ(one.bands[b].lower, three.bands[b].lower);
        EXPECT_EQ(one.bands[b].upper, three.bands[b].upper);
    }
    for (std::size_t h = 0; h < 24; ++h) {
        EXPECT_LT(one.bands[1].lower[h], one.bands[0].lower[h]);
        EXPECT_LT(one.bands[0].lower[h], one.mean[h]);
        EXPECT_GT(one.bands[0].upper[h], one.mean[h]);
        EXPECT_LT(one.bands[0].upper[h], one.bands[1].upper[h]);
    }
    // The 95% band at step 1 is the normal one, mu (1 +- 1.96 sigma), up to sampling error.
    const double mu = one.mean[0], sd = mu * std::sqrt(fit.fit.sigma2);
    EXPECT_NEAR(one.bands[1].upper[0], mu + 1.959963984540054 * sd, 0.08 * 1.96 * sd);
}

} // namespace
} // namespace veltrana

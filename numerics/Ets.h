#pragma once
// Exponential smoothing in the innovations state-space form (ETS): error additive or
// multiplicative, trend none, additive or additive damped, season none, additive or
// multiplicative. With e_t = y_t - mu_t the one-step error, lb = l + phi b (phi = 1 for an
// undamped trend, b = 0 without one) and s = s_(t-m):
//     mu_t = lb, lb + s or lb * s
//     additive season or none:   l = lb + alpha e, b = phi b + beta e, s_t = s + gamma e
//     multiplicative season:     l = lb + alpha e / s, b = phi b + beta e / s, s_t = s + gamma e / lb
// The two error types share these recursions; they differ in the likelihood, whose
// innovations are e_t (additive) or e_t / mu_t (multiplicative).
//
// Fitted by maximum likelihood over the smoothing parameters and the initial states at
// once (Levenberg-Marquardt on the likelihood written as a sum of squares), inside the
// usual bounds and the admissible region. Pure functions of
// their arguments: the automatic choice fits its candidates on the shared worker threads
// and gives the same bits for any thread count.
#include "numerics/PointForecast.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrana {

enum class EtsErrorType { Additive, Multiplicative };
enum class EtsTrendType { None, Additive, Damped };
enum class EtsSeasonType { None, Additive, Multiplicative };

struct EtsModel {
    EtsErrorType error = EtsErrorType::Additive;
    EtsTrendType trend = EtsTrendType::None;
    EtsSeasonType season = EtsSeasonType::None;
    bool operator==(const EtsModel&) const = default;
    bool seasonal() const { return season != EtsSeasonType::None; }
    bool hasTrend() const { return trend != EtsTrendType::None; }
    // Intervals in closed form: every model whose trend and season are additive or absent.
    bool analyticBounds() const { return season != EtsSeasonType::Multiplicative; }
};

// "ANN", "AAN", "AAdN", "MAM", "MAdM", ... (error, trend, season; case-sensitive).
std::optional<EtsModel> parseEtsModel(std::string_view text);
std::string etsModelName(const EtsModel& model);

// The usual bounds: 1e-4 <= alpha <= 0.9999, 1e-4 <= beta <= alpha,
// 1e-4 <= gamma <= 1 - alpha, 0.8 <= phi <= 0.98.
constexpr double kEtsParameterLow = 1e-4;
constexpr double kEtsParameterHigh = 0.9999;
constexpr double kEtsPhiLow = 0.8;
constexpr double kEtsPhiHigh = 0.98;
// Seasonal models take periods 2..24.
constexpr int kEtsMaxPeriod = 24;

struct EtsParameters {
    double alpha = 0;
    double beta = 0;  // with a trend
    double gamma = 0; // with a season
    double phi = 1;   // damped trend; 1 otherwise
    double level = 0; // l_0
    double slope = 0; // b_0
    // The m initial seasonal states; season[j] applies to values j + 1, j + 1 + m, ...
    // (sum 0 for an additive season, m for a multiplicative one).
    std::vector<double> season;
};

bool etsWithinUsualBounds(const EtsModel& model, const EtsParameters& p);
// The admissible region (forecast variances bounded, weights decaying): for
// non-seasonal models 1 - 1/phi < alpha < 1 + 1/phi and alpha (phi - 1) < beta <
// (1 + phi)(2 - alpha); for seasonal ones the simple bounds on gamma, alpha and beta and
// then the roots of
//   phi(1 - alpha - gamma) + (alpha + beta - alpha phi + gamma - 1) z
//   + sum_(k=2..m-1) (alpha + beta - alpha phi) z^k + (alpha + beta - phi) z^m + z^(m+1)
// on or inside the unit circle (the root z = 1 of an undamped model allowed).
bool etsAdmissible(const EtsModel& model, const EtsParameters& p, int period);

// One pass of the recursions over y.
struct EtsPass {
    bool valid = false;           // false: a multiplicative part met a value <= 0, or not finite
    std::vector<double> fitted;   // mu_t
    std::vector<double> residuals; // the innovations: e_t or e_t / mu_t
    double sumSquares = 0;        // of the innovations
    double sumLogMu = 0;          // sum ln |mu_t| (multiplicative error)
    double logLikelihood = 0;     // Gaussian, sigma^2 = sumSquares / n
    std::vector<double> finalState; // l_n, b_n, then the seasonal states of n+1 .. n+m
};
EtsPass runEts(const EtsModel& model, const EtsParameters& p, int period, std::span<const double> y);

enum class EtsTermination {
    Converged,      // the search met its tolerance
    EvaluationLimit, // the evaluation budget ended the search; the best point is kept
    TooFewValues,   // fewer values than the model's parameters need
    NotPositive,    // a multiplicative part asked for data that are not all positive
    BadPeriod,      // a seasonal model without a period of 2..24 or two full seasons
    NoFeasibleStart, // no start inside the bounds gives a finite likelihood
    NoModel         // automatic: no candidate could be fitted
};

struct EtsFit {
    EtsModel model;
    int period = 1;
    int n = 0;
    EtsParameters parameters;
    int parameterCount = 0; // smoothing parameters and free initial states
    double logLikelihood = 0;
    double aic = 0, aicc = 0, bic = 0;
    double sigma2 = 0; // sum of squared innovations / (n - parameterCount)
    int evaluations = 0;
    std::vector<double> fitted, residuals, finalState;
};

struct EtsOutcome {
    EtsTermination termination = EtsTermination::NoModel;
    std::string message;
    EtsFit fit;
    std::vector<EtsFit> candidates; // automatic: the fitted candidates, lowest AICc first
    bool ok() const {
        return termination == EtsTermination::Converged || termination == EtsTermination::EvaluationLimit;
    }
};

struct EtsOptions {
    int period = 1;            // seasonal models need 2..24
    int maxEvaluations = 2000; // likelihood evaluations of the search
};

EtsOutcome fitEts(std::span<const double> y, const EtsModel& model, const EtsOptions& options = {});
// Every admissible candidate (multiplicative parts only for positive data, no additive
// error with a multiplicative season, seasonal ones only with a period), the lowest AICc
// chosen. fitEts searches from three starts (the heuristic one, a livelier level, the
// best point of a coarse grid of the smoothing parameters); here the later two run only
// for the candidates whose first AICc is near the lowest, and the grid's also for one
// whose first search ended above the grid's best point.
EtsOutcome fitEtsAuto(std::span<const double> y, const EtsOptions& options = {});

// The point forecast of h steps from the end and bounds at each level (percent, 0..100):
// closed-form variances for additive trend and season, simulation of `paths` sample paths
// (seeded per path from `seed`) for a multiplicative season.
constexpr std::uint64_t kEtsSimulationSeed = 20240611;
constexpr int kEtsSimulationPaths = 5000;
PointForecast forecastEts(const EtsFit& fit, int horizon, std::span<const double> levels,
                          std::uint64_t seed = kEtsSimulationSeed, int paths = kEtsSimulationPaths);

} // namespace veltrana

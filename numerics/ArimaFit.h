#pragma once
// The ARIMA fit: estimates an ARIMA(p, d, q) model of the working series in the
// Box-Jenkins sign convention
//     (w_t - mu) - sum phi_i (w_(t-i) - mu) = a_t - sum theta_j a_(t-j)
// where w is the series divided by the scale divisor s and differenced d times.
//
// Stages: preparation (scale, difference in place, mean, autocovariances with divisor
// n - k), initial estimates (extended Yule-Walker; moving-average start by linear
// iteration or by Newton-Raphson with determinants), refinement of mu, phi and theta by
// conditional least squares with Marquardt damping, then "par.tmp".
//
// Numbers: every stored value is a float; each statement is evaluated in long double and
// rounded when stored, so running sums are rounded after each term; square roots,
// absolute values and squares are taken in double. Floating-point faults (a zero pivot,
// a zero determinant, a constant differenced series, a negative c'_0, a zero G_ii,
// overflow) throw NumericFault naming the fault; "par.tmp" then stays empty.
//
// Arrays below are 1-based where the model's indices are (element 0 as noted).
#include "numerics/ArimaSettings.h"
#include "numerics/ModelHealth.h"
#include "numerics/PreciseFit.h"

#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace veltrana {

// Newton-Raphson gives up after this many iterations and the linear start is used.
constexpr int kMaxNewtonIterations = 200;
// Iterations of the linear moving-average start (no convergence test).
constexpr int kLinearMaIterations = 100;
// The refinement stops after this many passes without meeting the tolerance: far more
// than any fit that ends by itself needs (short preset fits take up to about 1400).
constexpr int kMaxRefinementPasses = 5000;
// The perturbation of the forward-difference derivatives, and its inverse.
constexpr float kDerivativeStep = 0.000001f;
constexpr long double kDerivativeScale = 1000000.0L;

// Progress of a fit. Each callback, when set, is told the number (from 1) of the
// refinement pass or Newton-Raphson iteration about to start; returning false cancels
// the fit there ("par.tmp" stays empty).
struct ArimaProgress {
    ArimaProgress() = default;
    ArimaProgress(std::function<bool(int pass)> pass, std::function<bool(int iteration)> newton = {})
        : onPass(std::move(pass)), onNewtonIteration(std::move(newton)) {}

    std::function<bool(int pass)> onPass;
    std::function<bool(int iteration)> onNewtonIteration;
};

enum class ArimaFitStatus {
    Done,         // "par.tmp" holds the fitted parameters
    Refused,      // nothing computed; see refusal
    NotConverged, // the refinement hit its limit; "par.tmp" holds the parameters it had
    Cancelled     // the progress callback asked to stop; "par.tmp" is empty
};

enum class ArimaRefusal {
    None,
    NoArimaFile,           // "arma.tmp" missing
    NoArimaRecord,         // "arma.tmp" holds less than one record
    OrderOutOfRange,       // d < 0, or p or q outside 0 .. kMaxArimaOrder
    ZeroScaleDivisor,      // s = 0
    FirstResidualTooLow,   // K <= p: the first residual would need values before the series
    NoDataFile,            // "data0.tmp" missing
    TooFewValues,          // "data0.tmp" holds fewer than N values
    NoResidualPosition,    // n = N - d < K
    LagTooLong,            // p + q >= n: an autocovariance lag without a pair of values
    TooFewResiduals,       // fewer than kResidualsPerParameter residuals for each refined parameter
    CannotWriteParameters, // "par.tmp" could not be written
    CannotWriteFitNote     // "fitinfo.tmp" could not be written
};

enum class ArimaStop {
    Converged,      // every step component within the tolerance
    PassLimit,      // kMaxRefinementPasses passes
    DampingOverflow // the damping term would overflow after rejected trials
};

struct ArimaFitOutcome {
    ArimaFitStatus status = ArimaFitStatus::Refused;
    ArimaRefusal refusal = ArimaRefusal::None;
    // The record as read (where it was read) and what the data held.
    int analysisCount = 0; // N
    int d = 0, p = 0, q = 0;
    int firstResidual = 0; // K
    int valuesFound = 0;   // values read from "data0.tmp" (at most N)
    // TooFewValues: N. NoResidualPosition: K + d. LagTooLong: p + q + 1 + d.
    // TooFewResiduals: K - 1 + d + 3 x parameters. The least analysis count the record would need.
    int neededValues = 0;
    // The fit itself.
    int newtonIterations = 0;    // Newton-Raphson iterations run (0 for the linear start)
    bool newtonFellBack = false; // Newton-Raphson missed the tolerance; the linear start was used
    int passes = 0;              // refinement passes run
    ArimaStop stop = ArimaStop::Converged;
    // The precise fit (options.precise): its own stop and the MA reflections it made.
    bool precise = false;
    PreciseStop preciseStop = PreciseStop::SumConverged;
    int reflections = 0;
    // The fitted model (Done, NotConverged), in the scaled unit: what "par.tmp" gets.
    std::vector<double> phi;   // phi[i - 1] = phi_i
    std::vector<double> theta; // theta[j - 1] = theta_j
    double mean = 0;           // mu (0 without a constant)
    double c0 = 0;             // (1 - sum phi) * mu
    bool withConstant = true;  // whether mu was refined
    bool exact = false;        // the precise fit went on to the exact likelihood
    ModelHealth health;        // of phi and theta as above
};

struct ArimaFitOptions {
    // Minimise the same conditional sum of squares in double precision with exact
    // derivatives (Levenberg-Marquardt) instead of the float refinement.
    bool precise = false;
    // Yes or Auto: mu is refined (the float fit); No: mu is 0, and the fit is the
    // precise one, since the float refinement always refines mu.
    ConstantChoice constant = ConstantChoice::Auto;
    // With the precise fit (or without a constant): go on to the exact likelihood's maximum.
    bool exact = false;
};

// A fit keeps at least this many residuals for each refined parameter (mu, phi, theta).
constexpr int kFitResidualsPerParameter = 3;

// The fit in memory: the record's settings and (at least) its first N values. Reads
// and writes no file. Refusals are decided before any arithmetic (CannotWrite* and the
// file refusals come only from the file step). Without options.precise the numbers are
// the float fit's to the bit.
ArimaFitOutcome fitArimaModel(const ArimaSettings& settings, std::span<const float> values,
                              const ArimaFitOptions& options = {}, const ArimaProgress& progress = {});


// Why the refinement stopped, as the fit report names it: "converged", "pass-limit",
// "damping-overflow" (float fit); "sum-converged", "step-converged", "pass-limit",
// "no-descent", "zero-sum" (precise).
std::string arimaStopName(const ArimaFitOutcome& outcome);

// The record's own refusals (orders, scale divisor, first residual position).
ArimaRefusal checkArimaRecord(const ArimaSettings& settings);
// Marks the outcome refused for the reason and returns it.
ArimaFitOutcome refusedFit(ArimaFitOutcome& out, ArimaRefusal reason);
// The settings' orders and first residual into `out`, and their own refusal.
ArimaRefusal takeArimaRecord(ArimaFitOutcome& out, const ArimaSettings& settings);

// ---- Stages, for the fit and its tests ----

struct ArimaSeries {
    std::vector<float> w;     // w[1..n]: the differenced scaled series (w[0] unused)
    int n = 0;                // N - d
    float mean = 0;           // mu
    std::vector<float> gamma; // gamma[0..p+q], divisor n - k
};

// Scales values[0..N-1] by 1/s, differences d times in place and forms the mean and
// the autocovariances up to lag p + q. Needs N - d > p + q (the fit refuses otherwise).
ArimaSeries prepareArimaSeries(const ArimaSettings& settings, std::span<const float> values);

// Elimination without pivoting, forward then backward, in place: afterwards a is
// diagonal and the solution is b_i / a_ii. a and b are 1-based, order m. The multiplier
// is rounded to float. A zero pivot throws NumericFault.
void eliminateInPlace(std::vector<std::vector<float>>& a, std::vector<float>& b, int m, const char* routine);

// phi[0..p] with phi[0] = -1, from the extended Yule-Walker equations.
std::vector<float> yuleWalker(const std::vector<float>& gamma, int p, int q);

// c'[0..q], the autocovariances of the autoregression-filtered series.
std::vector<float> filteredAutocovariances(const std::vector<float>& gamma, const std::vector<float>& phi,
                                           int q);

// theta[0..q] (theta[0] = 0) by the linear iteration.
std::vector<float> linearMaStart(const std::vector<float>& cPrime);

struct NewtonMaStart {
    std::vector<float> tau; // tau[0..q]
    int iterations = 0;
    bool converged = false;
    bool cancelled = false;
};
// Newton-Raphson on sum_i tau_i tau_(i+j) = c'_j, at most kMaxNewtonIterations
// iterations; the stop test |f_j| <= tolerance is absolute.
NewtonMaStart newtonMaStart(const std::vector<float>& cPrime, float tolerance,
                            const ArimaProgress& progress = {});

struct ArimaStart {
    std::vector<float> phi;    // [0..p], phi[0] = -1
    std::vector<float> cPrime; // [0..q]
    std::vector<float> theta;  // [0..q], theta[0] unused (0)
    int newtonIterations = 0;
    bool newtonFellBack = false;
    bool cancelled = false;
};
ArimaStart initialArimaEstimates(const ArimaSettings& settings, const ArimaSeries& series,
                                 const ArimaProgress& progress = {});

struct ArimaParameters {
    float mean = 0;
    std::vector<float> phi;   // [0..p], phi[0] = -1
    std::vector<float> theta; // [0..q], theta[0] unused
};
// The refinement's parameter vector beta[1..P] (mu, phi_1..phi_p, theta_1..theta_q;
// beta[0] unused) and back.
std::vector<float> parameterVector(const ArimaParameters& params, int p, int q);
ArimaParameters parametersOf(const std::vector<float>& beta, int p, int q);

struct ArimaRefinement {
    ArimaParameters params; // as refined: those before the last computed step
    int passes = 0;
    ArimaStop stop = ArimaStop::Converged;
    bool cancelled = false;
};
// Marquardt refinement from `start`, with lambda0, F, epsilon and K from settings.
ArimaRefinement refineArima(const ArimaSettings& settings, const ArimaSeries& series,
                            const ArimaParameters& start, const ArimaProgress& progress = {});

// (1 - sum phi_i) * mean: the sum as a float running sum, then the product rounded.
float modelConstant(const std::vector<float>& phi, float mean);

} // namespace veltrana

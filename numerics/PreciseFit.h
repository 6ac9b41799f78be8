#pragma once
// The precise fit: the conditional sum of squares of the fit's recursion
//     a_t = (w_t - mu) - sum_j phi_j (w_(t-j) - mu) + sum_j theta_j a_(t-j),
// residuals before the first residual position K taken as 0, minimised in double
// precision by Levenberg-Marquardt with exact derivatives (the same recursion run on
// the derivatives). An MA part that leaves the unit circle is reflected to its
// invertible equivalent and refined again.
//
// The AR and MA polynomials are products of lag factors, expanded from the parameter
// vector with their Jacobian, so a multiplicative seasonal model is one more factor.
// Everything here is a pure function of its arguments: many fits may run at once on
// different threads.
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltrana {

// The factor 1 - c_1 B^(lags[0]) - c_2 B^(lags[1]) - ... of a polynomial.
struct LagFactor {
    std::vector<int> lags; // each >= 1, increasing
};

// How the parameter vector beta maps to the model.
//   beta = [mu, when withMean] + the coefficients of each AR factor in order
//          + the coefficients of each MA factor in order.
// The AR polynomial 1 - sum phi_j B^j is the product of the AR factors, the MA
// polynomial 1 - sum theta_j B^j (theta with the recursion's sign; the Box-Jenkins
// "ma" coefficients are -theta) the product of the MA factors.
struct ArmaStructure {
    std::vector<LagFactor> ar;
    std::vector<LagFactor> ma;
    bool withMean = true; // without it mu is 0 and not a parameter

    // ARMA(p, q): one factor each with lags 1..p and 1..q (none when the order is 0).
    static ArmaStructure plain(int p, int q, bool withMean = true);
    // (1 - phi(B))(1 - Phi(B^s)) and (1 - theta(B))(1 - Theta(B^s)): factors 1..p, s..P*s,
    // 1..q, s..Q*s, empty ones left out.
    static ArmaStructure seasonal(int p, int q, int period, int seasonalP, int seasonalQ,
                                  bool withMean = true);

    int arCoefficientCount() const;
    int maCoefficientCount() const;
    int parameterCount() const; // mean (when withMean) + every coefficient
    int arLags() const;         // degree of the expanded AR polynomial
    int maLags() const;
    int firstCoefficient() const { return withMean ? 1 : 0; } // index in beta
};

// The product of two polynomials, p[j] the coefficient of B^j; neither may be empty.
std::vector<double> multiplyPolynomials(const std::vector<double>& a, const std::vector<double>& b);

// The expanded model at beta.
struct ExpandedArma {
    double mean = 0;
    std::vector<double> phi;   // phi[j - 1] for j = 1..arLags
    std::vector<double> theta; // theta[j - 1] for j = 1..maLags
    // With the Jacobian: dPhi[k][j - 1] = d phi_j / d coefficient k, k counted over the
    // coefficients only (beta index firstCoefficient() + k); likewise dTheta.
    std::vector<std::vector<double>> dPhi, dTheta;
};
ExpandedArma expandArma(const ArmaStructure& structure, std::span<const double> beta,
                        bool withJacobian = false);
// Buffers of an expansion, kept so that repeated expansions allocate nothing.
struct ExpandScratch {
    std::vector<std::vector<double>> polys;
    std::vector<double> product, others, next;
};
// expandArma into `out`, reusing its buffers and those of scratch.
void expandArmaInto(const ArmaStructure& structure, std::span<const double> beta, bool withJacobian,
                    ExpandedArma& out, ExpandScratch& scratch);

// The recursion over w (w[0] is w_1, n = w.size()) from the 1-based position K to n.
// Returns the sum of squares; when residuals is given it receives a_K..a_n. Needs
// K > arLags (earlier values would lie before the series) and K <= n + 1.
double conditionalSumOfSquares(std::span<const double> w, int firstResidual, const ExpandedArma& model,
                               std::vector<double>* residuals = nullptr);
// The same recursion with the constant written out, as the forecast uses it:
//     a_t = w_t - constant - sum phi_j w_(t-j) + sum theta_j a_(t-j),
// constant = mu (1 - sum phi). phi and theta as in ExpandedArma.
double conditionalSumOfSquares(std::span<const double> w, int firstResidual, std::span<const double> phi,
                               std::span<const double> theta, double constant,
                               std::vector<double>* residuals = nullptr);

struct PreciseFitSettings {
    int firstResidual = 66;      // K, 1-based position in w
    double sumTolerance = 1e-12; // stop when two accepted steps in a row lower SS by at most this, relative
    double stepTolerance = 1e-8; // or when no step component exceeds this, relative to its parameter
    int maxPasses = 200;         // passes (each forms the derivatives once) per refinement
    int maxReflections = 4;      // MA reflections, each followed by a refinement kept inside
    // fitPreciseFromStarts: then on to the exact likelihood's maximum from the better start
    // (numerics/ExactLikelihood.h); fitPrecise itself ignores it.
    bool exactLikelihood = false;
    // Whether the MA part's unit circle is judged factor by factor (the roots of a product
    // are its factors'), not on the roots of the expanded product; fitPreciseFromStarts
    // sets it for the start of the exact likelihood.
    bool maByFactors = false;
};

enum class PreciseStop {
    SumConverged,  // relative change of SS within sumTolerance
    StepConverged, // step within stepTolerance
    PassLimit,     // maxPasses passes
    NoDescent,     // the damping grew past any useful size without lowering SS
    ZeroSum,       // every residual is 0 (nothing left to fit)
    Cancelled      // onPass returned false; beta holds the best point so far
};

// The code a fit note keeps for the stop ("sum-converged", "pass-limit", ...).
std::string preciseStopName(PreciseStop stop);

struct PreciseFitResult {
    std::vector<double> beta; // as ArmaStructure lays it out
    ExpandedArma model;       // at beta (no Jacobian)
    double ss = 0;            // at beta, over residualCount residuals
    int residualCount = 0;    // n - K + 1
    int passes = 0;           // over all refinements
    int reflections = 0;      // how often the MA part was reflected
    PreciseStop stop = PreciseStop::SumConverged;
    // With exactLikelihood: the exact fit's deviance (NaN when it could not be formed).
    bool exact = false;
    double deviance = std::numeric_limits<double>::quiet_NaN();
    // What the fit minimised: the deviance of an exact fit, else the sum of squares.
    double criterion() const { return exact ? deviance : ss; }
};

// The start the fit takes when none is given: mu the mean of w (when withMean), every
// coefficient 0.
std::vector<double> defaultPreciseStart(const ArmaStructure& structure, std::span<const double> w);

// A start by the Hannan-Rissanen regressions: a long autoregression gives residual
// estimates, then w_t - mean is regressed on the lagged values at every AR factor's lags
// and the lagged residual estimates at every MA factor's lags, one coefficient each
// (theta = minus those coefficients). Returns beta as the structure lays it out, or
// nothing when the series is too short for the regressions or they are singular.
std::vector<double> hannanRissanenStart(const ArmaStructure& structure, std::span<const double> w);

// Minimises the conditional sum of squares from `start` (parameterCount() values;
// empty means defaultPreciseStart). An MA factor of the start outside the unit circle
// is reflected before the first pass. onPass, when set, is told each pass number (from
// 1, counted over all refinements) before it runs; false stops the fit. Throws
// std::invalid_argument when K <= arLags, K > n + 1 or start has the wrong size.
PreciseFitResult fitPrecise(const ArmaStructure& structure, std::span<const double> w,
                            const PreciseFitSettings& settings, std::span<const double> start = {},
                            const std::function<bool(int pass)>& onPass = {});

// The fit from the default start, then from the Hannan-Rissanen start when it can be
// formed and differs; the lower finite criterion wins, the first on a tie. The
// automatic search and the ARIMA step both fit this way, so the model the search ranks
// is the one the step keeps. Nothing when neither start gives a finite fit; a cancelled
// fit comes back with its stop Cancelled. Passes are counted over both fits for onPass.
std::optional<PreciseFitResult> fitPreciseFromStarts(const ArmaStructure& structure, std::span<const double> w,
                                                     const PreciseFitSettings& settings,
                                                     const std::function<bool(int pass)>& onPass = {});

// Replaces every root of each MA factor inside the unit circle (in B) by its reciprocal,
// i.e. every modulus of ModelHealth above 1 by its inverse; returns whether anything
// changed. Factors whose lags are not g, 2g, ..., kg are left alone.
bool reflectMaToInvertible(const ArmaStructure& structure, std::span<double> beta);

} // namespace veltrana

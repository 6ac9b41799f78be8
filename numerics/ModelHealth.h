#pragma once
// Model health: where the roots of the fitted AR and MA polynomials lie.
//
// For coefficients c_1..c_k of a polynomial 1 - c_1 B - ... - c_k B^k (the AR part
// 1 - phi_1 B - ..., or the MA part 1 - theta_1 B - ... as the fit's recursion uses
// theta) the moduli reported are those of the roots of z^k - c_1 z^(k-1) - ... - c_k,
// the reciprocals of the roots in B. The AR part is stationary, and the MA part
// invertible, when every such modulus is below 1; "root modulus 1.41" of an MA(1)
// means theta_1 = 1.41. A polynomial without coefficients has no roots (modulus 0).
#include <complex>
#include <span>
#include <vector>

namespace veltrana {

// A modulus at least this close to 1 counts as on the unit circle (a unit root typed
// as 1 comes back from the root finder within a few ulps of 1).
constexpr double kUnitCircleMargin = 1e-9;

// The roots z of z^k - c_1 z^(k-1) - ... - c_k for c = coefficients (c[0] = c_1).
// Trailing zero coefficients give roots at 0. At most a few hundred coefficients.
std::vector<std::complex<double>> reciprocalRoots(std::span<const double> coefficients);

// The largest modulus of reciprocalRoots (0 without coefficients).
double largestRootModulus(std::span<const double> coefficients);

// The sign of largestRootModulus(coefficients) - limit (limit > 0), with the same answer
// as the roots give: a closed form (two coefficients) or a Schur-Cohn step-down settles
// it without them unless the largest modulus lies within a hair of the limit, where the
// roots decide.
int compareLargestRootModulus(std::span<const double> coefficients, double limit);

// Whether a largest modulus counts as on or outside the unit circle.
inline bool outsideUnitDisc(double largestModulus) {
    return largestModulus >= 1.0 - kUnitCircleMargin;
}

struct ModelHealth {
    double arRootMax = 0; // largest modulus for the AR part of the differenced series
    double maRootMax = 0; // largest modulus for the MA part
    bool stationary() const { return !outsideUnitDisc(arRootMax); }
    bool invertible() const { return !outsideUnitDisc(maRootMax); }
    bool healthy() const { return stationary() && invertible(); }
};

// phi and theta as the fit's recursion uses them (phi[0] = phi_1, theta[0] = theta_1).
ModelHealth modelHealth(std::span<const double> phi, std::span<const double> theta);

} // namespace veltrana

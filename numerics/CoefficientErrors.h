#pragma once
// Standard errors of fitted coefficients from the Jacobian of the residuals: with J the
// m x P matrix d a_t / d beta_k at the fitted beta, the covariance is sigma^2 (J'J)^-1, as
// a least-squares fit reads it. The Jacobian is taken by central differences of the
// residual function, so any parametrisation (a seasonal product, a mean written through
// the constant) is handled alike.
#include <functional>
#include <span>
#include <vector>

namespace veltrana {

using ResidualFunction = std::function<std::vector<double>(std::span<const double> beta)>;

// One standard error per coefficient; NaN for all when J'J is singular or sigma2 is not
// positive and finite.
std::vector<double> coefficientStandardErrors(const ResidualFunction& residuals, std::span<const double> beta,
                                              double sigma2);

} // namespace veltrana

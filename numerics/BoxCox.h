#pragma once
// The Box-Cox transform of a series before its closing model, its inverse for the
// forecast and its bounds, and Guerrero's choice of lambda.
//     z = (sign(y) |y|^lambda - 1) / lambda   (lambda != 0),   z = log y   (lambda = 0)
// The signed power keeps the transform defined for y <= 0 when lambda > 0; log and
// lambda <= 0 need positive values (firstNonPositive finds the first that is not).
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace veltrana {

// lambda as forecasters bound it.
inline constexpr double kBoxCoxLowest = -1.0;
inline constexpr double kBoxCoxHighest = 2.0;

enum class TransformKind { None, Log, BoxCox, Auto };

// The transform a plan asks for: Log is BoxCox with lambda 0; Auto takes Guerrero's
// lambda, and holds it in `lambda` once chosen.
struct SeriesTransform {
    TransformKind kind = TransformKind::None;
    double lambda = 0;
    bool active() const { return kind != TransformKind::None; }
    bool operator==(const SeriesTransform&) const = default;
};

double boxCox(double y, double lambda);
// boxCox of each value, in float as the working series holds them.
std::vector<float> boxCoxValues(std::span<const float> values, double lambda);
// The inverse: exp(z) for lambda 0, else sign(lambda z + 1) |lambda z + 1|^(1 / lambda).
// For lambda < 0, z at or beyond -1 / lambda has no preimage and gives +infinity.
double inverseBoxCox(double z, double lambda);
// The mean of the inverse of a normal z with this variance (a second-order expansion):
// inverse(z) (1 + variance (1 - lambda) / (2 (lambda z + 1)^2)); for lambda 0, exp(z) (1 + variance / 2).
double biasAdjustedInverse(double z, double variance, double lambda);

// Whether lambda needs every value positive (log, lambda <= 0).
bool needsPositiveValues(double lambda);
// The index of the first value that is zero or negative (or not a number).
std::optional<std::size_t> firstNonPositive(std::span<const double> y);

// Guerrero's lambda: the last floor(n / m) whole groups of m = max(period, 2) values,
// each group's mean and standard deviation; the lambda in [lower, upper] that minimises
// the coefficient of variation of sd / mean^(1 - lambda) over the groups (Brent's
// minimiser). Needs positive values and at least two groups of two; otherwise 1.
double guerreroLambda(std::span<const double> y, int period, double lower = kBoxCoxLowest,
                      double upper = kBoxCoxHighest);
// The criterion Guerrero's lambda minimises.
double guerreroVariation(std::span<const double> y, int period, double lambda);

} // namespace veltrana

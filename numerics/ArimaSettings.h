#pragma once
// The settings of one ARIMA fit: ten of the eleven values of the ARIMA record
// (workfiles/ArimaRecord.h reads and writes the record, the zero-data switch with it).
#include "numerics/ArimaLimits.h"

#include <cstdint>

namespace veltrana {

struct ArimaSettings {
    std::int32_t analysisCount = 0;  // N: leading values of "data0.tmp" the fit takes
    std::int32_t d = 1;              // order of differencing
    std::int32_t p = 7;              // autoregressive order
    std::int32_t q = 1;              // moving-average order
    float initialDamping = 0.5f;     // lambda0 of the refinement
    float dampingFactor = 2.3f;      // F
    float tolerance = 0.0001f;       // epsilon, in the scaled unit for the mean
    std::int32_t maStartMethod = 2;  // 1 linear iteration, anything else Newton-Raphson
    float scaleDivisor = 1000000.0f; // s: the fit works on value / s
    std::int32_t firstResidual = 66; // K: first position of the differenced series with a residual
};

// Whether the ARIMA model refines a constant (a mean of the differenced series: the
// level when d + D = 0, the drift when d + D = 1). Auto: the float fit always does, the
// seasonal fit while d + D < 2, and the automatic search tries both where d + D < 2 and
// keeps the lower AICc. No (and Yes after two differences) takes the precise fit.
enum class ConstantChoice { Auto, Yes, No };

// Whether a fit refines the constant: Auto keeps a mean in every non-seasonal fit and in
// a seasonal one while d + D < 2.
inline bool refinesConstant(ConstantChoice choice, bool seasonal, int d, int D) {
    if (choice != ConstantChoice::Auto) return choice == ConstantChoice::Yes;
    return !seasonal || d + D < 2;
}

// How a search ranked by the exact likelihood covers its candidates.
enum class SearchKind {
    // Every candidate screened by a short conditional fit and its exact criterion there;
    // the full fit, in waves, only for the candidates whose screen is within kPruneMargin
    // of the best fully fitted criterion so far (of the lowest screen before any is). The
    // same winner as Exhaustive on almost every series.
    Pruned,
    Exhaustive // every candidate refined
};

} // namespace veltrana

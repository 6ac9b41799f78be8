#pragma once
// The transform before the closing model, shared by the run, "Forecast !", the batch and
// the windows: lambda chosen and checked on the series, the model's values, and the
// forecast and its bounds taken back to the series' scale.
//
// The point forecast taken back is the median of the forecast distribution (the inverse
// of the model's forecast); the bounds are the inverse of the model's bounds, so they keep
// their coverage. Without a transform nothing here runs.
#include "i18n/Language.h"
#include "numerics/BoxCox.h"
#include "numerics/ForecastModel.h"
#include "numerics/Intervals.h"
#include "numerics/PointForecast.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltrana {

struct TransformChoice {
    SeriesTransform transform; // kind None: no transform; Auto: lambda chosen below
    // Log and lambda <= 0 (and Auto) need positive values: the first that is not.
    std::optional<std::size_t> badIndex;
    double badValue = 0;
    bool ok() const { return !badIndex; }
};

// The transform asked for on the series the closing model fits: Auto takes Guerrero's
// lambda over groups of the period (2 without a season), every lambda as the working
// file keeps it (six significant digits).
TransformChoice chooseTransform(const SeriesTransform& asked, std::span<const double> series, int period);
TransformChoice chooseTransform(const SeriesTransform& asked, std::span<const float> series, int period);

// The refusal of a series the transform cannot take: names the value and its position.
std::string transformRefusalText(const TransformChoice& choice, Language language);
// The transform with trend steps: refused (they would be fitted on the untransformed series).
extern const Text kTransformAfterTrends;

// The model's values of a series in double (the search's, the methods'): each value taken
// through float as the working series holds it, transformed, and kept in float, so the
// search sees what the fit of "data0.tmp" sees.
std::vector<double> modelSearchValues(std::span<const double> values, double lambda);
// A method's forecast of the model's values taken back: the mean (the median on the
// series' scale, or with `biasAdjust` the mean) and every band.
void untransformMethodForecast(PointForecast& forecast, double lambda, bool biasAdjust = false);

// The ARIMA window's "O. K." (and the smoothing and Theta windows'): the transform chosen
// on the first `count` values of the imported series, over `period` (Guerrero's groups),
// and kept in "transform.tmp" (removed for none). Refused, and the file removed, after
// trend steps or on a value the transform cannot take.
struct TransformKept {
    TransformChoice choice;
    bool afterTrends = false;
    bool written = true;
    bool ok() const { return !afterTrends && choice.ok() && written; }
    std::string message(Language language) const; // empty when ok
};
TransformKept keepTransform(const SeriesTransform& asked, int count, int period);

// The windows' choice: a list (none, log, Box-Cox with the lambda in the field beside it,
// Box-Cox with Guerrero's lambda) and the lambda field.
struct TransformCaptions {
    Text label;
    Text none, log, boxCox, automatic;
    Text lambdaOutside; // the field's lambda is not a number from -1 to 2
};
extern const TransformCaptions kTransformCaptions;
// The list's rows in order.
inline constexpr TransformKind kTransformRows[] = {TransformKind::None, TransformKind::Log, TransformKind::BoxCox,
                                                   TransformKind::Auto};
// The field's text as a lambda in [-1, 2] (a decimal comma allowed); none otherwise.
std::optional<double> lambdaOfText(std::string text);

// The means of the forecast distributions (numerics/BoxCox.h biasAdjustedInverse) from the
// model's centres and standard errors; a step without a standard error keeps the median.
std::vector<double> biasAdjustedMeans(std::span<const double> centre, std::span<const double> standardError,
                                      double lambda);
// The standard errors of a method's forecast of the model's values: its 95% band's
// half-width over the normal quantile (empty without that band).
std::vector<double> methodStandardErrors(const PointForecast& modelForecast);
// The list values of a forecast replaced (the chart's forecast in tenths with them).
void setForecastValues(ForecastOutcome& outcome, const std::vector<double>& values);

// lambda of the transform, 0 for log.
double lambdaOf(const SeriesTransform& transform);
// "log", "boxcox 0.5", "auto 0.123": the report's words.
std::string transformName(const SeriesTransform& transform);

// The forecast of the model's values taken back: the list values, the chart's forecast
// and series (in tenths) and its scale; the bounds likewise, each inverted, and they keep
// the model's centre and standard errors so that other levels are inverted too.
void untransformForecast(ForecastOutcome& outcome, double lambda);
void untransformIntervals(ForecastIntervals& intervals, const std::vector<double>& modelCentre, double lambda);
// Bounds in the series' scale for a forecast of the model (the methods' bands): each
// band's values inverted.
std::vector<double> untransformed(std::span<const double> values, double lambda);

} // namespace veltrana

/*
 * Chooses and checks the Box-Cox or log transform of a series, and takes forecasts and bounds made
 * on the transformed values back to the series' scale. keepTransform reads the working series,
 * lets chooseTransform settle lambda and stores the outcome in the working file. On the way back
 * the list values are inverted first and the chart's numbers are derived from them. The functions
 * that invert in place must run once per forecast, since nothing marks a forecast as already
 * inverted.
 */
#include "session/SeriesTransform.h"

#include "common/NumberFormat.h"
#include "session/AutoSearchSeries.h"
#include "session/FaultTexts.h"
#include "workfiles/TransformFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace veltrana {

const Text kTransformAfterTrends{"The transform of the series cannot follow trend steps: remove them or the transform",
                                 "Преобразование ряда нельзя применять после шагов тренда: уберите их или преобразование"};

namespace {

const Text kNeedsPositive{"The transform %1 needs positive values: value %2 at position %3 is not positive",
                          "Преобразованию %1 нужны положительные значения: значение %2 в позиции %3 не положительно"};

} // namespace

TransformChoice chooseTransform(const SeriesTransform& asked, std::span<const double> series, int period) {
    TransformChoice c;
    c.transform = asked;
    if (!asked.active()) return c;
    if (asked.kind == TransformKind::Log) c.transform.lambda = 0;
    // Auto is checked before its lambda is known, so it refuses a non-positive value whatever
    // lambda would have come out. On a refusal the function returns without choosing or rounding
    // lambda.
    if (asked.kind == TransformKind::Auto || needsPositiveValues(lambdaOf(c.transform)))
        if (const auto bad = firstNonPositive(series)) {
            c.badIndex = *bad;
            c.badValue = series[*bad];
            return c;
        }
    if (asked.kind == TransformKind::Auto)
        c.transform.lambda = storedLambda(guerreroLambda(series, period >= 2 ? period : 2));
    else
        c.transform.lambda = storedLambda(c.transform.lambda);
    return c;
}

// Widening float to double is exact, so both overloads judge the same values. The vector of
// doubles selects the double overload, so this does not call itself.
TransformChoice chooseTransform(const SeriesTransform& asked, std::span<const float> series, int period) {
    const std::vector<double> y(series.begin(), series.end());
    return chooseTransform(asked, y, period);
}

std::string transformRefusalText(const TransformChoice& choice, Language language) {
    if (choice.ok()) return {};
    // Auto is named without a lambda, because a refused choice never got one.
    const std::string name =
        choice.transform.kind == TransformKind::Log ? "log"
        : choice.transform.kind == TransformKind::Auto ? "auto"
                                                        : "boxcox," + formatReal(choice.transform.lambda);
    // badIndex counts from 0 and the message from 1, so a bad first value is reported at position
    // 1.
    return fillText(kNeedsPositive, language,
                    {name, formatListNumber(choice.badValue, '.'), formatInt(static_cast<long long>(*choice.badIndex) + 1)});
}

std::vector<double> modelSearchValues(std::span<const double> values, double lambda) {
    std::vector<double> z;
    z.reserve(values.size());
    for (double v : values)
        z.push_back(static_cast<float>(boxCox(static_cast<float>(v), lambda)));
    return z;
}

void untransformMethodForecast(PointForecast& forecast, double lambda, bool biasAdjust) {
    // The standard errors come from the 95% band on the model's scale, so the mean has to be
    // computed before the loop below inverts the bands.
    forecast.mean = biasAdjust ? biasAdjustedMeans(forecast.mean, methodStandardErrors(forecast), lambda)
                               : untransformed(forecast.mean, lambda);
    for (ForecastBand& band : forecast.bands) {
        band.lower = untransformed(band.lower, lambda);
        band.upper = untransformed(band.upper, lambda);
    }
}

// The first reason that applies wins. Trend steps come first because keepTransform then skips the
// choice, which would look valid here.
std::string TransformKept::message(Language language) const {
    if (afterTrends) return kTransformAfterTrends.pick(language);
    if (!choice.ok()) return transformRefusalText(choice, language);
    if (!written) return workingFileNotWritten(files::kTransform, language);
    return {};
}

TransformKept keepTransform(const SeriesTransform& asked, int count, int period) {
    TransformKept kept;
    kept.choice.transform = asked;
    if (asked.active()) {
        const AutoSeries series = autoSearchSeries(count);
        kept.afterTrends = series.trendSteps > 0;
        if (!kept.afterTrends) kept.choice = chooseTransform(asked, series.values, period);
    }
    // written still has its default true here, so ok() tests only the trend steps and the choice.
    // A refused transform is replaced by the default one, so an earlier transform does not stay in
    // the file.
    const SeriesTransform keep = kept.ok() || !asked.active() ? kept.choice.transform : SeriesTransform{};
    kept.written = writeTransform(keep);
    return kept;
}

// The designated initialisers must keep the order in which TransformCaptions declares its members.
const TransformCaptions kTransformCaptions{
    .label = {"Transform:", "Преобразование:"},
    .none = {"none", "нет"},
    .log = {"log", "логарифм"},
    .boxCox = {"Box-Cox, lambda:", "Бокс-Кокс, лямбда:"},
    .automatic = {"Box-Cox, Guerrero's lambda", "Бокс-Кокс, лямбда Герреро"},
    .lambdaOutside = {"The lambda of the Box-Cox transform must be a number from -1 to 2: %1",
                      "Лямбда преобразования Бокса-Кокса должна быть числом от -1 до 2: %1"},
};

// Takes the text by value to edit it: " 0,5 " becomes "0.5" and gives 0.5. An empty or blank field
// gives none.
std::optional<double> lambdaOfText(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    const auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    text = text.substr(first, last - first + 1);
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up, so "0.5x" fails. The range test is written as a negation so
    // that NaN, which from_chars can return and which fails every comparison, is refused too.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !(v >= kBoxCoxLowest && v <= kBoxCoxHighest))
        return std::nullopt;
    return v;
}

std::vector<double> biasAdjustedMeans(std::span<const double> centre, std::span<const double> standardError,
                                      double lambda) {
    std::vector<double> mean;
    mean.reserve(centre.size());
    // The inverse takes a variance, hence the square.
    for (std::size_t l = 0; l < centre.size(); ++l)
        mean.push_back(l < standardError.size()
                           ? biasAdjustedInverse(centre[l], standardError[l] * standardError[l], lambda)
                           : inverseBoxCox(centre[l], lambda));
    return mean;
}

std::vector<double> methodStandardErrors(const PointForecast& f) {
    std::vector<double> se;
    for (const ForecastBand& band : f.bands)
        if (band.level == 95)
            for (std::size_t l = 0; l < band.lower.size() && l < band.upper.size(); ++l)
                se.push_back((band.upper[l] - band.lower[l]) / (2 * kZ95));
    return se;
}

// List values are in full units and the chart's forecast in tenths, so 250 is stored as 25. The
// chart's forecast keeps its length, and surplus values reach only the list.
void setForecastValues(ForecastOutcome& outcome, const std::vector<double>& values) {
    outcome.listValues = values;
    for (std::size_t l = 0; l < outcome.result.forecast.size() && l < values.size(); ++l)
        outcome.result.forecast[l] = static_cast<float>(values[l] / 10);
}

double lambdaOf(const SeriesTransform& transform) {
    // Log ignores the lambda field, which a caller may have left at some other value.
    return transform.kind == TransformKind::Log ? 0.0 : transform.lambda;
}

std::string transformName(const SeriesTransform& t) {
    switch (t.kind) {
    case TransformKind::None: return "none";
    case TransformKind::Log: return "log";
    case TransformKind::BoxCox: return "boxcox " + formatReal(t.lambda);
    case TransformKind::Auto: return "auto " + formatReal(t.lambda);
    }
    return {};
}

void untransformForecast(ForecastOutcome& outcome, double lambda) {
    for (double& v : outcome.listValues)
        v = inverseBoxCox(v, lambda);
    ForecastResult& r = outcome.result;
    for (std::size_t l = 0; l < r.forecast.size() && l < outcome.listValues.size(); ++l)
        r.forecast[l] = static_cast<float>(outcome.listValues[l] / 10);
    // The inverse is not linear, so tenths are scaled up before it and down after it. With lambda
    // 0, 0.3 stands for 3 and gives exp(3) / 10, about 2.0, whereas inverting 0.3 directly would
    // give about 1.35.
    for (float& x : r.series)
        x = static_cast<float>(inverseBoxCox(static_cast<double>(x) * 10, lambda) / 10);
    // The sign flag and scale are rebuilt because the old ones described the transformed values.
    // The forecast affects only the flag; the scale is the largest magnitude in the series, or 0
    // if it is empty.
    r.anyNegative = false;
    r.scale = r.series.empty() ? 0.0f : std::fabs(r.series.front());
    for (float v : r.forecast)
        if (v < 0) r.anyNegative = true;
    for (float x : r.series) {
        if (x < 0) r.anyNegative = true;
        r.scale = std::max(r.scale, std::fabs(x));
    }
}

std::vector<double> untransformed(std::span<const double> values, double lambda) {
    std::vector<double> y;
    y.reserve(values.size());
    for (double v : values)
        y.push_back(inverseBoxCox(v, lambda));
    return y;
}

void untransformIntervals(ForecastIntervals& intervals, const std::vector<double>& modelCentre, double lambda) {
    if (!intervals.bounds) return;
    ForecastBounds& b = *intervals.bounds;
    // The four fixed bounds and the list of bands are separate storage, so both are inverted.
    for (std::vector<double>* bound : {&b.lower80, &b.upper80, &b.lower95, &b.upper95})
        *bound = untransformed(*bound, lambda);
    for (ForecastBand& band : b.bands) {
        band.lower = untransformed(band.lower, lambda);
        band.upper = untransformed(band.upper, lambda);
    }
    // The centre is stored uninverted beside lambda, so it must be on the model's scale.
    // untransformForecast overwrites listValues in place, so a centre taken from there has to be
    // copied beforehand.
    b.centre = modelCentre;
    b.lambda = lambda;
}

} // namespace veltrana

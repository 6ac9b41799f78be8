#pragma once
// The ARIMA step with a seasonal part: always the precise conditional least squares, on
// the full multiplicative polynomial, with residuals from the earliest position the
// orders allow (p + sP + 1 of the differenced series).
#include "numerics/PreciseFit.h"
#include "workfiles/ArimaParameters.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/FitMode.h"
#include "workfiles/SeasonalPart.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace veltrana {

enum class SeasonalFitStatus { Done, Refused, Cancelled };

enum class SeasonalRefusal {
    None,
    NoArimaRecord, // "arma.tmp" missing or short
    NoDataFile,    // "data0.tmp" missing or short of the analysis count
    PeriodTooLong, // s > N / 3
    TooFewValues,  // fewer than kResidualsPerParameter residuals per parameter
    CannotWrite    // "par.tmp", "seasonal.tmp" or "fitinfo.tmp" could not be written
};

struct SeasonalFitOutcome {
    SeasonalFitStatus status = SeasonalFitStatus::Refused;
    SeasonalRefusal refusal = SeasonalRefusal::None;
    int analysisCount = 0;               // N
    int limit = 0;                       // PeriodTooLong: the longest period; TooFewValues: the values needed
    int passes = 0;
    double ss = 0;     // at the fitted parameters, in the scaled unit squared
    int residuals = 0; // m
};

// The fit in memory on (at least) the first N values as the step reads them; reads and
// writes no file.
struct SeasonalModelFit {
    SeasonalFitOutcome outcome;
    bool withMean = false;
    std::vector<double> phi, Phi, theta, Theta;
    double c0 = 0; // (1 - sum phi)(1 - sum Phi) mu
    PreciseStop stop = PreciseStop::SumConverged;
    int reflections = 0;
};
SeasonalModelFit fitSeasonalModel(const ArimaSettings& arima, const SeasonalSettings& seasonal,
                                  ConstantChoice constant, std::span<const float> values,
                                  const std::function<bool(int pass)>& onPass = {}, bool exact = false);
// The text of "par.tmp" for a seasonal fit: phi, c0, theta (the non-seasonal factors).
std::string seasonalParametersText(const SeasonalModelFit& fit);

// Fits the model of "arma.tmp" and "seasonal.tmp" to the first N values of "data0.tmp"
// (divided by the record's scale divisor); writes "par.tmp" in its saved-analysis format (the
// non-seasonal phi, c0 = (1 - sum phi)(1 - sum Phi) mu, theta) and the seasonal
// coefficients into "seasonal.tmp". onPass as in the precise fit: false cancels. exact:
// on to the exact likelihood's maximum, as the automatic search ranks.
SeasonalFitOutcome fitSeasonalArima(ConstantChoice constant = ConstantChoice::Auto,
                                    const std::function<bool(int pass)>& onPass = {}, bool exact = false);

// The refusal of a period longer than a third of `count` values; nothing when it fits.
std::optional<SeasonalFitOutcome> periodTooLong(int period, int count);

// The refusals named before any arithmetic, from the settings and the count alone.
SeasonalFitOutcome checkSeasonalFit(const ArimaSettings& arima, const SeasonalSettings& seasonal,
                                    ConstantChoice constant = ConstantChoice::Auto);

} // namespace veltrana

/*
 * Fits an ARIMA model with a seasonal part, in memory or from the working files. fitSeasonalArima
 * clears the old results, reads the record, the seasonal part and the series, and passes them to
 * fitSeasonalModel, which checks the settings, scales and differences the values and runs the
 * precise fit. Only a completed fit is written back. Every exit reports through
 * SeasonalFitOutcome, where a refusal other than None tells why there is no model.
 */
#include "session/SeasonalFit.h"

#include "common/NumberFormat.h"
#include "workfiles/TransformFile.h"
#include "workfiles/WorkingSeries.h"
#include "workfiles/FitMode.h"
#include "numerics/OrderSearch.h"
#include "numerics/PreciseFit.h"
#include "numerics/UnitRoot.h"

namespace veltrana {

std::optional<SeasonalFitOutcome> periodTooLong(int period, int count) {
    // Integer division rounds the limit down: with 100 values a period of 33 passes and 34 is
    // refused with limit 33. The status needs no setting, as an outcome starts as Refused.
    if (period <= count / 3) return std::nullopt;
    SeasonalFitOutcome out;
    out.refusal = SeasonalRefusal::PeriodTooLong;
    out.analysisCount = count;
    out.limit = count / 3;
    return out;
}

SeasonalFitOutcome checkSeasonalFit(const ArimaSettings& a, const SeasonalSettings& s, ConstantChoice constant) {
    SeasonalFitOutcome out;
    out.analysisCount = a.analysisCount;
    const int N = a.analysisCount;
    if (const auto tooLong = periodTooLong(s.period, N)) return *tooLong;
    const int parameters = a.p + a.q + s.P + s.Q + (refinesConstant(constant, true, a.d, s.D) ? 1 : 0);
    // For (1,1,1)(0,1,1)12 this is 1 + 12 + 1 + 0 = 14 values that yield no residual. The three
    // coefficients, and the constant if it is fitted, must then be covered by the rest. The limit
    // reported below is the smallest N that passes this same test, so the two expressions must
    // change together.
    const int lost = a.d + s.D * s.period + a.p + s.P * s.period; // differences and AR start
    if (N - lost < kResidualsPerParameter * parameters) {
        out.refusal = SeasonalRefusal::TooFewValues;
        out.limit = lost + kResidualsPerParameter * parameters;
        return out;
    }
    // Done here means only that the settings pass; no fit has been made.
    out.status = SeasonalFitStatus::Done;
    return out;
}

SeasonalModelFit fitSeasonalModel(const ArimaSettings& a, const SeasonalSettings& s, ConstantChoice constant,
                                  std::span<const float> values, const std::function<bool(int pass)>& onPass,
                                  bool exact) {
    SeasonalModelFit fit;
    SeasonalFitOutcome& out = fit.outcome;
    out = checkSeasonalFit(a, s, constant);
    if (out.refusal != SeasonalRefusal::None) return fit;
    // The check has just left Done in the outcome. It is set back so that no early return below
    // can look like a completed fit.
    out.status = SeasonalFitStatus::Refused;
    // The divisor is tested with the length because the loop below divides by it.
    if (static_cast<int>(values.size()) < a.analysisCount || a.scaleDivisor == 0) {
        out.refusal = SeasonalRefusal::NoDataFile;
        return fit;
    }
    std::vector<double> w;
    for (int i = 0; i < a.analysisCount; ++i)
        w.push_back(static_cast<double>(values[static_cast<size_t>(i)]) / a.scaleDivisor);
    // Seasonal differences come first, then the plain ones; the operators commute, so the order
    // does not change the model. Each seasonal pass shortens w by a whole period and each plain
    // one by a single value, which is what the check counted as lost.
    for (int i = 0; i < s.D; ++i)
        w = difference(w, s.period);
    for (int i = 0; i < a.d; ++i)
        w = difference(w);

    // The same call as in checkSeasonalFit, so the parameters fitted are those that were counted
    // there.
    fit.withMean = refinesConstant(constant, true, a.d, s.D);
    const ArmaStructure structure = ArmaStructure::seasonal(a.p, a.q, s.period, s.P, s.Q, fit.withMean);
    PreciseFitSettings settings;
    // The first position whose autoregressive lags all lie inside w: 14 for p = 1, P = 1 and
    // period 12.
    settings.firstResidual = structure.arLags() + 1;
    settings.exactLikelihood = exact;
    // The two starts of the automatic search, so the step keeps the model it ranked.
    const std::optional<PreciseFitResult> best = fitPreciseFromStarts(structure, w, settings, onPass);
    // No result at all is treated like a cancelled one, and no coefficients are taken from either.
    if (!best || best->stop == PreciseStop::Cancelled) {
        out.status = SeasonalFitStatus::Cancelled;
        return fit;
    }
    const PreciseFitResult& r = *best;
    out.passes = r.passes;
    out.ss = r.ss;
    out.residuals = r.residualCount;
    fit.stop = r.stop;
    fit.reflections = r.reflections;
    // beta: [mu], phi_1..p, Phi_1..P, theta_1..q, Theta_1..Q.
    const std::vector<double>& b = r.beta;
    // The slices start after the mean, if there is one, and must follow the order of beta exactly.
    // Theta takes everything up to the end, so nothing may be added to beta behind it.
    const int f = structure.firstCoefficient();
    const double mu = fit.withMean ? b[0] : 0.0;
    fit.phi.assign(b.begin() + f, b.begin() + f + a.p);
    fit.Phi.assign(b.begin() + f + a.p, b.begin() + f + a.p + s.P);
    fit.theta.assign(b.begin() + f + a.p + s.P, b.begin() + f + a.p + s.P + a.q);
    fit.Theta.assign(b.begin() + f + a.p + s.P + a.q, b.end());
    double phiSum = 0, PhiSum = 0;
    for (double v : fit.phi)
        phiSum += v;
    for (double v : fit.Phi)
        PhiSum += v;
    // Turns the mean of the differenced series into the constant of the model equation: phi = 0.5,
    // Phi = 0.2 and mu = 10 give 0.5 * 0.8 * 10 = 4. Without a mean it is 0.
    fit.c0 = (1 - phiSum) * (1 - PhiSum) * mu;
    out.status = SeasonalFitStatus::Done;
    return fit;
}

std::string seasonalParametersText(const SeasonalModelFit& fit) {
    // Through float, as the fit's callers store them.
    auto inFloat = [](const std::vector<double>& v) {
        std::vector<double> out;
        for (double x : v)
            out.push_back(static_cast<float>(x));
        return out;
    };
    // Phi and Theta are left out; fitSeasonalArima stores them unrounded in the seasonal part.
    return formatArimaParameters(inFloat(fit.phi), static_cast<float>(fit.c0), inFloat(fit.theta));
}

SeasonalFitOutcome fitSeasonalArima(ConstantChoice constant, const std::function<bool(int pass)>& onPass,
                                    bool exact) {
    SeasonalFitOutcome out;
    // As the float fit: "par.tmp" stays empty unless the fit completes, and an earlier
    // fit's note goes with its parameters.
    deleteFitInfo();
    // Done before anything is read, so a refusal or a cancelled fit cannot leave an earlier
    // model's parameters in place.
    if (!clearArimaParameters()) {
        out.refusal = SeasonalRefusal::CannotWrite;
        return out;
    }
    const ArimaRecordRead record = readArimaRecord();
    const std::optional<SeasonalPart> seasonal = readSeasonalPart();
    if (record.status != ArimaRecordStatus::Read || !seasonal) {
        out.refusal = SeasonalRefusal::NoArimaRecord;
        return out;
    }
    const ArimaSettings& a = record.settings;
    // Settings that cannot be fitted are refused before the series is read. fitSeasonalModel
    // repeats the check because it can also be called on its own.
    if (checkSeasonalFit(a, seasonal->settings, constant).refusal != SeasonalRefusal::None)
        return checkSeasonalFit(a, seasonal->settings, constant);
    // An unreadable series becomes an empty one, which the length test in fitSeasonalModel turns
    // into NoDataFile.
    const std::vector<float> values = readModelSeries(a.analysisCount).value_or(std::vector<float>{});
    const SeasonalModelFit fit = fitSeasonalModel(a, seasonal->settings, constant, values, onPass, exact);
    out = fit.outcome;
    if (out.status != SeasonalFitStatus::Done) return out;

    const std::string par = seasonalParametersText(fit);
    // Starts from the part as read, so its settings are written back unchanged beside the new
    // coefficients.
    SeasonalPart part = *seasonal;
    part.fitted = true;
    part.Phi = fit.Phi;
    part.Theta = fit.Theta;
    FitInfo info;
    info.precise = true;
    info.exact = exact;
    info.passes = out.passes;
    info.stop = preciseStopName(fit.stop);
    info.reflections = fit.reflections;
    // Recorded only for an explicit choice; under Auto the field stays as it was constructed.
    if (constant != ConstantChoice::Auto) info.constant = fit.withMean;
    info.parameters = par;
    // The writes stop at the first failure. The parameters are then cleared again so that they do
    // not pass for a completed fit; the result of clearing is dropped because the outcome is
    // already CannotWrite.
    if (!writeSeasonalPart(part) || !writeArimaParameters(par) || !writeFitInfo(info)) {
        (void)clearArimaParameters();
        out.status = SeasonalFitStatus::Refused;
        out.refusal = SeasonalRefusal::CannotWrite;
        return out;
    }
    return out;
}

} // namespace veltrana

#include "session/SeasonalFit.h"

#include "common/NumberFormat.h"
#include "common/SeriesReader.h"
#include "common/TextFiles.h"
#include "workfiles/FitMode.h"
#include "numerics/OrderSearch.h"
#include "numerics/PreciseFit.h"
#include "numerics/UnitRoot.h"

namespace veltrana {

std::optional<SeasonalFitOutcome> periodTooLong(int period, int count) {
    if (period <= count / 3) return std::nullopt;
    SeasonalFitOutcome out;
    out.refusal = SeasonalRefusal::PeriodTooLong;
    out.analysisCount = count;
    out.limit = count / 3;
    return out;
}

SeasonalFitOutcome checkSeasonalFit(const ArimaSettings& a, const SeasonalSettings& s) {
    SeasonalFitOutcome out;
    out.analysisCount = a.analysisCount;
    const int N = a.analysisCount;
    if (const auto tooLong = periodTooLong(s.period, N)) return *tooLong;
    const int parameters = a.p + a.q + s.P + s.Q + (seasonalModelHasMean(true, a.d, s.D) ? 1 : 0);
    const int lost = a.d + s.D * s.period + a.p + s.P * s.period; // differences and AR start
    if (N - lost < kResidualsPerParameter * parameters) {
        out.refusal = SeasonalRefusal::TooFewValues;
        out.limit = lost + kResidualsPerParameter * parameters;
        return out;
    }
    out.status = SeasonalFitStatus::Done;
    return out;
}

SeasonalFitOutcome fitSeasonalArima(const std::function<bool(int pass)>& onPass) {
    SeasonalFitOutcome out;
    // As the designed fit: "par.tmp" stays empty unless the fit completes, and an earlier
    // fit's note goes with its parameters.
    deleteFile(files::kFitInfo);
    if (!writeWholeFile(files::kArimaParams, "")) {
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
    const SeasonalSettings& s = seasonal->settings;
    out = checkSeasonalFit(a, s);
    if (out.refusal != SeasonalRefusal::None) return out;
    out.status = SeasonalFitStatus::Refused;
    const SeriesRead data = readSeries(files::kData0, a.analysisCount);
    if (static_cast<int>(data.values.size()) < a.analysisCount || a.scaleDivisor == 0) {
        out.refusal = SeasonalRefusal::NoDataFile;
        return out;
    }
    std::vector<double> w;
    for (float v : data.values)
        w.push_back(static_cast<double>(v) / a.scaleDivisor);
    for (int i = 0; i < s.D; ++i)
        w = difference(w, s.period);
    for (int i = 0; i < a.d; ++i)
        w = difference(w);

    const bool withMean = seasonalModelHasMean(true, a.d, s.D);
    const ArmaStructure structure = ArmaStructure::seasonal(a.p, a.q, s.period, s.P, s.Q, withMean);
    PreciseFitSettings settings;
    settings.firstResidual = structure.arLags() + 1;
    bool cancelled = false;
    const PreciseFitResult r = fitPrecise(structure, w, settings, {}, [&](int pass) {
        if (onPass && !onPass(pass)) cancelled = true;
        return !cancelled;
    });
    out.passes = r.passes;
    out.ss = r.ss;
    out.residuals = r.residualCount;
    if (cancelled) {
        out.status = SeasonalFitStatus::Cancelled;
        return out;
    }
    // beta: [mu], phi_1..p, Phi_1..P, theta_1..q, Theta_1..Q.
    const std::vector<double>& b = r.beta;
    const int f = structure.firstCoefficient();
    const double mu = withMean ? b[0] : 0.0;
    std::vector<double> phi(b.begin() + f, b.begin() + f + a.p);
    std::vector<double> Phi(b.begin() + f + a.p, b.begin() + f + a.p + s.P);
    std::vector<double> theta(b.begin() + f + a.p + s.P, b.begin() + f + a.p + s.P + a.q);
    std::vector<double> Theta(b.begin() + f + a.p + s.P + a.q, b.end());
    double phiSum = 0, PhiSum = 0;
    for (double v : phi)
        phiSum += v;
    for (double v : Phi)
        PhiSum += v;
    const double c0 = (1 - phiSum) * (1 - PhiSum) * mu;

    std::string par;
    for (double v : phi)
        par += formatReal(static_cast<float>(v)) + "\n";
    par += formatReal(static_cast<float>(c0)) + "\n";
    for (double v : theta)
        par += formatReal(static_cast<float>(v)) + "\n";
    SeasonalPart part = *seasonal;
    part.fitted = true;
    part.Phi = Phi;
    part.Theta = Theta;
    FitInfo info;
    info.precise = true;
    info.passes = r.passes;
    info.stop = preciseStopName(r.stop);
    info.reflections = r.reflections;
    info.parameters = par;
    if (!writeSeasonalPart(part) || !writeWholeFile(files::kArimaParams, par) || !writeFitInfo(info)) {
        (void)writeWholeFile(files::kArimaParams, "");
        out.refusal = SeasonalRefusal::CannotWrite;
        return out;
    }
    out.status = SeasonalFitStatus::Done;
    return out;
}

} // namespace veltrana

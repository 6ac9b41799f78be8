#include "session/ArimaFitStep.h"

#include "workfiles/ArimaParameters.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/FitMode.h"
#include "workfiles/TransformFile.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrana {

ArimaFitOutcome fitArima(const ArimaFitOptions& options, const ArimaProgress& progress) {
    ArimaFitOutcome out;
    // An empty "par.tmp" until the fit has its parameters: a refused, failed or
    // cancelled fit leaves nothing that could pass for a result.
    deleteFitInfo();
    if (!clearArimaParameters()) {
        out.refusal = ArimaRefusal::CannotWriteParameters;
        return out;
    }
    auto refuse = [&out](ArimaRefusal reason) { return refusedFit(out, reason); };

    const ArimaRecordRead record = readArimaRecord();
    if (record.status == ArimaRecordStatus::NoFile) return refuse(ArimaRefusal::NoArimaFile);
    if (record.status == ArimaRecordStatus::Incomplete) return refuse(ArimaRefusal::NoArimaRecord);
    const ArimaSettings& settings = record.settings;
    if (ArimaRefusal r = takeArimaRecord(out, settings); r != ArimaRefusal::None) return refuse(r);

    const std::optional<std::vector<float>> values = readModelSeries(settings.analysisCount);
    if (!values) return refuse(ArimaRefusal::NoDataFile);
    out = fitArimaModel(settings, *values, options, progress);
    if (out.status != ArimaFitStatus::Done && out.status != ArimaFitStatus::NotConverged) return out;

    const std::string text = arimaParametersText(out);
    if (!writeArimaParameters(text)) return refuse(ArimaRefusal::CannotWriteParameters);
    FitInfo info;
    info.precise = out.precise;
    info.exact = out.exact;
    info.passes = out.passes;
    info.stop = arimaStopName(out);
    info.reflections = out.reflections;
    if (options.constant != ConstantChoice::Auto) info.constant = out.withConstant;
    info.parameters = text;
    if (!writeFitInfo(info)) {
        // Parameters without their note would be reported as another fit's; a refused
        // fit leaves "par.tmp" empty. Should that write fail too, the refusal still says why.
        (void)clearArimaParameters();
        return refuse(ArimaRefusal::CannotWriteFitNote);
    }
    return out;
}

} // namespace veltrana

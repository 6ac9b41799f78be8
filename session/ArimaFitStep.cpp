#include "session/ArimaFitStep.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/AnalysisState.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/FitMode.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrana {

ArimaFitOutcome fitArima(const ArimaFitOptions& options, const ArimaProgress& progress) {
    ArimaFitOutcome out;
    // An empty "par.tmp" until the fit has its parameters: a refused, failed or
    // cancelled fit leaves nothing that could pass for a result.
    deleteFile(files::kFitInfo);
    if (!writeWholeFile(files::kArimaParams, "")) {
        out.refusal = ArimaRefusal::CannotWriteParameters;
        return out;
    }
    auto refuse = [&out](ArimaRefusal reason) { return refusedFit(out, reason); };

    const ArimaRecordRead record = readArimaRecord(files::kArimaRecords);
    if (record.status == ArimaRecordStatus::NoFile) return refuse(ArimaRefusal::NoArimaFile);
    if (record.status == ArimaRecordStatus::Incomplete) return refuse(ArimaRefusal::NoArimaRecord);
    const ArimaSettings& settings = record.settings;
    if (ArimaRefusal r = takeArimaRecord(out, settings); r != ArimaRefusal::None) return refuse(r);

    TokenReader data(files::kData0);
    if (!data.isOpen()) return refuse(ArimaRefusal::NoDataFile);
    std::vector<float> values;
    while (static_cast<int>(values.size()) < settings.analysisCount) {
        std::optional<float> v = data.readFloat();
        if (!v) break;
        values.push_back(*v);
    }
    out = fitArimaModel(settings, values, options, progress);
    if (out.status != ArimaFitStatus::Done && out.status != ArimaFitStatus::NotConverged) return out;

    const std::string text = arimaParametersText(out);
    if (!writeWholeFile(files::kArimaParams, text)) return refuse(ArimaRefusal::CannotWriteParameters);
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
        (void)writeWholeFile(files::kArimaParams, "");
        return refuse(ArimaRefusal::CannotWriteFitNote);
    }
    return out;
}

} // namespace veltrana

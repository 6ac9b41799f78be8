#include "workfiles/ArimaRecord.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"

namespace veltrana {

ArimaOrders presetOrders(ArimaPreset preset) {
    switch (preset) {
    case ArimaPreset::Variant1: return {1, 7, 1};
    case ArimaPreset::Variant2: return {0, 7, 4};
    case ArimaPreset::Variant3: return {0, 10, 4};
    }
    return {1, 7, 1};
}

ArimaSettings dialogSettings(int analysisCount, int d, int p, int q) {
    ArimaSettings settings;
    settings.analysisCount = analysisCount;
    settings.d = d;
    settings.p = p;
    settings.q = q;
    return settings;
}

std::string formatArimaRecord(const ArimaSettings& settings) {
    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += '\n';
    };
    line(formatInt(settings.analysisCount));
    line(formatInt(settings.d));
    line(formatInt(settings.zeroDataFlag));
    line(formatInt(settings.p));
    line(formatInt(settings.q));
    line(formatReal(settings.initialDamping));
    line(formatReal(settings.dampingFactor));
    line(formatReal(settings.tolerance));
    line(formatInt(settings.maStartMethod));
    line(formatReal(settings.scaleDivisor));
    line(formatInt(settings.firstResidual));
    return out;
}

bool appendArimaRecord(const ArimaSettings& settings, const std::string& path) {
    return appendToFile(path, formatArimaRecord(settings));
}

ArimaRecordRead readArimaRecord(const std::string& path) {
    return readArimaRecord(path, ArimaSettings{});
}

ArimaRecordRead readArimaRecord(const std::string& path, const ArimaSettings& start) {
    TokenReader in(path);
    return readArimaRecord(in, start);
}

ArimaRecordRead readArimaRecord(TokenReader& in, const ArimaSettings& start) {
    ArimaRecordRead result;
    result.settings = start;
    if (!in.isOpen()) return result;
    ArimaSettings& s = result.settings;
    const bool complete = in.readInto(s.analysisCount) && in.readInto(s.d) && in.readInto(s.zeroDataFlag) &&
                          in.readInto(s.p) && in.readInto(s.q) && in.readInto(s.initialDamping) &&
                          in.readInto(s.dampingFactor) && in.readInto(s.tolerance) &&
                          in.readInto(s.maStartMethod) && in.readInto(s.scaleDivisor) &&
                          in.readInto(s.firstResidual);
    result.status = complete ? ArimaRecordStatus::Read : ArimaRecordStatus::Incomplete;
    return result;
}

void ArimaDialogState::initialise() {
    m_closedByButton = 0;
    rereadSeriesLength();
}

void ArimaDialogState::rereadSeriesLength() {
    TokenReader in(files::kFileLength);
    in.readInto(m_seriesLength);
}

bool ArimaDialogState::okClicked(const ArimaSettings& settings) {
    if (!appendArimaRecord(settings)) return false;
    m_closedByButton += 1;
    return true;
}

bool ArimaDialogState::closed(const ArimaSettings& settings) {
    if (m_closedByButton != 0) return true;
    return appendArimaRecord(settings);
}

} // namespace veltrana

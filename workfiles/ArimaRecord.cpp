/*
 * Carries the ARIMA dialog's settings to the fit as an eleven-line text record: formats and
 * appends it, reads it back, and checks the copy in a saved analysis. The writer, the reader and
 * the check each spell out the same field order, so a change to one must be made in all three. The
 * dialog state at the end decides which close of the dialog writes a record.
 */
#include "workfiles/ArimaRecord.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/DataImport.h"

namespace veltrana {

// The braces are in the order d, p, q: Variant2 is d = 0, p = 7, q = 4.
ArimaOrders presetOrders(ArimaPreset preset) {
    switch (preset) {
    case ArimaPreset::Variant1: return {1, 7, 1};
    case ArimaPreset::Variant2: return {0, 7, 4};
    case ArimaPreset::Variant3: return {0, 10, 4};
    }
    // Reached only by a value outside the enum, which gets the orders of Variant1.
    return {1, 7, 1};
}

ArimaSettings dialogSettings(int analysisCount, int d, int p, int q) {
    // Fields not assigned below keep the defaults of ArimaSettings.
    ArimaSettings settings;
    settings.analysisCount = analysisCount;
    settings.d = d;
    settings.p = p;
    settings.q = q;
    return settings;
}

std::string formatArimaRecord(const ArimaSettings& settings, std::int32_t zeroDataFlag) {
    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += '\n';
    };
    line(formatInt(settings.analysisCount));
    line(formatInt(settings.d));
    line(formatInt(zeroDataFlag));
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

ArimaRecordRead readArimaRecord(const ArimaSettings& start) {
    return readArimaRecord(files::kArimaRecords, start);
}

ArimaRecordRead readArimaRecord(TokenReader& in, const ArimaSettings& start) {
    ArimaRecordRead result;
    result.settings = start;
    // The status is still NoFile here, and the settings are those of start.
    if (!in.isOpen()) return result;
    ArimaSettings& s = result.settings;
    // The && chain stops at the first field that cannot be read, so later fields keep their start
    // values. If the fourth field is bad, the count, d and the zero-data flag come from the file
    // and p onwards from start.
    const bool complete = in.readInto(s.analysisCount) && in.readInto(s.d) && in.readInto(result.zeroDataFlag) &&
                          in.readInto(s.p) && in.readInto(s.q) && in.readInto(s.initialDamping) &&
                          in.readInto(s.dampingFactor) && in.readInto(s.tolerance) &&
                          in.readInto(s.maStartMethod) && in.readInto(s.scaleDivisor) &&
                          in.readInto(s.firstResidual);
    result.status = complete ? ArimaRecordStatus::Read : ArimaRecordStatus::Incomplete;
    return result;
}

MemberCheck checkArimaRecordText(const std::string& text, ArimaOrders* orders) {
    const std::vector<std::string> tokens = splitTokens(text);
    constexpr int kFields = 11;
    MemberCheck check;
    // Fields 6, 7, 8 and 10 are reals, the others integers.
    for (int k = 0; k < kFields; ++k) {
        if (static_cast<std::size_t>(k) >= tokens.size()) {
            // No token at all is reported as Empty; a text that ends later reports how many fields
            // it had.
            check.fault = k == 0 ? MemberFault::Empty : MemberFault::TooFewValues;
            check.expected = kFields;
            check.found = k;
            return check;
        }
        // k counts from 0, so 5, 6, 7 and 9 are fields 6, 7, 8 and 10.
        const bool real = k == 5 || k == 6 || k == 7 || k == 9;
        const std::string& token = tokens[static_cast<std::size_t>(k)];
        const TokenKind kind = real ? realToken(token) : integerToken(token);
        if (kind != TokenKind::Number) {
            check.fault = kind == TokenKind::OutOfRange ? MemberFault::OutOfRange : MemberFault::NotANumber;
            check.position = k + 1;
            check.token = token;
            return check;
        }
    }
    // Takes the field's number counted from 1, as the reported position is, hence the - 1 for the
    // token.
    auto bad = [&](int position) {
        check.fault = MemberFault::BadRecord;
        check.position = position;
        check.token = tokens[static_cast<std::size_t>(position - 1)];
        return check;
    };
    *orders = {tokenInt(tokens[1]), tokenInt(tokens[3]), tokenInt(tokens[4])};
    // Positions 2, 4 and 5 are d, p and q; field 3, between them, is the zero-data switch. The
    // orders are already stored for the caller when a limit refuses them.
    if (orders->d < 0 || orders->d > kMaxDifferencing) return bad(2);
    if (orders->p < 0 || orders->p > kMaxArimaOrder) return bad(4);
    if (orders->q < 0 || orders->q > kMaxArimaOrder) return bad(5);
    return check;
}

void ArimaDialogState::initialise() {
    m_closedByButton = 0;
    rereadSeriesLength();
}

void ArimaDialogState::rereadSeriesLength() {
    readSeriesLength(m_seriesLength);
}

bool ArimaDialogState::okClicked(const ArimaSettings& settings) {
    // A failed write leaves the count alone, so the close that follows tries to append the record
    // again.
    if (!appendArimaRecord(settings)) return false;
    m_closedByButton += 1;
    return true;
}

bool ArimaDialogState::closed(const ArimaSettings& settings) {
    // After a successful "O. K." the count is 1 and the close writes nothing; initialise sets it
    // back to 0, so the next close without "O. K." appends again.
    if (m_closedByButton != 0) return true;
    return appendArimaRecord(settings);
}

} // namespace veltrana

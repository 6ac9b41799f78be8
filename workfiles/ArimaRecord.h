#pragma once
// The ARIMA record of "arma.tmp": eleven values, one per line. The dialog appends one
// record each time it closes; every reader takes the first record of the file.
#include "common/TokenReader.h"
#include "numerics/ArimaSettings.h"
#include "workfiles/AnalysisState.h"
#include "workfiles/MemberCheck.h"

#include <cstdint>
#include <string>

namespace veltrana {

// The orders the three presets set ("Variant 1" is also the dialog's initial state).
struct ArimaOrders {
    int d;
    int p;
    int q;
};
enum class ArimaPreset { Variant1, Variant2, Variant3 };
ArimaOrders presetOrders(ArimaPreset preset);

// The record with the dialog's fixed control values, for the given count and orders.
ArimaSettings dialogSettings(int analysisCount, int d, int p, int q);

// The eleven lines, each followed by "\n": integers in plain decimal, reals as "%g"
// prints them (0.5, 2.3, 0.0001, 1e+06). The third is the zero-data switch, which the
// fit does not take; the dialog and the runner write 0.
std::string formatArimaRecord(const ArimaSettings& settings, std::int32_t zeroDataFlag = 0);

// Appends the record to "arma.tmp" (or `path`), creating the file when missing.
// Returns false when the file could not be written.
[[nodiscard]] bool appendArimaRecord(const ArimaSettings& settings, const std::string& path = files::kArimaRecords);

enum class ArimaRecordStatus {
    Read,      // all eleven fields of the first record were read
    NoFile,    // the file does not exist
    Incomplete // the file ends (or holds a token of the wrong type) before the 11th field
};
struct ArimaRecordRead {
    ArimaRecordStatus status = ArimaRecordStatus::NoFile;
    ArimaSettings settings; // meaningful only when status is Read
    std::int32_t zeroDataFlag = 0; // the third value: 1 excludes the zeros from the run
};

// Reads the first record: fields 1-5, 9 and 11 as 32-bit integers, 6-8 and 10 as floats.
ArimaRecordRead readArimaRecord(const std::string& path = files::kArimaRecords);
// The tolerant read: the fields found before the first missing one are taken over
// `start`, the rest keep the values of `start` (status says how far it got).
ArimaRecordRead readArimaRecord(const std::string& path, const ArimaSettings& start);
ArimaRecordRead readArimaRecord(const ArimaSettings& start);
ArimaRecordRead readArimaRecord(TokenReader& in, const ArimaSettings& start);

// The saved member: a complete record, its orders within the dialog's limits (d, p and
// q go to `orders`).
MemberCheck checkArimaRecordText(const std::string& text, ArimaOrders* orders);

// What the ARIMA dialog keeps beside its controls for the lifetime of the process, and
// the rules of its closing: every close appends one record, "O. K." included, and the
// close that follows "O. K." appends nothing.
class ArimaDialogState {
  public:
    // The dialog's initialisation (create, every activation, "Variant 1"): the "O. K."
    // count back to 0 and the series length reread.
    void initialise();
    // Reads "filelenght.tmp"; a missing or empty file keeps the previous length (0 at start).
    void rereadSeriesLength();
    int seriesLength() const { return m_seriesLength; }
    int closedByButton() const { return m_closedByButton; }

    // "O. K.": appends the record and counts it. Returns whether the record was written.
    bool okClicked(const ArimaSettings& settings);
    // Any close: appends the record unless "O. K." already has. Returns false only when
    // a record was due and could not be written.
    bool closed(const ArimaSettings& settings);

  private:
    int m_seriesLength = 0;
    int m_closedByButton = 0;
};

} // namespace veltrana

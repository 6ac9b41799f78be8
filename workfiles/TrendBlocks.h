#pragma once
// The trend blocks of "trendexp.tmp": one block per trend step of the plan, each a list
// of interval records closed by the end-of-block marker. The trend dialog appends to
// the file; the trend fit and the forecast read it.
//
// File format: decimal integers, one per line ("\n"), no header. An interval record is
// seven lines: model code, analysis length, analysis from, analysis to, separation
// length, separation from, separation to. A block ends with a line "314159".
#include "common/TokenReader.h"
#include "numerics/TrendRecord.h"
#include "workfiles/MemberCheck.h"
#include "workfiles/WorkingFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veltrana {

constexpr std::int32_t kTrendBlockEnd = 314159;
// The record of the given intervals; both lengths are to − from + 1 without any check.
TrendRecord makeTrendRecord(bool doubleTrend, std::int32_t analysisFrom, std::int32_t analysisTo,
                            std::int32_t separationFrom, std::int32_t separationTo);

// The seven lines of a record, each ending with "\n".
std::string formatTrendRecord(const TrendRecord& record);

// Append one record, or the end-of-block marker, to "trendexp.tmp" in the current
// directory (created when missing). False when the file could not be written.
[[nodiscard]] bool appendTrendRecord(const TrendRecord& record);
[[nodiscard]] bool appendTrendBlockEnd();

// Reads block `step` (1 = first) of the file at `path`. Earlier blocks are skipped
// record by record, whatever their size; a block is read up to its marker, however many
// records it holds. Reading stops at the end of the file or at a token that is not an
// integer: a block without its marker ends there. step < 1 finds nothing.
TrendBlock readTrendBlock(const std::string& path, int step);
// The same from "trendexp.tmp".
TrendBlock readTrendBlock(int step);

// Every block of the file in order (the last one possibly incomplete).
std::vector<TrendBlock> readTrendBlocks(const std::string& path = files::kTrendBlocks);
std::vector<TrendBlock> readTrendBlocks(TokenReader& in);

// The saved member: `steps` complete blocks of interval records (the records counted
// into `records`; a record's fields past its code are not checked).
MemberCheck checkTrendBlocksText(const std::string& text, int steps, int* records);

// The tiling state of the trend dialog: where the next separation interval starts and
// whether the button has closed the dialog. The window keeps one of these and hands it
// the values of its controls; every decision about what goes into "trendexp.tmp" is
// taken here.
struct TrendDialogInput {
    std::int32_t analysisFrom = 1;
    std::int32_t analysisTo = 1;
    std::int32_t separationTo = 1;
    bool doubleTrend = false;
};

class TrendTiling {
  public:
    // Activation: the separation restarts at 1, the button's close is forgotten, and the
    // series length is re-read from "filelenght.tmp" (kept when the file has no value).
    void restart();
    // Memory mode: the records go to `records` instead of "trendexp.tmp" (the block's
    // marker adds nothing), and the series length is the one given, not re-read.
    void keepInMemory(std::vector<TrendRecord>* records, std::int32_t seriesLength);
    // "Install a length of the sequence": re-reads the series length only.
    void rereadSeriesLength();

    std::int32_t seriesLength() const { return m_seriesLength; }
    std::int32_t nextSeparationStart() const { return m_nextSeparationStart; }
    bool closedByButton() const { return m_closedByButton != 0; }

    enum class AddResult {
        Appended,   // a record was appended; the dialog presets its controls again
        CloseDialog // the separation had reached the end: close (the close adds only the marker)
    };
    // "Add the Interval / Close the Window". Returns false in `written` when the file
    // could not be written.
    AddResult addInterval(const TrendDialogInput& input, bool* written = nullptr);

    // Any close of the dialog: appends the interval shown unless the button closed the
    // dialog or the separation start equals the series length, then the marker.
    // Returns false when the file could not be written.
    bool close(const TrendDialogInput& input);

  private:
    TrendRecord take(const TrendDialogInput& input);
    [[nodiscard]] bool append(const TrendRecord& record);
    std::vector<TrendRecord>* m_memory = nullptr;

    std::int32_t m_seriesLength = 0;
    std::int32_t m_nextSeparationStart = 1;
    std::int32_t m_closedByButton = 0;
};

} // namespace veltrana

#pragma once
// Many series at once: the batch command's driver and its two tables. Qt-free; the fit of
// one series comes in as a function, so the runner, the window and the tests share it.
//
// Tables (CSV, '.' decimals, 15 significant digits, LF line ends):
//   forecasts: id,date|position,step,value,lower80,upper80,lower95,upper95 (with other
//              levels, a pair lowerL,upperL for each in the order asked)
//   summary:   id,status,message,n,model,orders,aicc,sigma2,ljung_box_p,warning,seconds
// Both list the series in input order, each series' forecast rows before its summary row
// is written, so a series is complete in the output once its summary row is there.
#include "i18n/Language.h"
#include "workfiles/TableReader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrana::batch {

// "ok": fitted (maybe with a remark in message); "data": a cell of the series is not a
// value; "failed": the run refused the series or ended in a fault (message says why).
enum class SeriesStatus { Ok, Data, Failed };
const char* statusName(SeriesStatus status);

struct ForecastRow {
    std::string when; // the date, or the position N + step
    int step = 0;
    double value = 0;
    std::vector<double> bounds; // lower and upper at each level, in order; empty: none
};

struct SeriesOutcome {
    std::string id;
    SeriesStatus status = SeriesStatus::Ok;
    std::string message; // the refusal, fault or remark, in the batch's language
    int n = 0;           // values of the series
    std::string model;   // e.g. "ARIMA", "trend+ARIMA"
    std::string orders;  // "D,P,Q" and with a seasonal part ";S,D,P,Q", as --arima and --season take them
    std::optional<double> aicc, sigma2, ljungBoxP;
    std::string warning;
    double seconds = 0; // the fit's wall time
    std::vector<ForecastRow> rows;
};

// The fit of one series (as the table import read it), called on several threads at once.
using SeriesFitter = std::function<SeriesOutcome(const TableSeries&)>;

// Shard k (1-based) of n takes the series whose id hashes there: FNV-1a (64 bits) of the
// id's bytes, modulo n. The same on every machine and build.
std::uint64_t stableIdHash(const std::string& id);
bool inShard(const std::string& id, int k, int n);

// Fits series[todo[0]], series[todo[1]], ... one series per worker (common/Parallel,
// VELTRANA_THREADS) and hands each outcome to `emit` in the order of `todo`, on one
// thread at a time, as soon as it and every one before it are done. `progress` is called
// after each emit with the count emitted so far. An exception from `emit` stops the batch
// (the series still running finish) and is rethrown.
void runBatch(const std::vector<TableSeries>& series, const std::vector<std::size_t>& todo,
              const SeriesFitter& fit, const std::function<void(SeriesOutcome&&)>& emit,
              const std::function<void(std::size_t done)>& progress = {});

// "N of M series, R series/s, about S s left": `resumed` of the done ones came from an
// earlier run and count for no rate.
std::string batchProgressText(std::size_t done, std::size_t total, std::size_t resumed, double elapsedSeconds,
                              Language language);

// ---- The tables ----

// A cell as a CSV writer puts it: quoted when it holds a comma, a quote, CR or LF.
std::string csvCell(const std::string& text);
// The cells of one line of such a table (without its line end).
std::vector<std::string> splitCsvLine(const std::string& line);

// The default levels, 80 and 95 percent.
const std::vector<double>& defaultLevels();
std::string forecastHeader(bool dates, const std::vector<double>& levels = defaultLevels());
// Whether `line` is a forecasts header: its dates or positions, and its levels.
bool readForecastHeader(const std::string& line, bool& dates, std::vector<double>& levels);
extern const char* const kSummaryHeader;
// The rows of one series, each ending with LF, with `levels` pairs of bound cells.
std::string forecastRowsText(const SeriesOutcome& outcome, std::size_t levels = 2);
// The summary row's cells as they read, then as one CSV line.
std::vector<std::string> summaryCells(const SeriesOutcome& outcome);
std::string summaryRowText(const SeriesOutcome& outcome);

// The two tables of a batch written to files (or the forecasts to standard output).
// Files are written as hidden partial files beside the targets (".NAME.veltrana-part"),
// one series at a time, and renamed over the targets by finish(). Without a summary
// target the summary's partial file is still kept, beside the forecasts, and removed at
// the end: it is what --resume reads.
struct BatchTargets {
    std::string forecasts;                // "-": standard output, streamed (no resume)
    std::optional<std::string> summary;   // "-" is not allowed for the summary
    bool dates = false;                   // the forecasts' second column
    std::vector<double> levels = defaultLevels(); // the bounds' levels, in order
};

std::string partialName(const std::string& target);
std::string summaryPartialName(const BatchTargets& targets);

enum class OutputFault {
    None,
    CannotWrite,
    CannotRename,
    OtherCall // --resume: the partial files were left by a batch of another input or options
};

// What a resumed batch must share with the one that left the partial files: a digest of
// its series (ids, values, dates, refusals), its model options, shard and language. The
// partial summary starts with it, on a line of its own that the finished table leaves out.
class CallMark {
  public:
    void add(const std::string& text);
    void add(std::int64_t number);
    void addSeries(const TableSeries& series);
    std::string line() const; // "#veltrana-batch " and 16 hex digits, without the line end

  private:
    std::uint64_t m_hash = 14695981039346656037ull;
};

class BatchOutput {
  public:
    // Opens fresh partial files, or with `resume` takes over those a killed run left (or
    // the finished tables of an earlier run): the series whose summary rows form a prefix
    // of `ids` are complete and kept, everything after them is cut off. Partial files
    // whose mark is not `mark` are left as they are and refused (OtherCall); finished
    // tables carry no mark and are kept as far as their rows begin `ids`.
    BatchOutput(const BatchTargets& targets, std::ostream* standardOutput, bool resume,
                const std::vector<std::string>& ids, const CallMark& mark);
    ~BatchOutput();
    BatchOutput(const BatchOutput&) = delete;
    BatchOutput& operator=(const BatchOutput&) = delete;

    OutputFault fault() const { return m_fault; }
    const std::string& faultFile() const { return m_faultFile; }
    // How many leading ids were complete in what the earlier run left.
    std::size_t resumed() const { return m_resumed; }
    // The statuses of the resumed series (to count failures).
    const std::vector<std::string>& resumedStatuses() const { return m_resumedStatuses; }

    // Appends one series (its rows, then its summary row) and flushes; false on a fault.
    bool write(const SeriesOutcome& outcome);
    // Flushes to disk and renames the partial files over the targets.
    bool finish();

  private:
    bool fail(OutputFault fault, const std::string& file);

    BatchTargets m_targets;
    std::ostream* m_stdout = nullptr;
    int m_forecastFd = -1;
    int m_summaryFd = -1;
    std::size_t m_resumed = 0;
    std::vector<std::string> m_resumedStatuses;
    OutputFault m_fault = OutputFault::None;
    std::string m_faultFile;
};

// ---- Joining the tables of shards ----

enum class MergeFault {
    None,
    CannotRead, // word: the file
    NotATable,  // word: the file whose header is neither table's
    MixedDates, // word: a forecasts part whose second column differs from the first part's
    MixedLevels, // word: a forecasts part whose bounds' levels differ from the first part's
    Duplicate,  // word: an id found in two parts of one kind
    Missing,    // word: an id of the input no summary part holds
    Unknown     // word: an id in a part that the input does not hold
};
struct MergeResult {
    MergeFault fault = MergeFault::None;
    std::string word;
    int failed = 0; // summary rows whose status is not "ok"
    std::string forecasts, summary; // the joined tables
};

// Joins the parts (forecast and summary tables in any order, told apart by their header)
// into the tables one run over `ids` writes: every id's rows in the order of `ids`.
// Reads the parts, writes nothing.
MergeResult mergeBatchParts(const std::vector<std::string>& ids, const std::vector<std::string>& parts);

} // namespace veltrana::batch

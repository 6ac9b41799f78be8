#pragma once
// The exponential trend fit of one trend step of an analysis run.
//
// For every interval record of the step's block of "trendexp.tmp" the fit searches a
// fixed grid of rates w; for each trial rate the amplitude A is the least-squares one
// over the record's analysis interval (excluded points left out), and the rate with the
// smallest sum of squared residuals wins. Models: code 1 A·exp(w·t), grid
// w = 0.1 − j·0.00001 (j = 0…20000); code 2 A·(exp(w·t) + exp(−w·t)), grid
// w = 0.15 − j·0.00001 (j = 0…15000). The series is handled divided by 1000.
//
// Numbers: every stored value and running sum is a float re-rounded after each term;
// arithmetic between stores is in long double; exp is expl on a double argument. The
// search splits its trial rates over threads and reduces them with the serial rule
// (smallest sum, earliest rate on ties), so results are the same for any thread count.
// A trial rate whose sums leave the float range is passed over (see searchTrendRate).
#include "numerics/TrendRecord.h"

#include "common/NumericFault.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace veltrana {

enum class TrendFitStatus { Done, Refused };

enum class TrendFitRefusal {
    None,
    InvalidStep,           // trendRunCount below 1
    NoSeries,              // seriesLength below 1
    SeriesTooShort,        // the series file holds fewer than seriesLength numbers (valuesFound)
    MarksTooShort,         // "checked.tmp" holds fewer than seriesLength integers (valuesFound)
    IncompleteRecord,      // the file ends inside record `record`
    UnknownModelCode,      // record `record` has a model code other than 1 or 2
    SeparationNotChained,  // record `record`: separation not 1…, previous end + 1…, within N
    EmptyAnalysisInterval, // record `record`: analysis length 0 or less
    AnalysisOutsideSeries, // record `record`: analysis interval not within 1…N
    CannotWrite            // "data0.tmp" or "par-exp.tmp" could not be opened
};

struct TrendFitOutcome {
    TrendFitStatus status = TrendFitStatus::Done;
    TrendFitRefusal refusal = TrendFitRefusal::None;
    int step = 0;               // trendRunCount of the call
    int record = 0;             // 1-based record of the block a refusal is about
    int valuesFound = 0;        // for SeriesTooShort / MarksTooShort
    int seriesLength = 0;       // N of the call
    int recordsFitted = 0;      // pairs appended to "par-exp.tmp"
    bool blockComplete = false; // the block's end marker was read
};

// The fit of one block in memory: values[0..N-1] of the series (stored unit), marks of
// the same points (1 = excluded) and the block; reads and writes no file. The checks
// and numbers are those of fitTrendStep, which writes what this returns.
struct TrendFitResult {
    TrendFitOutcome outcome; // Refused: nothing was fitted
    // One pair per record fitted: the rate and the amplitude times 1000, as "par-exp.tmp" gets them.
    std::vector<std::pair<float, float>> pairs;
    std::vector<float> remainders; // "data0.tmp" in order: the detrended values times 1000
    // The first floating-point fault; pairs and remainders hold what came before it.
    std::optional<NumericFault> fault;
};
TrendFitResult fitTrendBlock(int step, std::span<const float> values, std::span<const std::int32_t> marks,
                             const TrendBlock& block);

// The trial rate j of the model's grid: the double constants combined in long double,
// then rounded to float (so j = 10000 of the single grid is about −2.6e-18, not 0).
float trendGridRate(std::int32_t modelCode, int j);
// The last grid index: 20000 for the single model, 15000 for the double one.
int trendGridLastIndex(std::int32_t modelCode);

// Trial rates go to the threads in runs of this many, handed out as threads become
// free; the runs, not the threads, fix the order of the reduction.
constexpr int kTrendRatesPerRun = 128;

// The best fit carried from record to record (sum is reset to 1e9 per record).
struct TrendBest {
    float rate = 0.0f;
    float amplitude = 0.0f; // in units of the series divided by 1000
    float sum = 1e9f;
};

// The grid search of one record's analysis interval. series and marks are indexed by
// point number (element 0 unused); the interval must lie within them and have
// analysisLength > 0. Updates `best` only where a trial sum is strictly below best.sum.
// A trial rate whose values leave the float range (long intervals at the large rates)
// is rejected and the search goes on; the search then fails with that overflow only
// when every rate of the grid was rejected. Any other fault (a division by zero, 0/0)
// ends the search at the first faulting rate in grid order. routine() of the
// NumericFault names the quantity ("S_ff" is the closed form of the sum of squared trend
// values) and detail() the rate. The rates are shared out over up to `threads` threads
// (threads < 1: workerThreadCount()); the result is the same for any count.
void searchTrendRate(const TrendRecord& record, const std::vector<float>& series,
                     const std::vector<std::int32_t>& marks, TrendBest& best, int threads = 0);

} // namespace veltrana

#pragma once
// The trend step on the working files: the fit of numerics/TrendFit.h between the files
// it reads and writes.
#include "numerics/TrendFit.h"
#include "workfiles/AnalysisState.h"

namespace veltrana {

// Fits trend step state.trendRunCount (1 = first block of "trendexp.tmp").
// Reads: the first state.seriesLength numbers of state.currentDataFile (may be
// "data0.tmp" itself), as many integers of "checked.tmp" (1 = excluded), and the block.
// Before anything is written the whole block is checked; a refusal writes nothing.
// Writes: "data0.tmp" rewritten with the remainders (detrended value ×1000) of each
// record's separation interval in turn, then of the points after the last one, with the
// last record's trend; appends one pair (rate, amplitude ×1000) per record to
// "par-exp.tmp". A block without records writes the series unchanged and no pair; a
// block without its marker ends at the end of the file.
// Throws NumericFault (routine "trend fit", detail naming step, record, interval and
// rate) on a division by zero or invalid operation in the search, when every trial rate
// of a record leaves the float range, or when a value of the chosen trend (amplitude,
// remainder) does; what was written until then stays written. The fit keeps no state between calls and writes
// no field of `state`.
TrendFitOutcome fitTrendStep(AnalysisState& state);

} // namespace veltrana

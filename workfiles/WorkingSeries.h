#pragma once
// "data0.tmp", the series the run's steps hand on: the run's copy of the data file's
// lines, then each trend step's remainders ("%g", one per line). The forecast, the fit
// report and the chart read it back.
#include "common/TokenReader.h"
#include "workfiles/AnalysisState.h"
#include "workfiles/MemberCheck.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// The run's copy of the data file, CR LF after each line.
[[nodiscard]] bool writeWorkingSeriesLines(const std::vector<std::string>& lines);
[[nodiscard]] bool writeWorkingSeries(const std::vector<float>& values);
// Up to `maxCount` numbers, to the first token that is not one; none when the file
// cannot be opened.
std::optional<std::vector<float>> readWorkingSeries(int maxCount);
// Every number from `in`, to the first token that is not one.
std::vector<float> readWorkingSeries(TokenReader& in);
// The steps after the first read the working series, not the data file.
void useWorkingSeries(AnalysisState& state);

// The saved member: its first `length` values are numbers.
MemberCheck checkWorkingSeriesText(const std::string& text, int length);

} // namespace veltrana

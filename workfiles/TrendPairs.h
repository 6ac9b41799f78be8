#pragma once
// "par-exp.tmp", the fitted trend pairs: rate and amplitude of each interval record of
// every trend step, in run order, one "%g" real per line.
#include "common/TokenReader.h"
#include "workfiles/MemberCheck.h"

#include <string>
#include <utility>
#include <vector>

namespace veltrana {

[[nodiscard]] bool appendTrendPairs(const std::vector<std::pair<float, float>>& pairs);
void deleteTrendPairs();
// rate_1, amplitude_1, rate_2, ... to the first token that is not a number.
std::vector<float> readTrendPairs(TokenReader& in);

// The saved member: a pair of numbers for each of `records` interval records.
MemberCheck checkTrendPairsText(const std::string& text, int records);

} // namespace veltrana

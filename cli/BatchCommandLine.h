#pragma once
// The command lines of "batch" and "batch-merge", parsed into a Call (cli/CommandLine.h).
//
//   veltrana-cli batch INPUT [--output FILE|-] [--summary FILE] [--resume] [--shard K/N]
//       [--progress] [--trend RECORDS]... [--arima D,P,Q[,COUNT] | --arima auto[,COUNT] |
//       --arima-variant 1|2|3] [--max-order N] [--season S[,D,P,Q] | --season auto]
//       [--precise] [--all-values] [--forecast end,STEPS[,LAST]] [--intervals]
//   veltrana-cli batch-merge INPUT PART... [--output FILE|-] [--summary FILE]
//
// The model options take the values `run` takes; "--season auto" is the period of the
// table's dates (call.run.season with period kSeasonFromDates).
#include "cli/CommandLine.h"

#include <string>
#include <vector>

namespace veltrana::cli {

constexpr int kSeasonFromDates = -1;

// Whether the first word that is not an option is "batch" or "batch-merge".
bool isBatchCall(const std::vector<std::string>& words);
Call parseBatchCall(const std::vector<std::string>& words);

// "K/N" with 1 <= K <= N.
std::optional<std::pair<int, int>> parseShard(const std::string& text);

} // namespace veltrana::cli

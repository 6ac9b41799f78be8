#pragma once
// The closing methods of a call (--ets, --theta, --method) as the request the session
// runs, for the run and the batch alike.
#include "cli/CommandLine.h"
#include "session/MethodForecast.h"

#include <string>

namespace veltrana::cli {

bool hasClosingMethod(const RunArgs& run);
MethodRequest closingMethodRequest(const RunArgs& run, int horizon);
// The option that asked for it, as the failure message names it: "ETS", "Theta", "auto"...
std::string closingMethodWord(const RunArgs& run);

} // namespace veltrana::cli

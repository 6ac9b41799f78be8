#pragma once
// Carries out "batch" and "batch-merge" (cli/BatchCommandLine.h). Neither takes the folder's
// lock nor writes anything but its tables: each series is run in a folder in memory.
#include "cli/Runner.h"

namespace veltrana::cli {

int executeBatch(const Call& call, Streams io);
int executeBatchMerge(const Call& call, Streams io);

} // namespace veltrana::cli

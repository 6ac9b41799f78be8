#pragma once
// One trend step's intervals: the records of its block (workfiles/TrendBlocks.h reads
// and writes them).
#include <cstdint>
#include <vector>

namespace veltrana {

constexpr std::int32_t kTrendSingle = 1; // A·exp(w·t)
constexpr std::int32_t kTrendDouble = 2; // A·(exp(w·t) + exp(−w·t))

struct TrendRecord {
    std::int32_t modelCode = kTrendSingle;
    std::int32_t analysisLength = 0; // stored as computed: to − from + 1, unchecked
    std::int32_t analysisFrom = 0;
    std::int32_t analysisTo = 0;
    std::int32_t separationLength = 0;
    std::int32_t separationFrom = 0;
    std::int32_t separationTo = 0;
};

// One block as read back.
struct TrendBlock {
    std::vector<TrendRecord> records;
    bool found = false;            // the file holds the start of this block
    bool complete = false;         // the block's marker was read
    bool incompleteRecord = false; // the file ends inside a record (that record is dropped)
};

} // namespace veltrana

#pragma once
// "checked.tmp", the run's exclusion marks: one integer per value of the series, 1 for
// a value left out of the fits, 0 for one kept.
#include <cstdint>
#include <vector>

namespace veltrana {

// Replaces the file (the old one is deleted first, so a failed write leaves none).
[[nodiscard]] bool writeExclusionMarks(const std::vector<bool>& excluded);
// The first `count` marks, fewer when the file ends or holds a token that is not one.
std::vector<std::int32_t> readExclusionMarks(int count);

} // namespace veltrana

/*
 * Keeps the exclusion marks on disk as a column of 1s and 0s, whose line order alone ties each
 * mark to its value in the series.
 */
#include "workfiles/ExclusionMarks.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/WorkingFiles.h"

namespace veltrana {

bool writeExclusionMarks(const std::vector<bool>& excluded) {
    std::string marks;
    for (bool e : excluded)
        marks += e ? "1\n" : "0\n";
    deleteFile(files::kChecked);
    return writeWholeFile(files::kChecked, marks);
}

std::vector<std::int32_t> readExclusionMarks(int count) {
    std::vector<std::int32_t> marks;
    TokenReader in(files::kChecked);
    std::int32_t mark = 0;
    // The size test comes first, so no token beyond `count` is consumed.
    while (static_cast<int>(marks.size()) < count && in.readInto(mark))
        marks.push_back(mark);
    return marks;
}

} // namespace veltrana

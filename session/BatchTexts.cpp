/*
 * Turns batch faults into sentences for the user in English or Russian. Each template holds its
 * English wording first and the Russian one second, with %1 standing for the file or series at
 * fault. The two public functions pick a template by fault code and pass it to fillText with the
 * requested language and that one word. They keep no state, so call order does not matter.
 */
#include "session/BatchTexts.h"

namespace veltrana::batchTexts {
namespace {

constexpr Text kMergeRead{"Could not read \"%1\"", "Не удалось прочитать \"%1\""};
constexpr Text kMergeNotTable{"\"%1\" is neither a forecast table nor a summary of the batch",
                              "\"%1\" - не таблица прогнозов и не сводка пакета"};
constexpr Text kMergeMixed{"\"%1\" has dates where the other parts have positions, or the reverse",
                           "в \"%1\" даты, а в других частях позиции, или наоборот"};
constexpr Text kMergeLevels{"\"%1\" has bounds at other levels than the other parts",
                            "в \"%1\" границы других уровней, чем в других частях"};
// From here to kMergeUnknown %1 is quoted as a series id; in the merge sentences above it is
// quoted as one of the parts.
constexpr Text kMergeDuplicate{"The series \"%1\" is in two parts", "Ряд \"%1\" есть в двух частях"};
constexpr Text kMergeMissing{"No summary part holds the series \"%1\"", "Ни в одной сводке нет ряда \"%1\""};
constexpr Text kMergeUnknown{"The series \"%1\" of a part is not in the input",
                             "Ряда \"%1\" из части нет во входной таблице"};
constexpr Text kCannotWrite{"Could not write \"%1\"", "Не удалось записать \"%1\""};
constexpr Text kOtherCall{
    "--resume: \"%1\" was left by a batch of another input or other options; remove it, or run without --resume",
    "--resume: \"%1\" оставлен пакетом с другими входными данными или параметрами; удалите его или запустите без --resume"};

} // namespace

// The meaning of r.word depends on r.fault: Duplicate with the word s7 gives: The series "s7" is
// in two parts. None gives an empty string.
std::string mergeFault(const batch::MergeResult& r, Language language) {
    switch (r.fault) {
    case batch::MergeFault::None: return {};
    case batch::MergeFault::CannotRead: return fillText(kMergeRead, language, {r.word});
    case batch::MergeFault::NotATable: return fillText(kMergeNotTable, language, {r.word});
    case batch::MergeFault::MixedDates: return fillText(kMergeMixed, language, {r.word});
    case batch::MergeFault::MixedLevels: return fillText(kMergeLevels, language, {r.word});
    case batch::MergeFault::Duplicate: return fillText(kMergeDuplicate, language, {r.word});
    case batch::MergeFault::Missing: return fillText(kMergeMissing, language, {r.word});
    case batch::MergeFault::Unknown: return fillText(kMergeUnknown, language, {r.word});
    }
    // Reached only by a value outside the listed faults, which reads like None.
    return {};
}

std::string outputFault(batch::OutputFault fault, const std::string& file, Language language) {
    switch (fault) {
    case batch::OutputFault::OtherCall: return fillText(kOtherCall, language, {file});
    case batch::OutputFault::None:
    case batch::OutputFault::CannotRename:
    case batch::OutputFault::CannotWrite: break;
    }
    // Every value but OtherCall ends here, None included, so test for a fault before asking for
    // its sentence.
    return fillText(kCannotWrite, language, {file});
}

} // namespace veltrana::batchTexts

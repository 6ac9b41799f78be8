#include "session/BatchTexts.h"

#include "common/NumberFormat.h"

namespace veltrana::batchTexts {
namespace {

constexpr Text kMissing{"row %1: no value", "строка %1: нет значения"};
constexpr Text kNotNumber{"row %1: \"%2\" is not a number", "строка %1: \"%2\" - не число"};
constexpr Text kOutOfRange{"row %1: %2 is beyond the range of the values",
                           "строка %1: %2 вне допустимого диапазона значений"};
constexpr Text kEmpty{"\"%1\" holds no table", "в \"%1\" нет таблицы"};
constexpr Text kNoRows{"\"%1\" holds a header and no rows", "в \"%1\" есть заголовок, но нет строк"};
constexpr Text kNoSeries{"\"%1\" names no series column", "в \"%1\" нет ни одного столбца ряда"};
constexpr Text kDuplicateColumn{"\"%1\": two columns are named \"%2\"", "\"%1\": два столбца с именем \"%2\""};
constexpr Text kRowTooShort{"\"%1\", row %2: the id or the value is missing",
                            "\"%1\", строка %2: нет идентификатора или значения"};
constexpr Text kMergeRead{"Could not read \"%1\"", "Не удалось прочитать \"%1\""};
constexpr Text kMergeNotTable{"\"%1\" is neither a forecast table nor a summary of the batch",
                              "\"%1\" - не таблица прогнозов и не сводка пакета"};
constexpr Text kMergeMixed{"\"%1\" has dates where the other parts have positions, or the reverse",
                           "в \"%1\" даты, а в других частях позиции, или наоборот"};
constexpr Text kMergeDuplicate{"The series \"%1\" is in two parts", "Ряд \"%1\" есть в двух частях"};
constexpr Text kMergeMissing{"No summary part holds the series \"%1\"", "Ни в одной сводке нет ряда \"%1\""};
constexpr Text kMergeUnknown{"The series \"%1\" of a part is not in the input",
                             "Ряда \"%1\" из части нет во входной таблице"};
constexpr Text kCannotWrite{"Could not write \"%1\"", "Не удалось записать \"%1\""};

} // namespace

std::string cellFault(const batch::SeriesCellFault& f, Language language) {
    const std::string row = formatInt(f.row);
    switch (f.kind) {
    case batch::CellFault::Missing: return fillText(kMissing, language, {row});
    case batch::CellFault::NotNumber: return fillText(kNotNumber, language, {row, f.token});
    case batch::CellFault::OutOfRange: return fillText(kOutOfRange, language, {row, f.token});
    }
    return {};
}

std::string tableFault(const batch::SeriesTable& t, const std::string& input, Language language) {
    switch (t.fault) {
    case batch::TableFault::None: return {};
    case batch::TableFault::Empty: return fillText(kEmpty, language, {input});
    case batch::TableFault::NoRows: return fillText(kNoRows, language, {input});
    case batch::TableFault::NoSeries: return fillText(kNoSeries, language, {input});
    case batch::TableFault::DuplicateId: return fillText(kDuplicateColumn, language, {input, t.faultWord});
    case batch::TableFault::RowTooShort: return fillText(kRowTooShort, language, {input, formatInt(t.faultRow)});
    }
    return {};
}

std::string mergeFault(const batch::MergeResult& r, Language language) {
    switch (r.fault) {
    case batch::MergeFault::None: return {};
    case batch::MergeFault::CannotRead: return fillText(kMergeRead, language, {r.word});
    case batch::MergeFault::NotATable: return fillText(kMergeNotTable, language, {r.word});
    case batch::MergeFault::MixedDates: return fillText(kMergeMixed, language, {r.word});
    case batch::MergeFault::Duplicate: return fillText(kMergeDuplicate, language, {r.word});
    case batch::MergeFault::Missing: return fillText(kMergeMissing, language, {r.word});
    case batch::MergeFault::Unknown: return fillText(kMergeUnknown, language, {r.word});
    }
    return {};
}

std::string outputFault(batch::OutputFault, const std::string& file, Language language) {
    return fillText(kCannotWrite, language, {file});
}

} // namespace veltrana::batchTexts

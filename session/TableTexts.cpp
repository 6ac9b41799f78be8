/*
 * Turns the outcome of reading a table of values into sentences in English or Russian: refusals,
 * questions to the user and notes on what was changed. Each function picks a template by fault or
 * by count and fills its numbered places from the fields of the refusal or the notes. The file
 * label is built in one helper, so the same source is named alike in all of them. A template and
 * the argument list that fills it have to be changed together, in both languages.
 */
#include "session/TableTexts.h"

#include "common/TextFiles.h"

namespace veltrana {

namespace {

namespace t {
constexpr Text kStandardInput{"standard input", "стандартный ввод"};
// The result is itself used as %1 of the templates below, so their %1 may already contain a series
// name.
constexpr Text kFileSeries{"%1, series \"%2\"", "%1, ряд «%2»"};
constexpr Text kUnreadable{"%1: the file cannot be read (%2).", "%1: файл не читается (%2)."};
constexpr Text kUtf16{"%1: the file is in UTF-16; save it as UTF-8 or plain text.",
                      "%1: файл в кодировке UTF-16; сохраните его как UTF-8 или обычный текст."};
constexpr Text kNotANumber{"%1, line %2: \"%3\" is not a number.", "%1, строка %2: «%3» — не число."};
constexpr Text kOutOfRange{"%1, line %2: %3 is beyond the single-precision range (about 3.4E38).",
                           "%1, строка %2: %3 вне диапазона одинарной точности (около 3,4E38)."};
// %2 is the refusal's own line, while %3 is the ready-made list of lines from its detail.
constexpr Text kMissingInside{
    "%1, line %2: missing values inside the series, at lines %3; fill them by linear interpolation or mend "
    "the file.",
    "%1, строка %2: пропуски внутри ряда, строки %3; заполните их линейной интерполяцией или исправьте "
    "файл."};
// %3, the limit, is used twice in each language and comes as text from the refusal's detail.
constexpr Text kTooMany{"%1, line %2: more than %3 values; take the newest %3 or shorten the file.",
                        "%1, строка %2: больше %3 значений; возьмите последние %3 или сократите файл."};
constexpr Text kNoValues{"%1: the file holds no values.", "%1: в файле нет значений."};
constexpr Text kSeveralColumns{
    "%1, line %2: several columns of numbers (%3); choose the column, or say that commas are decimal commas.",
    "%1, строка %2: несколько столбцов чисел (%3); выберите столбец или укажите, что запятая — десятичный "
    "знак."};
// Has no line number: %2 is the refusal's token and %3 its detail, the list of columns.
constexpr Text kNoSuchColumn{"%1: there is no column \"%2\"; the columns are: %3.",
                             "%1: нет столбца «%2»; столбцы: %3."};
// %3 is the refusal's detail and %4 its expected count, the one number converted to text for this
// message.
constexpr Text kShortRow{"%1, line %2: the line has %3 fields where %4 are needed.",
                         "%1, строка %2: в строке %3 полей, а нужно %4."};
constexpr Text kUnclosedQuote{"%1, line %2: a quoted field is not closed.",
                              "%1, строка %2: не закрыта кавычка."};
constexpr Text kBadDate{"%1, line %2: \"%3\" is not a date of the date column's form.",
                        "%1, строка %2: «%3» — не дата в форме столбца дат."};
constexpr Text kAmbiguousDates{
    "%1, line %2: the date \"%3\" reads day first and month first alike; choose the date order.",
    "%1, строка %2: дату «%3» можно прочесть и как день/месяц, и как месяц/день; выберите порядок."};
constexpr Text kIrregularDates{"%1, line %2: the date %3 does not follow on at the step of the dates before it.",
                               "%1, строка %2: дата %3 нарушает шаг предыдущих дат."};
constexpr Text kDuplicateDate{"%1, line %2: the date %3 repeats the one before.",
                              "%1, строка %2: дата %3 повторяет предыдущую."};
constexpr Text kDatesBackwards{"%1, line %2: the date %3 is earlier than the one before; dates must run forwards.",
                               "%1, строка %2: дата %3 раньше предыдущей; даты должны идти по возрастанию."};
constexpr Text kLongLine{"%1, line %2: the line is longer than %3 bytes; a table of values has no such lines.",
                         "%1, строка %2: строка длиннее %3 байт; в таблице значений таких строк не бывает."};

// %2 counts the leading gaps and %3 the trailing ones; both are printed even when one of them is
// 0.
constexpr Text kTrimmed{"%1: %2 missing values before the first value and %3 after the last were left out.",
                        "%1: пропущенные значения в начале (%2) и в конце (%3) отброшены."};
constexpr Text kFilled{"%1: %2 missing values filled by linear interpolation (lines %3).",
                       "%1: пропуски (%2) заполнены линейной интерполяцией (строки %3)."};
constexpr Text kDropped{"%1: the oldest %2 values were left out; the newest %3 are taken.",
                        "%1: отброшены первые %2 значений; взяты последние %3."};
// The limit is %2 here but %3 in kTooMany, because a question names no line.
constexpr Text kAskNewest{"%1 holds more than %2 values. Take the newest %2?",
                          "В файле %1 больше %2 значений. Взять последние %2?"};
constexpr Text kAskFill{"%1 has missing values inside the series (lines %2). Fill them by linear interpolation?",
                        "В файле %1 есть пропуски внутри ряда (строки %2). Заполнить их линейной интерполяцией?"};
constexpr Text kAskDayFirst{"%1: is \"%2\" day first (Yes) or month first (No)?",
                            "%1: дата «%2» — сначала день (Да) или сначала месяц (Нет)?"};
constexpr Text kChooseColumn{"%1 has several columns of numbers. Choose the column of values (its first rows are "
                             "below):",
                             "В файле %1 несколько столбцов чисел. Выберите столбец значений (первые строки "
                             "ниже):"};
constexpr Text kDecimalCommaItem{"(none: the commas are decimal commas)",
                                 "(никакой: запятые - десятичные знаки)"};
} // namespace t

// Counted in bytes, not characters, so a token of two-byte Cyrillic letters is cut after about 40
// of them.
constexpr std::size_t kShownToken = 80;

// A file named "-" is shown as standard input. With a series s, the file a.csv becomes a.csv,
// series "s"; an empty series adds nothing.
std::string fileLabel(const std::string& file, const std::string& series, Language language) {
    const std::string name = file == "-" ? t::kStandardInput.pick(language) : file;
    return series.empty() ? name : fillText(t::kFileSeries, language, {name, series});
}

} // namespace

std::string tableRefusalText(const TableRefusal& given, Language language) {
    // A token of a whole long line is named by its start.
    TableRefusal r = given;
    if (r.token.size() > kShownToken) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the
        // start of one. With one ASCII letter followed by two-byte letters, byte 80 is a second
        // half and the cut falls at 79. Reading token[cut] is within bounds because the token is
        // longer than 80 bytes. A token of 100 ASCII bytes is shown as 80 plus the dots.
        std::size_t cut = kShownToken;
        while (cut > 0 && (static_cast<unsigned char>(r.token[cut]) & 0xC0) == 0x80) --cut; // not inside a character
        r.token = r.token.substr(0, cut) + "...";
    }
    const std::string where = fileLabel(r.file, r.series, language);
    const std::string line = std::to_string(r.line);
    // There is no default, so the compiler can warn when a new fault has no text. The arguments
    // stand in the order of the template's numbers.
    switch (r.fault) {
    case TableFault::Unreadable: return fillText(t::kUnreadable, language, {where, errorText(r.error)});
    case TableFault::Utf16: return fillText(t::kUtf16, language, {where});
    case TableFault::NotANumber: return fillText(t::kNotANumber, language, {where, line, r.token});
    case TableFault::OutOfRange: return fillText(t::kOutOfRange, language, {where, line, r.token});
    case TableFault::MissingInside: return fillText(t::kMissingInside, language, {where, line, r.detail});
    case TableFault::TooManyValues: return fillText(t::kTooMany, language, {where, line, r.detail});
    case TableFault::NoValues: return fillText(t::kNoValues, language, {where});
    case TableFault::SeveralColumns: return fillText(t::kSeveralColumns, language, {where, line, r.detail});
    case TableFault::NoSuchColumn: return fillText(t::kNoSuchColumn, language, {where, r.token, r.detail});
    case TableFault::ShortRow:
        // Both numbers are needed to show the gap: the fields found come as text in detail, the
        // fields needed as a number in expected.
        return fillText(t::kShortRow, language, {where, line, r.detail, std::to_string(r.expected)});
    case TableFault::UnclosedQuote: return fillText(t::kUnclosedQuote, language, {where, line});
    case TableFault::BadDate: return fillText(t::kBadDate, language, {where, line, r.token});
    case TableFault::AmbiguousDates: return fillText(t::kAmbiguousDates, language, {where, line, r.token});
    case TableFault::IrregularDates: return fillText(t::kIrregularDates, language, {where, line, r.token});
    case TableFault::DuplicateDate: return fillText(t::kDuplicateDate, language, {where, line, r.token});
    case TableFault::DatesBackwards: return fillText(t::kDatesBackwards, language, {where, line, r.token});
    case TableFault::LongLine: return fillText(t::kLongLine, language, {where, line, r.detail});
    }
    // Reached only for a fault without a case above; the reader then still learns which source was
    // refused.
    return where;
}

// Only three faults can be settled by an answer: taking the newest values, filling the gaps or
// choosing the date order. For the others the result is empty, which tells the caller that there
// is nothing to ask.
std::string tableQuestionText(const TableRefusal& r, Language language) {
    const std::string where = fileLabel(r.file, r.series, language);
    switch (r.fault) {
    case TableFault::TooManyValues: return fillText(t::kAskNewest, language, {where, r.detail});
    case TableFault::MissingInside: return fillText(t::kAskFill, language, {where, r.detail});
    // The token goes in whole here; only tableRefusalText shortens it.
    case TableFault::AmbiguousDates: return fillText(t::kAskDayFirst, language, {where, r.token});
    default: break;
    }
    return {};
}

std::string tableColumnQuestion(const std::string& file, Language language) {
    // The empty series makes the label just the file, since the question concerns the file's
    // columns.
    return fillText(t::kChooseColumn, language, {fileLabel(file, {}, language)});
}

std::string tableDecimalCommaItem(Language language) {
    return t::kDecimalCommaItem.pick(language);
}

// Returns up to three notes in a fixed order: values dropped, ends trimmed, gaps filled. A reading
// that changed nothing gives an empty list. kept is the number of values left and is used only in
// the first note.
std::vector<std::string> tableNoteTexts(const std::string& file, const TableNotes& n, long kept, Language language) {
    std::vector<std::string> out;
    const std::string where = fileLabel(file, {}, language);
    if (n.droppedOldest > 0)
        out.push_back(fillText(t::kDropped, language, {where, std::to_string(n.droppedOldest), std::to_string(kept)}));
    // One sentence covers both ends, so a gap at either is enough: 2 leading and 0 trailing are
    // reported as 2 and 0.
    if (n.trimmedLeading > 0 || n.trimmedTrailing > 0)
        out.push_back(fillText(t::kTrimmed, language,
                               {where, std::to_string(n.trimmedLeading), std::to_string(n.trimmedTrailing)}));
    if (!n.filled.empty())
        out.push_back(fillText(t::kFilled, language, {where, std::to_string(n.filled.size()), n.filledLines}));
    return out;
}

} // namespace veltrana

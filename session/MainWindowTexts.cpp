/*
 * Holds the main window's captions in both languages and words the outcomes of its import and
 * add-step commands. An import is judged in stages: a failure returns an error text at once, then
 * come the notes on a table that was read, and last the reason why reading stopped. A refused step
 * is mapped to its message, with the caller supplying the one that depends on the command. Nothing
 * here changes state; the caller shows what it gets.
 */
#include "session/MainWindowTexts.h"
#include "session/TableTexts.h"

#include "session/LibraryTexts.h"
#include "i18n/Counts.h"

namespace veltrana {

// The entries are designated initializers, so they have to stand in the order in which
// MainWindowCaptions declares its members, or the table does not compile. languageSwitch differs
// from the rest: under each language it offers the change to the other one. In openDataFilter "|"
// parts each description from its pattern, so a translation may alter the descriptions but not the
// patterns or the bars.
const MainWindowCaptions kMainWindowCaptions{
    .openDataFileButton = {"Open  Data  File", "Загрузить  Файл  Данных"},
    .forecastButton = {"Forecast !", "Прогноз !"},
    .saveAnalysisButton = {"Save  New  Analysis", "Сохранить  Анализ"},
    .analyseButton = {"Analyse !", "Анализировать !"},
    .openAnalysisButton = {"=Open=>", "=Открыть=>"},
    .clearPlanButton = {"Clear  ->", "Сброс  ->"},
    .smoothingButton = {"Generate  Smoothing  Data", "Создать  Сглаженный  Ряд"},
    .fileLabel = {"File:", "Файл:"},
    .currentAnalysisLabel = {"Current  Analysis:", "Текущий  Анализ:"},
    .allAnalysesLabel = {"All  Analyses:", "Готовые  Анализы:"},
    .quantityLabel = {"Quantity:", "Кол-во  прогнозов:"},
    .useLastLabel = {"Use Last Numbers:", "Использовать данных:"},
    .openDataFilePopupItem = {"Open Data File", "Выбрать файл"},
    .trendPopupItem = {"Trend", "Тренд"},
    .arimaPopupItem = {"ARIMA", "АРСС"},
    .analysePopupItem = {"Analyse", "Анализировать"},
    .saveAnalysisPopupItem = {"Save New Analysis", "Сохранить анализ"},
    .forecastPopupItem = {"Forecast", "Прогноз"},
    .excludeZeroCheck = {"Exclude Zero Data", "Искл. нулевые данные"},
    .window = {"Veltrana - ANALYSIS", "Велтрана - АНАЛИЗ"},
    .languageSwitch = {"Switch to Russian version", "Switch to English version"},
    .serviceMenu = {"&Service", "&Сервис"},
    .methodsMenu = {"&Apply a method", "&Применить метод"},
    .helpMenuItem = {"&Help", "&Справка"},
    .browserMenuItem = {"&Rambler", "&Бродилка"},
    .trendMenuItem = {"&Trend", "&Тренд"},
    .arimaMenuItem = {"&ARIMA", "&АРСС"},
    .openAnalysisItem = {"Open  Analysis", "Открыть  анализ"},
    .saveAnalysisItem = {"Save  New  Analysis", "Сохранить  анализ"},
    .deleteAnalysisItem = {"Delete  Analysis", "Удалить  анализ"},
    .openDataTitle = {"IMPORT A SERIES", "ИМПОРТ РЯДА"},
    .openDataFilter = {"Text files, *.txt|*.txt|All files|*.*", "Текстовые файлы, *.txt|*.txt|Все файлы|*.*"},
};

namespace {
// The status line after an import; %1 the count of values read, %2 the token reading
// stopped at, or the reason.
const Text kBadName{
    "The data file's name holds a line break or another control character; rename the file",
    "Имя файла данных содержит перевод строки или другой управляющий знак; переименуйте файл"};
const Text kUnreadable{"The data file cannot be read (%1)", "Файл данных не читается (%1)"};
const Text kWriteFailed{"Could not write %1", "Не удалось записать %1"};
const Text kBadToken{"%1 read; reading stopped at a token that is not a number",
                     "Прочитано %1; чтение остановлено на не числе"};
const Text kOutOfRange{
    "%1 read; reading stopped at %2, a number beyond the range of single precision",
    "Прочитано %1; чтение остановлено на %2: число вне диапазона одинарной точности"};
// Here %1 is the bare number, as the noun is part of the sentence. In the two texts above it is
// the counted phrase, noun included.
const Text kLimitReached{"The first %1 values were taken; the rest was left out",
                         "Взяты первые %1 чисел; остальные пропущены"};
} // namespace

// The error flag is true for the outcomes that return inside the first switch. It is false for
// notes and for a series that was read only in part, which is still a result to work with.
StatusText importStatusText(const ImportResult& result, Language language) {
    const long long count = static_cast<long long>(result.series.values.size());
    const std::string n = std::to_string(count);
    // "1 value read", "5 values read"; "Прочитано 1 число", "Прочитано 5 чисел".
    const std::string read = countText(count, {"value", "values", "число", "числа", "чисел"}, language);
    switch (result.status) {
    // NoFile leaves the switch together with Imported, but it skips the notes below and is worded
    // by the series' end alone.
    case ImportStatus::Imported:
    case ImportStatus::NoFile: break;
    case ImportStatus::BadName: return {kBadName.pick(language), true};
    case ImportStatus::Unreadable:
        return {fillText(kUnreadable, language, {libraryTexts::reasonText(result.error, language)}), true};
    case ImportStatus::WriteFailed:
        return {fillText(kWriteFailed, language, {libraryTexts::fileFaultText(result.fault, language)}),
                true};
    // The refusal is read without a test, so a result with the status Refused has to carry one.
    case ImportStatus::Refused: return {tableRefusalText(*result.refusal, language), true};
    }
    if (result.status == ImportStatus::Imported) {
        std::string notes;
        // The notes are joined into one line by single spaces, with none before the first.
        for (const std::string& note :
             tableNoteTexts(result.file, result.notes, static_cast<long>(result.series.values.size()), language))
            notes += (notes.empty() ? "" : " ") + note;
        // Notes take precedence over the series' end: once there is one, the messages about where
        // reading stopped are not reached.
        if (!notes.empty()) return {notes, false};
    }
    switch (result.series.end) {
    case SeriesReadEnd::EndOfFile: return {};
    case SeriesReadEnd::BadToken: return {fillText(kBadToken, language, {read}), false};
    case SeriesReadEnd::OutOfRange:
        // Only this message shows the token itself, since a number out of range looks valid and
        // has to be pointed out to be found.
        return {fillText(kOutOfRange, language, {read, result.series.stopToken}), false};
    case SeriesReadEnd::LimitReached: return {fillText(kLimitReached, language, {n}), false};
    }
    return {};
}

// Returns both languages and leaves the choice to the caller. DialogOpen hands back the caller's
// own text, because "Trend" and "ARIMA" ask for different dialogs to be closed. For None both
// languages are empty strings, so the result can be used without a test.
Text addStepRefusalText(AddStepRefusal refusal, const Text& dialogOpenText) {
    switch (refusal) {
    case AddStepRefusal::PlanClosed: return msg::kPlanClosed;
    case AddStepRefusal::PlanClosedByMethod: return msg::kPlanClosedByMethod;
    case AddStepRefusal::AlreadyAnalysed: return msg::kAlreadyAnalysed;
    case AddStepRefusal::PlanFull: return msg::kPlanFull;
    case AddStepRefusal::DialogOpen: return dialogOpenText;
    case AddStepRefusal::None: break;
    }
    return {"", ""};
}

} // namespace veltrana

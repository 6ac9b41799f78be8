#include "app/MainWindowTexts.h"

#include "library/LibraryTexts.h"

#include <iterator>

namespace veltrana {

namespace {
const CaptionRow kCaptions[] = {
    {"openDataFileButton", {"Open  Data  File", "Загрузить  Файл  Данных"}},
    {"forecastButton", {"Forecast !", "Прогноз !"}},
    {"saveAnalysisButton", {"Save  New  Analysis", "Сохранить  Анализ"}},
    {"analyseButton", {"Analyse !", "Анализировать !"}},
    {"openAnalysisButton", {"=Open=>", "=Открыть=>"}},
    {"clearPlanButton", {"Clear  ->", "Сброс  ->"}},
    {"smoothingButton", {"Generate  Smoothing  Data", "Создать  Сглаженный  Ряд"}},
    {"fileLabel", {"File:", "Файл:"}},
    {"currentAnalysisLabel", {"Current  Analysis:", "Текущий  Анализ:"}},
    {"allAnalysesLabel", {"All  Analyses:", "Готовые  Анализы:"}},
    {"quantityLabel", {"Quantity:", "Кол-во  прогнозов:"}},
    {"useLastLabel", {"Use Last Numbers:", "Использовать данных:"}},
    {"openDataFilePopupItem", {"Open Data File", "Выбрать файл"}},
    {"trendPopupItem", {"Trend", "Тренд"}},
    {"arimaPopupItem", {"ARIMA", "АРСС"}},
    {"analysePopupItem", {"Analyse", "Анализировать"}},
    {"saveAnalysisPopupItem", {"Save New Analysis", "Сохранить анализ"}},
    {"forecastPopupItem", {"Forecast", "Прогноз"}},
    {"excludeZeroCheck", {"Exclude Zero Data", "Искл. нулевые данные"}},
    {"mainWindow", {"Veltrana - ANALYSIS", "Велтрана - АНАЛИЗ"}},
    {"languageSwitch", {"Switch to Russian version", "Switch to English version"}},
};
} // namespace

const CaptionRow* mainWindowCaptions(int* count) {
    *count = static_cast<int>(std::size(kCaptions));
    return kCaptions;
}

StatusText importStatusText(const ImportResult& result, Language language) {
    const size_t n = result.series.values.size();
    const bool ru = language == Language::Russian;
    switch (result.status) {
    case ImportStatus::Imported:
    case ImportStatus::NoFile: break;
    case ImportStatus::BadName:
        return {ru ? "Имя файла данных содержит перевод строки или другой управляющий знак; переименуйте файл"
                   : "The data file's name holds a line break or another control character; rename the file",
                true};
    case ImportStatus::Unreadable:
        return {fillText({"The data file cannot be read (%1)", "Файл данных не читается (%1)"}, language,
                         {libraryTexts::reasonText(result.error, language)}),
                true};
    case ImportStatus::WriteFailed:
        return {fillText({"Could not write %1", "Не удалось записать %1"}, language,
                         {libraryTexts::fileFaultText(result.fault, language)}),
                true};
    }
    switch (result.series.end) {
    case SeriesReadEnd::EndOfFile: return {};
    case SeriesReadEnd::BadToken:
        return {ru ? "Прочитано чисел: " + std::to_string(n) + "; чтение остановлено на не числе"
                   : std::to_string(n) + " values read; reading stopped at a token that is not a number",
                false};
    case SeriesReadEnd::OutOfRange:
        return {ru ? "Прочитано чисел: " + std::to_string(n) + "; чтение остановлено на " + result.series.stopToken +
                         ": число вне диапазона одинарной точности"
                   : std::to_string(n) + " values read; reading stopped at " + result.series.stopToken +
                         ", a number beyond the range of single precision",
                false};
    case SeriesReadEnd::LimitReached:
        return {ru ? "Взяты первые " + std::to_string(n) + " чисел; остальные пропущены"
                   : "The first " + std::to_string(n) + " values were taken; the rest was left out",
                false};
    }
    return {};
}

Text addStepRefusalText(AddStepRefusal refusal, const Text& dialogOpenText) {
    switch (refusal) {
    case AddStepRefusal::PlanClosed: return msg::kPlanClosed;
    case AddStepRefusal::AlreadyAnalysed: return msg::kAlreadyAnalysed;
    case AddStepRefusal::PlanFull: return msg::kPlanFull;
    case AddStepRefusal::DialogOpen: return dialogOpenText;
    case AddStepRefusal::None: break;
    }
    return {"", ""};
}

} // namespace veltrana

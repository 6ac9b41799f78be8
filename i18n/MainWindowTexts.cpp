#include "i18n/MainWindowTexts.h"

#include "i18n/LibraryTexts.h"

#include <iterator>

namespace veltrana {

namespace {
const CaptionRow kCaptions[] = {
    {"Button1", {"Open  Data  File", "Загрузить  Файл  Данных"}},
    {"Button2", {"Forecast !", "Прогноз !"}},
    {"Button3", {"Save  New  Analysis", "Сохранить  Анализ"}},
    {"Button4", {"Analyse !", "Анализировать !"}},
    {"Button5", {"=Open=>", "=Открыть=>"}},
    {"Button6", {"Clear  ->", "Сброс  ->"}},
    {"Button7", {"Generate  Smoothing  Data", "Создать  Сглаженный  Ряд"}},
    {"Label1", {"File:", "Файл:"}},
    {"Label2", {"Current  Analysis:", "Текущий  Анализ:"}},
    {"Label3", {"All  Analyses:", "Готовые  Анализы:"}},
    {"Label4", {"Quantity:", "Кол-во  прогнозов:"}},
    {"Label5", {"Use Last Numbers:", "Использовать данных:"}},
    {"N7", {"Open Data File", "Выбрать файл"}},
    {"N8", {"Trend", "Тренд"}},
    {"N9", {"ARIMA", "АРСС"}},
    {"N10", {"Analyse", "Анализировать"}},
    {"N11", {"Save New Analysis", "Сохранить анализ"}},
    {"N12", {"Forecast", "Прогноз"}},
    {"CheckBox1", {"Exclude Zero Data", "Искл. нулевые данные"}},
    {"Form1", {"Veltrana - ANALYSIS", "Велтрана - АНАЛИЗ"}},
    {"Panel4", {"Switch to Russian version", "Switch to English version"}},
};
} // namespace

const CaptionRow* mainWindowCaptions(int* count) {
    *count = static_cast<int>(std::size(kCaptions));
    return kCaptions;
}

StatusText importStatusText(const ImportResult& result, int language) {
    const size_t n = result.series.values.size();
    const bool ru = language == kRussian;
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
        return {ru ? "Прочитано чисел: " + std::to_string(n) + "; чтение остановлено на " +
                         result.series.stopToken + ": число вне диапазона одинарной точности"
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

#include "model/TrendTexts.h"

#include <iterator>

namespace veltrana::trendTexts {

namespace {
const CaptionRow kDialogCaptions[] = {
    {"trendWindow", {"Veltrana - TREND", "Велтрана - ТРЕНД"}},
    {"seriesLengthPanel", {"Install a length of the sequence", "Установить длину ряда"}},
    {"analysisLabel", {"Analyse the data", "Анализировать данные"}},
    {"separationLabel", {"Separate the trend", "Выделить тренд"}},
    {"fromLabel", {"from:", "от:"}},
    {"toLabel", {"to:", "до:"}},
    {"separationFromLabel", {"from:", "от:"}},
    {"separationToLabel", {"to:", "до:"}},
    {"addIntervalButton", {"Add the Interval / Close the Window", "Добавить интервал / Закрыть окно"}},
};
} // namespace

const CaptionRow* dialogCaptions(int* count) {
    *count = static_cast<int>(std::size(kDialogCaptions));
    return kDialogCaptions;
}

std::string fitRefusal(const TrendFitOutcome& o, Language language) {
    const bool ru = language == Language::Russian;
    const std::string step = std::to_string(o.step);
    const std::string rec = std::to_string(o.record);
    const std::string n = std::to_string(o.seriesLength);
    const std::string found = std::to_string(o.valuesFound);
    const std::string where = ru ? "Тренд (шаг " + step + "), интервал " + rec + ": "
                                 : "Trend (step " + step + "), interval " + rec + ": ";
    switch (o.refusal) {
    case TrendFitRefusal::None: return {};
    case TrendFitRefusal::InvalidStep:
        return ru ? "Тренд: неверный номер шага " + step : "Trend: invalid step number " + step;
    case TrendFitRefusal::NoSeries: return ru ? "Тренд: ряд пуст" : "Trend: the series is empty";
    case TrendFitRefusal::SeriesTooShort:
        return ru ? "Тренд (шаг " + step + "): в файле ряда " + found + " чисел из " + n
                  : "Trend (step " + step + "): the series file holds " + found + " of " + n + " values";
    case TrendFitRefusal::MarksTooShort:
        return ru ? "Тренд (шаг " + step + "): в \"checked.tmp\" " + found + " отметок из " + n
                  : "Trend (step " + step + "): \"checked.tmp\" holds " + found + " of " + n + " marks";
    case TrendFitRefusal::IncompleteRecord:
        return where +
               (ru ? "запись в \"trendexp.tmp\" оборвана" : "the record in \"trendexp.tmp\" is cut short");
    case TrendFitRefusal::UnknownModelCode:
        return where + (ru ? "неизвестный вид тренда" : "unknown kind of trend");
    case TrendFitRefusal::SeparationNotChained:
        return where + (ru ? "интервалы выделения не идут подряд от 1 до " + n +
                                 " (окно тренда было открыто заново посреди разбиения); задайте тренд снова"
                           : "the separation intervals do not follow each other from 1 to " + n +
                                 " (the trend window was re-opened in the middle); specify the trend again");
    case TrendFitRefusal::EmptyAnalysisInterval:
        return where + (ru ? "интервал анализа пуст" : "the analysis interval is empty");
    case TrendFitRefusal::AnalysisOutsideSeries:
        return where + (ru ? "интервал анализа выходит за пределы 1…" + n
                           : "the analysis interval lies outside 1…" + n);
    case TrendFitRefusal::CannotWrite:
        return ru ? "Тренд: не удалось записать \"data0.tmp\" или \"par-exp.tmp\""
                  : "Trend: could not write \"data0.tmp\" or \"par-exp.tmp\"";
    }
    return {};
}

} // namespace veltrana::trendTexts

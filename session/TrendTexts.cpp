#include "session/TrendTexts.h"

namespace veltrana::trendTexts {

const DialogCaptions kDialogCaptions{
    .window = {"Veltrana - TREND", "Велтрана - ТРЕНД"},
    .seriesLengthPanel = {"Install a length of the sequence", "Установить длину ряда"},
    .analysisLabel = {"Analyse the data", "Анализировать данные"},
    .separationLabel = {"Separate the trend", "Выделить тренд"},
    .fromLabel = {"from:", "от:"},
    .toLabel = {"to:", "до:"},
    .separationFromLabel = {"from:", "от:"},
    .separationToLabel = {"to:", "до:"},
    .addIntervalButton = {"Add the Interval / Close the Window", "Добавить интервал / Закрыть окно"},
};

namespace {
// %1 the step, %2 the record; the counts follow.
const Text kInvalidStep{"Trend: invalid step number %1", "Тренд: неверный номер шага %1"};
const Text kNoSeries{"Trend: the series is empty", "Тренд: ряд пуст"};
const Text kSeriesTooShort{"Trend (step %1): the series file holds %2 of %3 values",
                           "Тренд (шаг %1): в файле ряда %2 чисел из %3"};
const Text kMarksTooShort{"Trend (step %1): \"checked.tmp\" holds %2 of %3 marks",
                          "Тренд (шаг %1): в \"checked.tmp\" %2 отметок из %3"};
const Text kIncompleteRecord{"Trend (step %1), interval %2: the record in \"trendexp.tmp\" is cut short",
                             "Тренд (шаг %1), интервал %2: запись в \"trendexp.tmp\" оборвана"};
const Text kUnknownModelCode{"Trend (step %1), interval %2: unknown kind of trend",
                             "Тренд (шаг %1), интервал %2: неизвестный вид тренда"};
const Text kSeparationNotChained{
    "Trend (step %1), interval %2: the separation intervals do not follow each other from 1 to %3 (the trend "
    "window was re-opened in the middle); specify the trend again",
    "Тренд (шаг %1), интервал %2: интервалы выделения не идут подряд от 1 до %3 (окно тренда было открыто "
    "заново посреди разбиения); задайте тренд снова"};
const Text kEmptyAnalysisInterval{"Trend (step %1), interval %2: the analysis interval is empty",
                                  "Тренд (шаг %1), интервал %2: интервал анализа пуст"};
const Text kAnalysisOutsideSeries{"Trend (step %1), interval %2: the analysis interval lies outside 1…%3",
                                  "Тренд (шаг %1), интервал %2: интервал анализа выходит за пределы 1…%3"};
const Text kCannotWrite{"Trend: could not write \"data0.tmp\" or \"par-exp.tmp\"",
                        "Тренд: не удалось записать \"data0.tmp\" или \"par-exp.tmp\""};
} // namespace

std::string fitRefusal(const TrendFitOutcome& o, Language language) {
    const std::string step = std::to_string(o.step);
    const std::string rec = std::to_string(o.record);
    const std::string n = std::to_string(o.seriesLength);
    const std::string found = std::to_string(o.valuesFound);
    const auto fill = [language](const Text& t, const std::vector<std::string>& args) {
        return fillText(t, language, args);
    };
    switch (o.refusal) {
    case TrendFitRefusal::None: return {};
    case TrendFitRefusal::InvalidStep: return fill(kInvalidStep, {step});
    case TrendFitRefusal::NoSeries: return fill(kNoSeries, {});
    case TrendFitRefusal::SeriesTooShort: return fill(kSeriesTooShort, {step, found, n});
    case TrendFitRefusal::MarksTooShort: return fill(kMarksTooShort, {step, found, n});
    case TrendFitRefusal::IncompleteRecord: return fill(kIncompleteRecord, {step, rec});
    case TrendFitRefusal::UnknownModelCode: return fill(kUnknownModelCode, {step, rec});
    case TrendFitRefusal::SeparationNotChained: return fill(kSeparationNotChained, {step, rec, n});
    case TrendFitRefusal::EmptyAnalysisInterval: return fill(kEmptyAnalysisInterval, {step, rec});
    case TrendFitRefusal::AnalysisOutsideSeries: return fill(kAnalysisOutsideSeries, {step, rec, n});
    case TrendFitRefusal::CannotWrite: return fill(kCannotWrite, {});
    }
    return {};
}

namespace {
const Text kFaultTexts[] = {
    {"trend fit", "подгонке тренда"},
    {"trend step %1, interval record %2, analysis points %3 to %4",
     "шаг тренда %1, запись интервала %2, точки анализа с %3 по %4"},
    {"trend step %1, remainder of point %2", "шаг тренда %1, остаток точки %2"},
    {" at ", " при "},
    {"rate %1", "скорости %1"},
    {" and at every other rate of the grid", " и при всех остальных скоростях сетки"},
    {"every rate of the grid, above its start value 1e9", "всех скоростях сетки выше начального значения 1e9"},
    {"; the interval is too long for the trend model near its end",
     "; интервал слишком длинный для модели тренда у его конца"},
    {"; the trend of the chosen rate leaves the float range there",
     "; тренд выбранной скорости выходит там за пределы чисел одинарной точности"},
    {"amplitude", "амплитуда"},
    {"remainder", "остаток"},
    {"residual", "невязка"},
    {"sum of squares", "сумма квадратов"},
};
} // namespace

const Text* faultText(std::string_view english) {
    return findByEnglish(kFaultTexts, english);
}

} // namespace veltrana::trendTexts

/*
 * Supplies the wording of the batch command and of the window that forecasts a table of series,
 * each entry in English and then Russian. Faults go through the two functions, which return
 * finished sentences, while progress and result lines are templates whose numbered slots the
 * caller fills in. The window's captions sit together in one constant structure. Both wordings of
 * a template must keep the same slots with the same meaning.
 */
#pragma once
// The batch command's sentences in both languages.
#include "i18n/Language.h"
#include "session/Batch.h"

#include <string>

namespace veltrana::batchTexts {

// Empty when result.fault is None; otherwise the sentence quotes result.word.
std::string mergeFault(const batch::MergeResult& result, Language language);
// Does not return an empty string for None, unlike mergeFault.
std::string outputFault(batch::OutputFault fault, const std::string& file, Language language);

// Slots in order: series done, series in total, series per second, seconds left. With 50, 200, 10
// and 15 it reads: 50 of 200 series, 10 series/s, about 15 s left.
inline constexpr Text kProgress{"%1 of %2 series, %3 series/s, about %4 s left",
                                "%1 из %2 рядов, %3 рядов/с, осталось около %4 с"};
inline constexpr Text kResumed{"%1 series were complete and are kept", "%1 рядов уже готовы и сохранены"};
// The Russian wording puts the number after a colon, so the noun need not agree with it.
inline constexpr Text kDone{"%1 series, %2 failed", "рядов: %1, не удалось: %2"};
inline constexpr Text kSeriesFailed{"%1: %2", "%1: %2"};

// The window that forecasts a table of series.
inline constexpr Text kMenuItem{"Forecast a &table of series...", "Прогноз &таблицы рядов..."};
// The order of these members binds kWindow below, because designated initializers must follow the
// declaration order.
struct WindowCaptions {
    Text window, chooseTable, tableTitle, tableFilter, wide, method, orders, season, precise, allValues, steps,
        intervals, run, progressTitle, cancel, noTable, cancelled, done, columns, cannotWrite;
    Text methods[6]; // the method list, in the order of BatchMethod
};
// Moving a member in WindowCaptions means moving its entry here too. The columns caption packs
// eleven headings into one string, split by bars, and both languages must keep the same number and
// order. The filter strings also use bars, between a description and its patterns.
inline constexpr WindowCaptions kWindow{
    .window = {"Veltrana - TABLE OF SERIES", "Велтрана - ТАБЛИЦА РЯДОВ"},
    .chooseTable = {"Choose a Table", "Выбрать таблицу"},
    .tableTitle = {"TABLE OF SERIES", "ТАБЛИЦА РЯДОВ"},
    .tableFilter = {"Tables, *.csv *.txt|*.csv;*.txt|All files|*.*", "Таблицы, *.csv *.txt|*.csv;*.txt|Все файлы|*.*"},
    .wide = {"One column per series", "Ряд в каждом столбце"},
    .method = {"Method:", "Метод:"},
    .orders = {"Orders d, p, q:", "Порядки d, p, q:"},
    .season = {"Season of the dates", "Сезон по датам"},
    .precise = {"Precise fit", "Точная подгонка"},
    .allValues = {"Use every value", "Все значения"},
    .steps = {"Forecast steps:", "Шагов прогноза:"},
    .intervals = {"Bounds 80% and 95%", "Границы 80% и 95%"},
    .run = {"Forecast !", "Прогноз !"},
    .progressTitle = {"Forecasting the series", "Прогноз рядов"},
    .cancel = {"Cancel", "Отмена"},
    .noTable = {"Choose a table of series first", "Сначала выберите таблицу рядов"},
    .cancelled = {"Cancelled: %1 of %2 series done", "Отменено: готово %1 из %2 рядов"},
    .done = {"%1 series, %2 failed; a double click opens a series", "рядов: %1, не удалось: %2; двойной щелчок открывает ряд"},
    .columns = {"id|status|message|n|model|orders|AICc|sigma2|Ljung-Box p|warning|seconds",
                "ряд|состояние|сообщение|n|модель|порядки|AICc|sigma2|p Льюнга-Бокса|предупреждение|секунды"},
    .cannotWrite = {"Could not write \"%1\"", "Не удалось записать \"%1\""},
    .methods = {{"ARIMA, orders given", "АРСС, заданные порядки"},
                {"ARIMA, orders chosen", "АРСС, порядки подбираются"},
                {"Exponential smoothing", "Экспоненциальное сглаживание"},
                {"Theta", "Тета"},
                {"Chosen by hold-out", "Выбор по отложенной выборке"},
                {"Combination", "Комбинация"}},
};

} // namespace veltrana::batchTexts

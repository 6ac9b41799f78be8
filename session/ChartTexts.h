/*
 * Holds the wording of the chart window, its legend, axes, readouts and saving messages, and of
 * the chart tool, in English and then Russian. The entries are constants without logic; numbered
 * slots mark where a name, position, value or file goes. Whoever fills a template must pass the
 * words in slot order, and both languages have to agree on what each slot means.
 */
#pragma once
// Captions and messages of the chart window, its pictures and the chart tool, in both
// languages.
#include "i18n/Language.h"

namespace veltrana {

inline constexpr Text kChartWindowTitle{"Veltrana - CHART", "Велтрана - ГРАФИК"};
inline constexpr Text kChartMenuItem{"Chart", "График"};
inline constexpr Text kChartForecastTab{"Series and forecast", "Ряд и прогноз"};
inline constexpr Text kChartAutocorrelationTab{"Residual autocorrelation", "Автокорреляция остатков"};

// Series names in the legend.
inline constexpr Text kChartSeriesName{"Series", "Ряд"};
inline constexpr Text kChartExcludedName{"Excluded values", "Исключённые значения"};
// Has no slot because the trend of the first step is not a sum; kChartTrendsName serves the later
// steps.
inline constexpr Text kChartTrendName{"Trend of step 1", "Тренд шага 1"};
// Trends are drawn added up, so %1 is the last step included: 3 gives Trend of steps 1-3.
inline constexpr Text kChartTrendsName{"Trend of steps 1-%1", "Тренд шагов 1-%1"};
inline constexpr Text kChartForecastName{"Forecast", "Прогноз"};
// The percent sign after the slot is literal text: 95 gives 95% band.
inline constexpr Text kChartBandName{"%1% band", "%1% интервал"};
inline constexpr Text kChartOriginName{"Forecast origin (%1)", "Начало прогноза (%1)"};
inline constexpr Text kChartAutocorrelationName{"Autocorrelation", "Автокорреляция"};
// One number serves both sides, as the bound is symmetric around zero.
inline constexpr Text kChartBoundName{"Bounds ±%1", "Границы ±%1"};

// Axes.
inline constexpr Text kChartPositionAxis{"Position", "Позиция"};
// Takes the place of the position caption when the series has dates.
inline constexpr Text kChartDateAxis{"Date", "Дата"};
inline constexpr Text kChartValueAxis{"Value", "Значение"};
inline constexpr Text kChartLagAxis{"Lag", "Лаг"};

// What the chart says instead of an empty frame.
inline constexpr Text kChartNothing{"Nothing to show yet: open a data file.",
                                    "Показывать пока нечего: загрузите файл данных."};
// Names the condition for the data: a chart has autocorrelations only when the residual checks
// give some.
inline constexpr Text kChartNoAutocorrelation{
    "No residual autocorrelations yet: they follow an analysis with an ARIMA step.",
    "Автокорреляций остатков пока нет: они появятся после анализа с шагом АРСС."};

// Controls.
inline constexpr Text kChartResetButton{"Reset zoom", "Сбросить масштаб"};
inline constexpr Text kChartPngButton{"Save PNG...", "Сохранить PNG..."};
inline constexpr Text kChartSvgButton{"Save SVG...", "Сохранить SVG..."};
inline constexpr Text kChartCopyButton{"Copy", "Копировать"};
inline constexpr Text kChartSizeLabel{"Picture size:", "Размер рисунка:"};
inline constexpr Text kChartAsShownCheck{"as shown", "как на экране"};
// Describes the mouse and key controls in words, so a change to those controls needs a change here
// in both languages.
inline constexpr Text kChartHint{
    "Drag: zoom to a box · wheel: zoom · middle button or arrow keys: pan",
    "Рамка мышью: увеличить · колесо: масштаб · средняя кнопка или стрелки: сдвиг"};
// The hover readout: name, position, value.
inline constexpr Text kChartReadout{"%1 at %2: %3", "%1, позиция %2: %3"};
// The same at a date.
inline constexpr Text kChartDateReadout{"%1 at %2: %3", "%1, %2: %3"};
// After a forecast point: level, lower and upper bound.
inline constexpr Text kChartBandReadout{"; %1%: %2 … %3", "; %1%: %2 … %3"};
// The filters that follow pair a description with a file pattern, split by a bar; only the
// description is translated.
inline constexpr Text kChartSaveTitle{"Save the chart", "Сохранить график"};
inline constexpr Text kChartPngFilter{"PNG pictures|*.png", "Рисунки PNG|*.png"};
inline constexpr Text kChartSvgFilter{"SVG pictures|*.svg", "Рисунки SVG|*.svg"};
inline constexpr Text kChartSaved{"Saved %1", "Сохранено: %1"};
inline constexpr Text kChartCopied{"Copied to the clipboard", "Скопировано в буфер обмена"};
// %1 is what could not be written, while kChartSaved above reports the success with the same slot.
inline constexpr Text kChartCannotWrite{"Cannot write %1", "Не удалось записать %1"};

// The chart tool and `--chart`.
inline constexpr Text kChartToolMissing{"The chart tool %1 cannot be started", "Не удаётся запустить %1"};
// Used where no reason is at hand; kChartNotWritten adds one in %2 after the picture's name.
inline constexpr Text kChartToolFailed{"The chart picture %1 was not written", "Рисунок %1 не записан"};
inline constexpr Text kChartNotWritten{"The chart picture %1 was not written: %2", "Рисунок %1 не записан: %2"};

} // namespace veltrana

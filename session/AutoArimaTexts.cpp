/*
 * Words everything the automatic order choice tells the user: model names, verdicts, the summary
 * of the search, notes on what happened after the ranking, and the reasons why a search or a
 * seasonal fit could not go ahead. Model names come from one routine, used by the summary and the
 * notes alike, so a model reads the same in both. Each message is chosen by a status or refusal
 * value and then filled with numbers from the same result object. An empty string or list means
 * there is nothing to say. Nothing is kept between calls.
 */
#include "session/AutoArimaTexts.h"

#include "common/NumberFormat.h"

#include <cstdio>

namespace veltrana::autoArimaTexts {
namespace {

// Always three decimals, so 0.4 reads "0.400". The buffer suits statistics of ordinary size, and
// snprintf cuts off anything longer instead of overrunning it.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// Joins the values in the order given: 0.812 and 0.1 become "0.812, 0.100".
std::string statistics(const std::vector<double>& values) {
    std::string out;
    for (double v : values)
        out += (out.empty() ? "" : ", ") + number(v);
    // The dash keeps the brackets of "(KPSS %2)" from being empty when no test value was recorded.
    return out.empty() ? "-" : out;
}

} // namespace

// The words are lower case because they serve inside a sentence too: choiceNotes puts them after
// "its fit on every value is".
Text verdictText(CandidateVerdict verdict) {
    switch (verdict) {
    case CandidateVerdict::Chosen: return {"chosen", "выбрана"};
    case CandidateVerdict::Accepted: return {"healthy", "в норме"};
    case CandidateVerdict::NotStationary: return {"not stationary", "нестационарна"};
    case CandidateVerdict::NotInvertible: return {"not invertible", "необратима"};
    case CandidateVerdict::TooFewResiduals: return {"too few residuals", "мало остатков"};
    case CandidateVerdict::FitFailed: return {"fit failed", "подгонка не удалась"};
    case CandidateVerdict::NotRefined: return {"not refined", "не уточнена"};
    // Leaves the switch to share the text below with any value that is not listed.
    case CandidateVerdict::NotRun: break;
    }
    return {"not fitted", "не подогнана"};
}

// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "(" + string.
static void appendTriple(std::string& text, int a, int b, int c) {
    text += '(';
    text += formatInt(a);
    text += ',';
    text += formatInt(b);
    text += ',';
    text += formatInt(c);
    text += ')';
}

// With p = 1, d = 1, q = 2 and a period of 12 with P = 0, D = 1, Q = 1 the result is
// "(1,1,2)(0,1,1)12". A period below 2 means no season, and P, D, Q and the period are then left
// out.
std::string ordersText(const CandidateOrder& o, int d, int period, int D, Language language) {
    std::string text;
    appendTriple(text, o.p, d, o.q);
    if (period >= 2) {
        appendTriple(text, o.P, D, o.Q);
        text += formatInt(period);
    }
    // The constant is named where it means something a forecaster reads: a level or a drift.
    const int differences = d + (period >= 2 ? D : 0);
    // A constant in an undifferenced model sets its level; after one difference it is a slope, and
    // after two or more it bends the trend, so neither word fits. A seasonal difference counts as
    // well: d = 0 with D = 1 reads "with drift". At most one of the three lines applies.
    if (o.withMean && differences == 0) text += Text{" with mean", " со средним"}.pick(language);
    if (o.withMean && differences == 1) text += Text{" with drift", " со сносом"}.pick(language);
    if (o.withMean && differences >= 2) text += Text{" with constant", " с константой"}.pick(language);
    return text;
}

std::string searchSummary(const OrderSearchResult& r, Language language) {
    const std::string kpss = statistics(r.kpss);
    switch (r.status) {
    case OrderSearchStatus::Cancelled:
        return Text{"The search was cancelled", "Поиск прерван"}.pick(language);
    // Both kinds of differencing use up values, so the sum d + D is quoted and not d alone.
    case OrderSearchStatus::TooShort:
        return fillText({"Once differenced (d + D = %1), the series leaves too few values for any model",
                         "После дифференцирования (d + D = %1) значений не хватает ни для одной модели"},
                        language, {formatInt(r.d + r.D)});
    case OrderSearchStatus::NoCandidate:
        return fillText({"d = %1 (KPSS %2); every candidate was rejected: keep the orders by hand",
                         "d = %1 (KPSS %2); все модели отвергнуты: задайте порядки вручную"},
                        language, {formatInt(r.d), kpss});
    // A search that ran out of time may still have a winner, so it shares the path of a finished
    // one and gets its own ending further down.
    case OrderSearchStatus::Done:
    case OrderSearchStatus::TimedOut: break;
    }
    // This must come before the summary line, which reads r.winner().
    if (!r.found())
        return fillText(
            {"Out of time before any candidate was fitted", "Время вышло до подгонки первой модели"},
            language, {});
    // Each comparison adds 0 or 1. Of ten ranked candidates, two never run and three with too few
    // residuals leave five; a fit that was tried and failed is still counted.
    int fitted = 0;
    for (const CandidateResult& c : r.ranked)
        fitted += c.verdict != CandidateVerdict::NotRun && c.verdict != CandidateVerdict::TooFewResiduals;
    std::string line =
        fillText({"d = %1 (KPSS %2); chosen ARIMA%3 by AICc among %4 fitted models",
                  "d = %1 (KPSS %2); выбрана АРСС%3 по AICc из %4 подогнанных моделей"},
                 language,
                 {formatInt(r.d), kpss, ordersText(r.winner().order, r.d, r.period, r.D, language), formatInt(fitted)});
    // A negative strength marks a value that was not measured, and the clause on D is then left
    // out.
    if (r.period >= 2 && r.seasonalStrength >= 0)
        line += fillText({"; D = %1 (seasonal strength %2)", "; D = %1 (сила сезонности %2)"}, language,
                         {formatInt(r.D), number(r.seasonalStrength)});
    if (r.status == OrderSearchStatus::TimedOut)
        line += Text{"; out of time: the rest were not fitted", "; время вышло: остальные не подогнаны"}.pick(
            language);
    return line;
}

std::vector<std::string> choiceNotes(const AutoChoice& c, Language language) {
    std::vector<std::string> notes;
    // The period may be at most a third of the count, in whole numbers: 35 values with period 12
    // drop the season, 36 keep it.
    if (c.seasonDropped)
        notes.push_back(Text{"The series is shorter than three periods: the search leaves out the seasonal part",
                             "Ряд короче трёх периодов: поиск не включает сезонную часть"}
                            .pick(language));
    const OrderSearchResult& r = c.search;
    // These candidates were healthy in the search but not when fitted again on every value, so the
    // verdict quoted is that of the second fit. The notes keep the ranking order.
    for (const CandidateResult& p : c.passedOver)
        notes.push_back(fillText({"ARIMA%1 ranked higher but its fit on every value is %2: the next healthy "
                                  "candidate is kept",
                                  "АРСС%1 стояла выше, но её подгонка по всем значениям %2: взята следующая "
                                  "здоровая модель"},
                                 language,
                                 {ordersText(p.order, r.d, r.period, r.D, language), verdictText(p.verdict).pick(language)}));
    // The fallback is named with period 0 and D = 0, so its name has no seasonal part. Anything
    // that is neither Mean nor Naive is worded as the drift model.
    if (r.fallback != SearchFallback::None && r.found()) {
        const Text which = r.fallback == SearchFallback::Mean    ? Text{"the mean", "среднее"}
                           : r.fallback == SearchFallback::Naive ? Text{"the naive model (the last value)",
                                                                        "наивная модель (последнее значение)"}
                                                                 : Text{"the drift model", "модель со сносом"};
        notes.push_back(fillText({"Too few values or no healthy candidate for the search: the forecast is %1, "
                                  "ARIMA%2",
                                  "Мало значений или нет здоровой модели для поиска: прогноз — %1, АРСС%2"},
                                 language, {which.pick(language), ordersText(r.winner().order, r.d, 0, 0, language)}));
    }
    return notes;
}

// Only the refusal is looked at, so an outcome without one gives an empty string whatever its
// status.
std::string seasonalFitMessage(const SeasonalFitOutcome& o, Language language) {
    switch (o.refusal) {
    case SeasonalRefusal::None: break;
    case SeasonalRefusal::NoArimaRecord:
        return Text{"The ARIMA record or its seasonal settings are missing",
                    "Нет записи АРСС или её сезонных настроек"}
            .pick(language);
    case SeasonalRefusal::NoDataFile:
        return fillText({"The working series holds fewer than the %1 values to analyse",
                         "В рабочем ряду меньше %1 значений для анализа"},
                        language, {formatInt(o.analysisCount)});
    // The field limit changes meaning with the refusal: here it is the longest period allowed, in
    // the next case the fewest values needed. That is why the two argument lists have opposite
    // orders.
    case SeasonalRefusal::PeriodTooLong:
        return fillText({"The period is longer than a third of the %1 values: at most %2",
                         "Период длиннее трети из %1 значений: не более %2"},
                        language, {formatInt(o.analysisCount), formatInt(o.limit)});
    case SeasonalRefusal::TooFewValues:
        return fillText({"Too few values for these orders: they need at least %1, the analysis has %2",
                         "Мало значений для этих порядков: нужно не менее %1, в анализе %2"},
                        language, {formatInt(o.limit), formatInt(o.analysisCount)});
    case SeasonalRefusal::CannotWrite:
        return Text{"Could not write \"par.tmp\", \"seasonal.tmp\" or \"fitinfo.tmp\"",
                    "Не удалось записать \"par.tmp\", \"seasonal.tmp\" или \"fitinfo.tmp\""}
            .pick(language);
    }
    // A fitted model's health is told once, by the run, from the working files.
    return {};
}

// The text ends in a space because the search summary is put directly behind it.
std::string trendNote(const AutoSeries& series, Language language) {
    if (series.trendSteps == 0) return {};
    return fillText(
        {"After %1 trend steps (without exclusions): ", "После шагов тренда (%1, без исключений): "},
        language, {formatInt(series.trendSteps)});
}

std::string autoSeriesMessage(const AutoSeries& series, int count, Language language) {
    switch (series.status) {
    case AutoSeriesStatus::Ready: return {};
    case AutoSeriesStatus::NoDataFile:
        return Text{"Open a data file first", "Сначала откройте файл данных"}.pick(language);
    case AutoSeriesStatus::TrendStepsFirst:
        return Text{
            "The plan's trend steps cannot be fitted on this series, so Auto cannot see what the ARIMA "
            "step will fit",
            "Шаги тренда плана не подгоняются на этом ряду, поэтому Авто не видит ряд, который получит "
            "шаг АРСС"}
            .pick(language);
    // %1 is what the file holds and %2 the count asked for, which comes from the caller and not
    // from the series.
    case AutoSeriesStatus::TooFewValues:
        return fillText({"The data file holds %1 values, fewer than the %2 to analyse",
                         "В файле данных %1 значений, меньше %2 для анализа"},
                        language, {formatInt(series.found), formatInt(count)});
    }
    return {};
}

} // namespace veltrana::autoArimaTexts

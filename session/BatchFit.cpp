/*
 * Fits one series of a table in memory and gathers its status, model name, criteria, messages and
 * forecast rows into a SeriesOutcome. fitSeries builds a SeriesFit for a single call, which
 * settles the season first and then takes one of two paths: a closing method run directly on the
 * values, or a MemoryPlan built from the model and handed to runPlanInMemory. Both paths undo a
 * transform before they write rows through addRows, so rows are on the scale of the data.
 * readBatchTable supplies the series, and modelMark condenses the model settings into a mark by
 * which a batch can be recognised.
 */
#include "session/BatchFit.h"

#include "common/NumberFormat.h"
#include "numerics/PlanLimits.h"
#include "session/ArimaTexts.h"
#include "session/AutoArimaTexts.h"
#include "session/ForecastExport.h"
#include "session/ForecastTexts.h"
#include "session/PlanInMemory.h"
#include "session/RunTexts.h"
#include "session/SeriesTransform.h"
#include "session/TableTexts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace veltrana::batch {
namespace {

using Clock = std::chrono::steady_clock;

std::string str(long long n) {
    return formatInt(n);
}

// Empty parts are skipped so that they leave no stray separator: "a", "" and "b" give "a; b".
std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!s.empty()) s += "; ";
        s += p;
    }
    return s;
}

// A criterion that came out as NaN or infinity is reported as absent.
std::optional<double> finite(double v) {
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A forecast row's first cells: the date, the position N + step, or nothing when the
// table has dates but this series has none.
std::string rowWhen(const TableSeries& series, bool tableHasDates, int origin, int step) {
    // Positions count from 1: with 10 values, step 1 is "11".
    if (!tableHasDates) return str(static_cast<long long>(origin) + step);
    // The index here is one less than that position, because the last value sits at origin - 1.
    if (series.dates) return formatAxisDate(*series.dates, origin - 1 + step);
    return {};
}

// One --trend block as the trend dialog builds it: each interval with its button, then
// the button pressed with the dialog's presets until it closes. A refusal in the words
// of the run.
std::optional<std::string> tileTrend(const std::vector<TrendDialogInput>& intervals, int stepNumber, int n,
                                     Language language, TrendBlock& block) {
    // The tiling is given the address of block.records, so the block must outlive it; buildPlan
    // moves the block only after this function has returned.
    TrendTiling tiling;
    tiling.keepInMemory(&block.records, n);
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        const TrendDialogInput& r = intervals[i];
        const std::string step = str(stepNumber), rec = str(static_cast<long long>(i + 1));
        // The checks run before the interval is added, in a fixed order: analysis range, room
        // left, then separation end. The first one that fails decides the message.
        if (r.analysisFrom > n || r.analysisTo > n)
            return fillText(runTexts::kTrendAnalysisOutside, language,
                            {step, rec, str(r.analysisFrom), str(r.analysisTo), str(n)});
        // Read again for each interval, since every interval added moves the start of the next
        // one.
        const int start = tiling.nextSeparationStart();
        if (start >= n) return fillText(runTexts::kTrendSeparationDone, language, {step, rec});
        if (r.separationTo < start || r.separationTo > n)
            return fillText(runTexts::kTrendSeparationOutside, language,
                            {step, rec, str(start), str(n), str(r.separationTo)});
        (void)tiling.addInterval(r);
    }
    // The preset reaches to the end of the series and takes over the double trend setting of the
    // last interval given, or false when the block has no intervals.
    TrendDialogInput preset{tiling.nextSeparationStart(), n, n, !intervals.empty() && intervals.back().doubleTrend};
    // The loop ends at the first press that appends nothing, and n presses bound it in any case.
    // For a block without intervals these presses build the whole tiling.
    for (int press = 0; press < n && tiling.addInterval(preset) == TrendTiling::AddResult::Appended; ++press)
        preset = {tiling.nextSeparationStart(), n, n, preset.doubleTrend};
    (void)tiling.close(preset);
    return std::nullopt;
}

// A one-use function object: the steps fill m_o bit by bit, so a failure keeps whatever was
// already established. A second call on the same object would start from the first call's outcome.
class SeriesFit {
  public:
    SeriesFit(const TableSeries& series, const BatchModel& model, bool dates, Language language,
              const std::atomic<bool>* cancel)
        : m_series(series), m_model(model), m_dates(dates), m_lang(language), m_cancel(cancel) {}

    SeriesOutcome operator()() {
        m_o.id = m_series.name;
        m_o.n = static_cast<int>(m_series.values.size());
        // A series that the table import refused is not fitted; its outcome carries the name, the
        // length and the reason, and its time is left unset.
        if (m_series.refusal) {
            m_o.status = SeriesStatus::Data;
            m_o.message = tableRefusalText(*m_series.refusal, m_lang);
            return m_o;
        }
        const Clock::time_point start = Clock::now();
        // Must come before either path, since both read m_season and not the season of the model.
        resolveSeason();
        // After trend steps or with zeros left out the closing method ends a plan, as in the run.
        if (m_model.closing && m_model.trends.empty() && !m_model.excludeZero)
            closingMethod();
        else
            plan();
        m_o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return m_o;
    }

  private:
    // A season of the dates: their yearly cycle, when the series holds three of them.
    void resolveSeason() {
        // A copy, because the model is shared by the series of a batch while the season may differ
        // from one to the next. A period given outright is taken as it is.
        m_season = m_model.season;
        if (!m_season || m_season->period != kPeriodOfDates) return;
        const int period = m_series.period();
        // With an ARIMA step limited to its leading values, those values must hold the three
        // cycles, not the whole series.
        const int count = m_model.arima && m_model.arima->count ? *m_model.arima->count : m_o.n;
        // Integer division makes the limit exact: 36 values allow period 12, while 35 allow at
        // most 11, so a period of 12 is dropped and the fit goes on without a season.
        if (period >= 2 && period <= std::min(count, kMaxSeriesLength) / 3)
            m_season = BatchModel::Season{period, false, 0, 0, 0};
        else
            m_season.reset();
    }

    // The reason goes after the notes collected so far, and the joined text becomes the message.
    // An empty reason adds nothing.
    void fail(std::vector<std::string>& messages, const std::string& why) {
        messages.push_back(why);
        m_o.status = SeriesStatus::Failed;
        m_o.message = joined(messages);
    }

    // Smoothing, Theta, the choice or the combination on every value of the series.
    void closingMethod() {
        std::vector<double> y(m_series.values.begin(), m_series.values.end());
        // Copied because period, horizon and levels are filled in for this series, and the model
        // must stay the same for the next one.
        MethodRequest request = *m_model.closing;
        request.period = m_season ? std::max(m_season->period, 1) : 1;
        // The method is asked for at least one step even when no forecast is wanted; the rows are
        // then left out below.
        request.horizon = m_model.steps > 0 ? m_model.steps : 1;
        std::optional<double> lambda;
        if (m_model.transform.active()) {
            const TransformChoice choice = chooseTransform(m_model.transform, y, request.period);
            if (!choice.ok()) {
                m_o.status = SeriesStatus::Failed;
                m_o.message = transformRefusalText(choice, m_lang);
                return;
            }
            lambda = lambdaOf(choice.transform);
            // From here on the method sees transformed values. The lambda is kept because the
            // forecast has to be brought back with the same one.
            y = modelSearchValues(y, *lambda);
        }
        request.levels = withDefaultLevels(m_model.levels);
        MethodRun r = runClosingMethod(y, request);
        if (!r.ok) {
            m_o.status = SeriesStatus::Failed;
            m_o.message = fillText(runTexts::kMethodFailed, m_lang, {m_model.closingWord, r.message});
            return;
        }
        // Must precede addRows, which copies the numbers as they stand. The criteria come from the
        // members of the run, which this call does not receive, so they stay those of the fit on
        // transformed values.
        if (lambda) untransformMethodForecast(r.forecast, *lambda, m_model.biasAdjust);
        m_o.model = closingModelName(r);
        closingCriteria(r);
        if (m_model.steps <= 0) return;
        std::optional<ForecastBounds> bounds;
        if (m_model.intervals && r.forecast.bands.size() >= 2) bounds.emplace().bands = r.forecast.bands;
        addRows(r.forecast.mean, m_o.n, bounds);
    }

    // A single smoothing model's criteria; the other methods have none.
    void closingCriteria(const MethodRun& r) {
        // With several members no single pair of criteria would describe the forecast, so the
        // fields stay empty.
        if (r.members.size() == 1 && r.members.front().ok && r.members.front().method == ForecastMethod::Ets) {
            m_o.aicc = finite(r.members.front().ets.aicc);
            m_o.sigma2 = finite(r.members.front().ets.sigma2);
        }
    }

    // A row per forecast step after `origin`, with the bounds at each level of the model.
    void addRows(const std::vector<double>& values, int origin, const std::optional<ForecastBounds>& bounds) {
        std::vector<ForecastBand> bands;
        // An empty list of levels stands for the default ones. Without bounds there are no bands,
        // and the rows carry values alone.
        if (bounds)
            for (double level : m_model.levels.empty() ? defaultLevels() : m_model.levels)
                bands.push_back(boundsAtLevel(values, *bounds, level));
        for (std::size_t l = 0; l < values.size(); ++l) {
            ForecastRow row;
            row.step = static_cast<int>(l) + 1;
            // Uses the origin passed in, which for a plan is that of the forecast result and for a
            // closing method the series length.
            row.when = rowWhen(m_series, m_dates, origin, row.step);
            row.value = values[l];
            // A step beyond the end of the bands still gets its row, just without bounds.
            if (!bands.empty() && l < bands.back().lower.size())
                for (const ForecastBand& band : bands) {
                    // Each level adds its lower and then its upper bound, so two levels give four
                    // numbers, in the order of the levels.
                    row.bounds.push_back(band.lower[l]);
                    row.bounds.push_back(band.upper[l]);
                }
            m_o.rows.push_back(std::move(row));
        }
    }

    // The plan's guards as the run's commands check them; a refusal, or the plan.
    std::optional<std::string> buildPlan(int n, MemoryPlan& plan) {
        // Blocks are numbered from 1 in refusals. Trend refusals come before those of the ARIMA
        // step because this loop runs first.
        for (std::size_t i = 0; i < m_model.trends.size(); ++i) {
            TrendBlock block;
            if (auto why = tileTrend(m_model.trends[i], static_cast<int>(i + 1), n, m_lang, block)) return why;
            plan.trendSteps.push_back(std::move(block));
        }
        if (m_model.excludeZero) {
            // One mark per value, 1 where the value is exactly zero. Without excludeZero the
            // vector stays empty.
            plan.marks.assign(static_cast<std::size_t>(n), 0);
            for (int i = 0; i < n; ++i)
                if (m_series.values[static_cast<std::size_t>(i)] == 0.0f) plan.marks[static_cast<std::size_t>(i)] = 1;
        }
        // Reached with a closing method when trend steps or left-out zeros kept the series from
        // closingMethod.
        if (m_model.closing) {
            plan.closing = ClosingStep{m_model.closing->method, m_model.closing->etsModel,
                                       m_season ? std::max(m_season->period, 1) : 1};
            plan.levels = m_model.levels;
        }
        if (m_model.arima) {
            const BatchModel::Arima& a = *m_model.arima;
            MemoryArimaStep& step = plan.arima.emplace();
            const int count = a.count.value_or(n);
            if (count > n) return fillText(runTexts::kArimaCountOutside, m_lang, {str(count), str(n)});
            // A period below 2 is no season, so the step then keeps its default seasonal settings.
            if (m_season && m_season->period >= 2) {
                // The two flags must differ: an automatic search finds the seasonal orders itself,
                // and fixed orders need seasonal ones beside them. Automatic with orders given, or
                // fixed without them, is refused.
                if (a.automatic == m_season->ordersGiven) return std::string(autoArimaTexts::kSeasonArgument.pick(m_lang));
                step.seasonal = {m_season->period, m_season->D, m_season->P, m_season->Q};
            }
            step.automatic = a.automatic;
            step.variant = a.variant;
            step.d = a.d, step.p = a.p, step.q = a.q;
            // The optional itself is passed on, not the local count that falls back to n, so the
            // step can still tell that none was asked for.
            step.count = a.count;
            step.maxOrder = m_model.maxOrder;
            step.search = m_model.search;
            step.precise = m_model.precise;
            step.allValues = m_model.allValues;
            step.constant = m_model.constant;
        }
        plan.forecastSteps = m_model.steps;
        plan.lastNumbers = m_model.last;
        return std::nullopt;
    }

    // Runs the plan path in order: notes, length check, plan, transform, fit, back-transform,
    // description, rows. Each early exit goes through fail, so the notes gathered up to then are
    // kept; on success the status keeps its initial value.
    void plan() {
        // The notes of the import (missing values trimmed at the ends) come first.
        std::vector<std::string> messages =
            tableNoteTexts(m_series.name, m_series.notes, static_cast<long>(m_series.values.size()), m_lang);
        // The plan takes a series no longer than a data file holds, as the run does.
        if (m_o.n > kMaxSeriesLength) {
            TableRefusal tooMany;
            tooMany.fault = TableFault::TooManyValues;
            tooMany.file = m_model.file;
            tooMany.series = m_series.name;
            // Index kMaxSeriesLength counts from 0 and so names the line of the first value too
            // many. Without that many line numbers the refusal keeps its default line.
            if (m_series.lines.size() > static_cast<std::size_t>(kMaxSeriesLength))
                tooMany.line = m_series.lines[static_cast<std::size_t>(kMaxSeriesLength)];
            tooMany.detail = str(kMaxSeriesLength);
            return fail(messages, tableRefusalText(tooMany, m_lang));
        }
        const int n = m_o.n;
        std::span<const float> values(m_series.values.data(), static_cast<std::size_t>(n));
        MemoryPlan plan;
        if (auto why = buildPlan(n, plan)) return fail(messages, *why);
        // The transform as the run chooses it: on the whole series, over the season asked for.
        std::optional<double> lambda;
        // Declared outside the block because values is a view: after the transform it points into
        // this vector, which must live until runPlanInMemory returns.
        std::vector<float> modelValues;
        if (m_model.transform.active()) {
            const TransformChoice choice =
                chooseTransform(m_model.transform, values, m_season ? m_season->period : 0);
            if (!choice.ok()) return fail(messages, transformRefusalText(choice, m_lang));
            lambda = lambdaOf(choice.transform);
            modelValues = boxCoxValues(values, *lambda);
            values = modelValues;
        }
        MemoryRunOutcome run = runPlanInMemory(values, plan, m_cancel);
        if (lambda && run.forecast && run.forecast->status == ForecastStatus::Done) {
            // Copied before the forecast is converted, because the intervals and the adjusted
            // means are both computed from the centre on the transformed scale.
            const std::vector<double> centre = run.forecast->listValues;
            untransformForecast(*run.forecast, *lambda);
            untransformIntervals(run.intervals, centre, *lambda);
            // Comes last so that the means replace the values just converted back. Without
            // interval bounds an empty list of standard errors is passed.
            if (m_model.biasAdjust)
                setForecastValues(*run.forecast,
                                  biasAdjustedMeans(centre,
                                                    run.intervals.bounds ? run.intervals.bounds->standardError
                                                                         : std::vector<double>{},
                                                    *lambda));
        }
        // Added before the success check, so a run that fails after its search still tells what
        // the search chose.
        if (run.search && run.search->search.found())
            for (const std::string& note : autoArimaTexts::choiceNotes(*run.search, m_lang))
                messages.push_back(note);
        // A failed run may have no message; the empty text is then dropped when the parts are
        // joined.
        if (!run.succeeded()) return fail(messages, run.message ? run.message(m_lang) : std::string());
        if (run.message) messages.push_back(run.message(m_lang));
        healthWarning(run);
        // Warning and description are set before the forecast is checked, so a series whose
        // forecast fails still shows its model, orders and criteria.
        describeModel(run);
        if (run.forecast) {
            if (run.forecast->status != ForecastStatus::Done) return fail(messages, forecastMessage(*run.forecast, m_lang));
            const std::optional<ForecastBounds>& bounds = run.intervals.bounds;
            // Missing bounds do not fail the series: the reason joins the messages and the rows
            // are written without bounds.
            if (m_model.intervals && !bounds) messages.push_back(forecastTexts::noBoundsReason(run.intervals.status, m_lang));
            addRows(run.forecast->listValues, run.forecast->result.origin,
                    m_model.intervals ? bounds : std::nullopt);
        }
        m_o.message = joined(messages);
    }

    // A model that is not stationary or not invertible: the report's health, else that of
    // the factors the fit left.
    void healthWarning(const MemoryRunOutcome& run) {
        if (!run.arimaRecord) return;
        std::optional<ModelHealth> health;
        // A finished report already holds the health. Otherwise a report is computed without
        // values, just for the phi and theta of the fitted parameters; when that finds no model,
        // no warning is given.
        if (run.report.status == FitReportStatus::Done) {
            health = run.report.health;
        } else {
            const FitReport bare = computeFitReport(*run.arimaRecord, {}, run.parameters);
            if (bare.status != FitReportStatus::NoModel) health = modelHealth(bare.model.phi, bare.model.theta);
        }
        if (health && !health->healthy()) m_o.warning = arimaTexts::healthWarning(*health, m_lang);
    }

    void describeModel(const MemoryRunOutcome& run) {
        const bool trends = !m_model.trends.empty();
        const bool arima = m_model.arima.has_value();
        // A first name from the settings alone; a closing method replaces it below, as in
        // "trend+Theta".
        m_o.model = trends && arima ? "trend+ARIMA" : trends ? "trend" : "ARIMA";
        if (run.closing) {
            m_o.model = (trends ? "trend+" : "") + closingModelName(*run.closing);
            closingCriteria(*run.closing);
            return;
        }
        if (!run.arimaRecord) return;
        const ArimaSettings& r = *run.arimaRecord;
        // The order is d, p, q, not the usual p, d, q: d 1, p 2, q 0 gives "1,2,0". An active
        // season of 12 with D 1, P 0, Q 1 extends it to "1,2,0;12,1,0,1".
        m_o.orders = str(r.d) + ',' + str(r.p) + ',' + str(r.q);
        if (run.seasonal && run.seasonal->settings.active()) {
            const SeasonalSettings& s = run.seasonal->settings;
            m_o.orders += ';' + str(s.period) + ',' + str(s.D) + ',' + str(s.P) + ',' + str(s.Q);
        }
        // The orders stand even when the report is not done; the criteria and the residual check
        // then stay empty.
        if (run.report.status != FitReportStatus::Done) return;
        m_o.aicc = finite(run.report.criteria.aicc);
        m_o.sigma2 = finite(run.report.criteria.sigma2);
        if (run.residualChecks) m_o.ljungBoxP = run.residualChecks->pValue;
    }

    // References to the caller's objects, so series and model must outlive the fit.
    const TableSeries& m_series;
    const BatchModel& m_model;
    bool m_dates;
    Language m_lang;
    const std::atomic<bool>* m_cancel;
    // The season in force for this series, empty when there is none; valid once resolveSeason has
    // run.
    std::optional<BatchModel::Season> m_season;
    SeriesOutcome m_o;
};

} // namespace

MultiRead readBatchTable(const std::string& path, bool wide) {
    TableOptions options;
    options.maxValues = std::numeric_limits<int>::max();
    MultiRead table;
    if (!wide) table = readLongTable(path, {}, options);
    // A missing column suggests a wide table, so the file is read a second time. Standard input is
    // excluded, as the first read has used it up. Any other refusal of the long reading is
    // returned unchanged.
    if (wide || (path != "-" && table.refusal && table.refusal->fault == TableFault::NoSuchColumn))
        table = readWideTable(path, options);
    return table;
}

SeriesOutcome fitSeries(const TableSeries& series, const BatchModel& model, bool tableHasDates, Language language,
                        const std::atomic<bool>* cancel) {
    return SeriesFit(series, model, tableHasDates, language, cancel)();
}

// The order and wording of the parts are the mark: moving, adding or renaming one changes the
// marks of existing calls. Each optional part opens with its own word and adds nothing when
// absent, so numbers of one part are not taken for those of another.
CallMark modelMark(const BatchModel& m, Language language) {
    CallMark mark;
    mark.add(language == Language::Russian ? "ru" : "en");
    for (const std::vector<TrendDialogInput>& block : m.trends) {
        mark.add("trend");
        for (const TrendDialogInput& r : block)
            for (std::int64_t v : {std::int64_t(r.analysisFrom), std::int64_t(r.analysisTo),
                                   std::int64_t(r.separationTo), std::int64_t(r.doubleTrend)})
                mark.add(v);
    }
    if (m.arima) {
        mark.add("arima");
        // A count of -1 stands for none given.
        for (int v : {int(m.arima->automatic), m.arima->variant, m.arima->d, m.arima->p, m.arima->q,
                      m.arima->count.value_or(-1)})
            mark.add(v);
    }
    if (m.season) {
        mark.add("season");
        for (int v : {m.season->period, int(m.season->ordersGiven), m.season->D, m.season->P, m.season->Q})
            mark.add(v);
    }
    if (m.closing) {
        mark.add("closing");
        mark.add(static_cast<std::int64_t>(m.closing->method));
        // The word "auto" marks a closing method without a fixed ETS model. Its period and horizon
        // are not marked here, since they follow from the season, the steps and the series.
        mark.add(m.closing->etsModel ? etsModelName(*m.closing->etsModel) : std::string("auto"));
    }
    if (m.transform.active()) {
        mark.add("transform");
        mark.add(static_cast<std::int64_t>(m.transform.kind));
        mark.add(formatReal(m.transform.lambda));
        mark.add(static_cast<std::int64_t>(m.biasAdjust));
    }
    for (int v : {m.maxOrder, int(m.precise), int(m.allValues), int(m.excludeZero), static_cast<int>(m.constant),
                  m.steps, m.last, int(m.intervals)})
        mark.add(v);
    // Marked only when not the default, so a partial output of the default search resumes.
    if (m.search == SearchKind::Exhaustive) mark.add("exhaustive");
    // Only other levels than 80 and 95 are marked, so a default call's mark stays as it was.
    if (!m.levels.empty() && m.levels != defaultLevels()) mark.add("levels " + levelsText(m.levels));
    return mark;
}

// Members that failed are left out of the name, so it lists what contributed. Two good members
// give "ARIMA(1,1,1)+Theta", and a run that made a choice puts "auto:" in front.
std::string closingModelName(const MethodRun& run) {
    std::string members;
    for (const MethodMember& m : run.members)
        if (m.ok) members += (members.empty() ? "" : "+") + memberName(m);
    if (run.choice) return "auto:" + members;
    return members;
}

} // namespace veltrana::batch

/*
 * Runs a plan on one series in memory: the trend steps in turn, an ARIMA or closing step on what
 * they left, then a forecast if one is asked for. The ARIMA orders are settled first, by the
 * search or a preset, because the sufficiency test needs the differencing order. The vector
 * current carries the series from step to step, rounded on the way, and parametersText hands the
 * fitted ARIMA parameters to both the report and the forecast. A step that fails goes through
 * ended and returns at once, with the results gathered so far still in the outcome.
 */
#include "session/PlanInMemory.h"

#include "common/NumberFormat.h"
#include "common/TokenReader.h"
#include "numerics/AutoArima.h"
#include "numerics/TrendFit.h"
#include "session/AnalysisRun.h"
#include "session/ArimaTexts.h"
#include "session/AutoArimaTexts.h"
#include "session/AutoSearchSeries.h"
#include "session/Forecast.h"
#include "session/ForecastExport.h"
#include "session/RunTexts.h"
#include "session/TrendTexts.h"
#include "workfiles/ArimaParameters.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/FitMode.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace veltrana {
namespace {

// A value as a working file gives it back: its "%g" text read as a float.
float asStored(float v) {
    // The trip through text drops the digits a file would not keep: 0.12345678 comes back as
    // 0.123457. Text that from_chars cannot read leaves back at 0.
    const std::string text = formatReal(v);
    float back = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), back);
    return back;
}

// Sets only the ending and leaves the results already in out alone, so a run refused at its third
// step still carries the pairs of the first two. Handing out back lets a caller end the run in one
// return statement. An empty message, as the cancelled endings pass, means there is nothing to
// say.
MemoryRunOutcome& ended(MemoryRunOutcome& out, MemoryRunTermination how, int step,
                        std::function<std::string(Language)> message) {
    out.termination = how;
    out.failedStep = step;
    out.message = std::move(message);
    return out;
}

// The message of a step the run reports, as the run words it.
std::function<std::string(Language)> stepMessage(StepReport report) {
    // The report is captured by value, because the message is called after the step's own
    // variables are gone.
    return [report](Language language) { return stepReportMessage(report, language); };
}

// The automatic search as "Auto" runs it: the series with the trend steps removed in
// memory, without exclusion marks and without the working files' rounding.
bool chooseOrders(std::span<const float> values, const MemoryPlan& plan, MemoryArimaStep& arima, int count,
                  const std::atomic<bool>* cancel, MemoryRunOutcome& out) {
    // On success the chosen orders are written into arima and the result is true. On false, out
    // already holds the ending and the caller only has to return it.
    AutoSeries series;
    std::vector<float> current(values.begin(), values.end());
    series.found = static_cast<int>(current.size());
    series.status = AutoSeriesStatus::Ready;
    // count is the N the step asks for: with 50 values and N = 60 the search is refused before any
    // trend block is fitted.
    if (series.found < count) {
        series.status = AutoSeriesStatus::TooFewValues;
    } else if (!plan.trendSteps.empty()) {
        const std::vector<std::int32_t> marks(current.size(), 0);
        for (size_t i = 0; i < plan.trendSteps.size(); ++i) {
            const TrendFitResult r = fitTrendBlock(static_cast<int>(i) + 1, current, marks, plan.trendSteps[i]);
            // A fault or a changed length stops the search just as a refusal does, since the next
            // block and the cut to count values below both rely on remainders as long as the
            // series.
            if (r.outcome.status == TrendFitStatus::Refused || r.fault || r.remainders.size() != current.size()) {
                series.status = AutoSeriesStatus::TrendStepsFirst;
                break;
            }
            current = r.remainders;
        }
        series.trendSteps = static_cast<int>(plan.trendSteps.size());
    }
    if (series.status != AutoSeriesStatus::Ready) {
        ended(out, MemoryRunTermination::Refused, 0,
              [series, count](Language l) { return autoArimaTexts::autoSeriesMessage(series, count, l); });
        return false;
    }
    // The cut stays inside current: a series shorter than count has been refused above, and the
    // trend fits kept the length.
    series.values.assign(current.begin(), current.begin() + count);
    OrderSearchOptions options = autoSearchOptions(arima.maxOrder, arima.seasonal.period, true);
    options.constant = arima.constant;
    options.kind = arima.search;
    out.search = chooseAutoModel(series.values, options, cancel);
    const OrderSearchResult& result = out.search->search;
    // Cancelling is tested before the result, because a search that was stopped may have found
    // nothing and would otherwise be reported as refused.
    if (cancel && cancel->load()) {
        ended(out, MemoryRunTermination::Cancelled, 0, {});
        return false;
    }
    if (!result.found()) {
        ended(out, MemoryRunTermination::Refused, 0, [series, result](Language l) {
            return autoArimaTexts::trendNote(series, l) + autoArimaTexts::searchSummary(result, l);
        });
        return false;
    }
    const CandidateResult& w = result.winner();
    arima.d = result.d;
    arima.p = w.order.p;
    arima.q = w.order.q;
    arima.constant = out.search->constant();
    // When the search settles on a model without a season, clearing the settings sends the run
    // down the plain ARIMA branch. Otherwise the period stays and D, P and Q come from the search.
    if (!result.seasonal()) arima.seasonal = {};
    if (arima.seasonal.active()) arima.seasonal = {arima.seasonal.period, result.D, w.order.P, w.order.Q};
    // The model the search ranked: the precise fit from every value, as it fitted it.
    arima.precise = true;
    arima.allValues = true;
    // Taken from the options the search ran with, so that the step asks for the same likelihood as
    // the search did.
    arima.exact = options.exactLikelihood;
    return true;
}

} // namespace

MemoryRunOutcome runPlanInMemory(std::span<const float> values, const MemoryPlan& plan,
                                 const std::atomic<bool>* cancel) {
    MemoryRunOutcome out;
    const int n = static_cast<int>(values.size());
    const int trendCount = static_cast<int>(plan.trendSteps.size());

    // The ARIMA step's record, as the window's "O. K." writes it before the run.
    std::optional<MemoryArimaStep> arima = plan.arima;
    ArimaSettings record;
    // arima is a copy of the plan's step, because the search and the presets overwrite its orders
    // while the caller's plan stays unchanged.
    if (arima) {
        const int count = arima->count.value_or(n);
        // The automatic search leaves out a period too long for the series.
        if (arima->seasonal.active() && !arima->automatic) {
            if (const auto tooLong = periodTooLong(arima->seasonal.period, count))
                return ended(out, MemoryRunTermination::Refused, 0, [o = *tooLong](Language l) {
                    return autoArimaTexts::seasonalFitMessage(o, l);
                });
        }
        if (arima->automatic) {
            if (!chooseOrders(values, plan, *arima, count, cancel, out)) return out;
        } else if (arima->variant != 0) {
            // Any variant other than 0, 1 and 2 selects Variant3.
            const ArimaOrders o = presetOrders(arima->variant == 1   ? ArimaPreset::Variant1
                                               : arima->variant == 2 ? ArimaPreset::Variant2
                                                                     : ArimaPreset::Variant3);
            arima->d = o.d, arima->p = o.p, arima->q = o.q;
        }
        // Built only once the orders are final: its d goes into the sufficiency test below, and
        // the earliest first residual depends on p, so with p = 7 it is 8.
        record = dialogSettings(count, arima->d, arima->p, arima->q);
        if (arima->allValues) record.firstResidual = earliestFirstResidual(arima->p);
        out.arimaRecord = record;
    }

    // The run's sufficiency test, on the marks and the record's differencing.
    std::vector<std::int32_t> marks(static_cast<size_t>(n), 0);
    std::int32_t excluded = 0;
    // Marks beyond the series are ignored and missing ones count as unmarked. Only the value 1
    // excludes: for five values and the marks 1, 0, 2 just the first value is left out, and
    // excluded is 1.
    for (int i = 0; i < n && i < static_cast<int>(plan.marks.size()); ++i)
        if (plan.marks[static_cast<size_t>(i)] == 1) marks[static_cast<size_t>(i)] = 1, ++excluded;
    // Tested before any step is run, so the refusal carries step 0. Without an ARIMA step the
    // differencing order counts as 0.
    if (!enoughValues(n, arima ? record.d : 0, excluded))
        return ended(out, MemoryRunTermination::Refused, 0,
                     [n, needed = valuesNeeded(arima ? record.d : 0, excluded)](Language l) {
                         return runRefusalMessage(RunRefusal::TooFewValues, l, n, 0, {}, needed);
                     });

    std::vector<std::string> remarks;
    std::vector<StepReport> remarkReports;

    // The trend steps: each fits what the one before left, as "data0.tmp" holds it.
    std::vector<float> current(values.begin(), values.end());
    // One flat list over all trend steps, rate then amplitude, for the forecast: steps with one
    // and two pairs give six floats. out.trendPairs holds the same values grouped by step.
    std::vector<float> pairsStored;
    for (int i = 0; i < trendCount; ++i) {
        StepReport report;
        report.step = i + 1;
        report.methodCode = kMethodTrend;
        // Prepared for the two cases in which the fit must not be called. It is used only when a
        // refusal reason gets set; otherwise the fit's own outcome decides.
        TrendFitOutcome refusal;
        refusal.step = i + 1;
        refusal.seriesLength = n;
        refusal.status = TrendFitStatus::Refused;
        if (n < 1) refusal.refusal = TrendFitRefusal::NoSeries;
        else if (static_cast<int>(current.size()) < n) {
            // Taking the first n values of current requires that many to be there, so a shorter
            // series is refused before the span is cut.
            refusal.refusal = TrendFitRefusal::SeriesTooShort;
            refusal.valuesFound = static_cast<int>(current.size());
        }
        TrendFitResult r;
        if (refusal.refusal == TrendFitRefusal::None)
            r = fitTrendBlock(i + 1, std::span<const float>(current).first(static_cast<size_t>(n)), marks,
                              plan.trendSteps[static_cast<size_t>(i)]);
        else
            r.outcome = refusal;
        if (r.outcome.status == TrendFitStatus::Refused) {
            report.status = StepStatus::Refused;
            report.cause = [o = r.outcome](Language l) { return trendTexts::fitRefusal(o, l); };
            return ended(out, MemoryRunTermination::Refused, i + 1, stepMessage(report));
        }
        std::vector<std::pair<float, float>> pairs;
        for (const auto& [rate, amplitude] : r.pairs) {
            pairs.emplace_back(asStored(rate), asStored(amplitude));
            pairsStored.push_back(pairs.back().first);
            pairsStored.push_back(pairs.back().second);
        }
        out.trendPairs.push_back(std::move(pairs));
        // The rounded remainders replace the series, so the next step fits them and not the
        // original values. Clearing first matters, since the loop appends.
        current.clear();
        for (float v : r.remainders)
            current.push_back(asStored(v));
        // Tested only after the pairs are stored, so a step that ends in a fault still leaves its
        // pairs in the outcome.
        if (r.fault) {
            report.status = StepStatus::Fault;
            report.fault = *r.fault;
            return ended(out, MemoryRunTermination::NumericFault, i + 1, stepMessage(report));
        }
    }

    // The ARIMA step on the first N values of what the trend steps left.
    std::string parametersText;
    if (arima) {
        // Steps count from 1 with the trends first: after two trend steps the ARIMA step is number
        // 3.
        const int step = trendCount + 1;
        StepReport report;
        report.step = step;
        report.methodCode = kMethodArima;
        // Clamped at both ends to keep the cut inside current: N = 60 on 50 values gives a series
        // of 50, and a negative N an empty one.
        const int count = std::min(std::max(record.analysisCount, 0), static_cast<int>(current.size()));
        out.arimaSeries.assign(current.begin(), current.begin() + count);
        // True lets the fit go on. It turns false once the flag is set; without a flag the fit is
        // never stopped.
        auto onPass = [cancel](int) { return !(cancel && cancel->load()); };
        // The automatic choice already fitted the step's model when nothing changed since.
        ArimaFitOptions stepOptions;
        stepOptions.precise = arima->precise || arima->seasonal.active();
        stepOptions.constant = arima->constant;
        stepOptions.exact = arima->exact;
        // Stays null unless the automatic search ran. The comparison is needed because current now
        // holds rounded values, excluded values may have changed the trend fits, and the search
        // saw neither. The pointer refers to a fit kept with out.search, which must therefore stay
        // as it is until the fit has been copied.
        const AutoChoice::KeptFit* kept =
            arima->automatic && out.search ? keptFitFor(*out.search, record, arima->seasonal, stepOptions, current)
                                           : nullptr;
        if (arima->seasonal.active()) {
            SeasonalModelFit fit;
            try {
                fit = kept ? *kept->seasonalFit
                           : fitSeasonalModel(record, arima->seasonal, arima->constant, current, onPass, arima->exact);
            } catch (const NumericFault& fault) {
                report.status = StepStatus::Fault;
                report.fault = fault;
                return ended(out, MemoryRunTermination::NumericFault, step, stepMessage(report));
            }
            out.seasonalFit = fit.outcome;
            report.cause = [o = fit.outcome](Language l) { return autoArimaTexts::seasonalFitMessage(o, l); };
            // Cancelled has to be tested first, because the next test takes every status but Done
            // for a refusal. The outcome is stored before both, so either ending still carries it.
            if (fit.outcome.status == SeasonalFitStatus::Cancelled)
                return ended(out, MemoryRunTermination::Cancelled, step, {});
            if (fit.outcome.status != SeasonalFitStatus::Done) {
                report.status = StepStatus::Refused;
                return ended(out, MemoryRunTermination::Refused, step, stepMessage(report));
            }
            parametersText = seasonalParametersText(fit);
            SeasonalPart part;
            part.settings = arima->seasonal;
            part.fitted = true;
            // The seasonal coefficients are narrowed to float and rounded through text, like the
            // values passed between the steps.
            for (double v : fit.Phi)
                part.Phi.push_back(asStored(static_cast<float>(v)));
            for (double v : fit.Theta)
                part.Theta.push_back(asStored(static_cast<float>(v)));
            out.seasonal = part;
            // A completed fit may still have a remark. The English text decides whether there is
            // one; the words themselves are made later, in the language asked for.
            if (!autoArimaTexts::seasonalFitMessage(fit.outcome, Language::English).empty())
                remarkReports.push_back(report);
        } else {
            ArimaFitOptions options;
            options.precise = arima->precise;
            options.constant = arima->constant;
            options.exact = arima->exact;
            ArimaFitOutcome fit;
            try {
                // A kept fit replaces the whole computation, passes included, so onPass is called
                // only when the model is fitted here.
                fit = kept ? *kept->arima : fitArimaModel(record, current, options, ArimaProgress{onPass, onPass});
            } catch (const NumericFault& fault) {
                report.status = StepStatus::Fault;
                report.fault = fault;
                return ended(out, MemoryRunTermination::NumericFault, step, stepMessage(report));
            }
            out.arimaFit = fit;
            report.cause = [fit](Language l) { return arimaTexts::fitMessage(fit, l); };
            if (fit.status == ArimaFitStatus::Cancelled) return ended(out, MemoryRunTermination::Cancelled, step, {});
            if (fit.status == ArimaFitStatus::Refused) {
                report.status = StepStatus::Refused;
                return ended(out, MemoryRunTermination::Refused, step, stepMessage(report));
            }
            parametersText = arimaParametersText(fit);
            if (!arimaTexts::fitMessage(fit, Language::English).empty()) remarkReports.push_back(report);
        }
        // The parameters are read back from the text instead of being taken from the fit, so the
        // report is computed from the values as written, with their rounding.
        TokenReader par(TokenReader::FromText{}, parametersText);
        out.parameters = readArimaParameterValues(par);
        out.report = fitReportOf(record, out.arimaSeries, out.parameters, out.seasonal, arima->constant);
        // The checks need residuals, so without a completed report that has some, residualChecks
        // stays empty.
        if (out.report.status == FitReportStatus::Done && !out.report.residuals.empty())
            out.residualChecks = residualChecks(out.report.residuals, out.report.arFitted, out.report.maFitted);
    }
    // The closing step checks in the run that the method fits what the trends left.
    std::vector<double> closingValues;
    if (plan.closing) {
        closingValues.assign(current.begin(), current.begin() + std::min<std::ptrdiff_t>(n, std::ssize(current)));
        const int step = trendCount + 1;
        // One step ahead with the default levels is enough to learn whether the method fits. The
        // forecast below fits again if it needs more.
        MethodRun fit = fitClosingStep(closingValues, *plan.closing, 1);
        if (!fit.ok) {
            StepReport report;
            report.step = step;
            report.methodCode = kMethodClosing;
            // The report keeps only the address of the name and is copied into a message that is
            // called later, so the name has to outlive the run.
            report.closingName = &closingMethodName(plan.closing->method);
            report.status = StepStatus::Refused;
            report.cause = [name = closingMethodName(plan.closing->method), why = fit.message](Language l) {
                return fillText(kClosingFitFailed, l, {name.pick(l), why});
            };
            return ended(out, MemoryRunTermination::Refused, step, stepMessage(report));
        }
        out.closing = std::move(fit);
    }
    // The message is set only when there are remarks, so a caller can tell from an empty function
    // that there are none.
    if (!remarkReports.empty())
        out.message = [remarkReports](Language l) {
            std::string text;
            for (const StepReport& r : remarkReports)
                text += (text.empty() ? "" : "; ") + stepReportMessage(r, l);
            return text;
        };

    if (plan.forecastSteps > 0) {
        ForecastInputs inputs;
        inputs.seriesLength = n;
        inputs.values = current;
        if (arima) {
            ForecastArimaInput& m = inputs.arima.emplace();
            m.d = record.d;
            m.p = record.p;
            m.q = record.q;
            m.scaleDivisor = record.scaleDivisor;
            // The text is parsed a second time, now into the forecast's own input, so the forecast
            // and the report start from the same rounded parameters.
            TokenReader par(TokenReader::FromText{}, parametersText);
            readForecastParameters(par, m);
            if (out.seasonal) m.seasonal = out.seasonal;
            // The exact likelihood is passed on only together with the precise fit; the flag alone
            // has no effect here.
            m.exact = arima->exact && arima->precise;
        }
        if (trendCount > 0) {
            ForecastTrendInput& t = inputs.trends.emplace();
            t.planCodes.assign(static_cast<size_t>(trendCount), kMethodTrend);
            if (arima) t.planCodes.push_back(kMethodArima);
            // The closing step's code is never recorded, so the forecast's codes lack it.
            t.blocks = plan.trendSteps;
            // The blocks come straight from the plan, so both flags are set here whatever the plan
            // held.
            for (TrendBlock& b : t.blocks)
                b.found = b.complete = true;
            t.pairs = pairsStored;
        }
        ForecastRequest request;
        request.fromEnd = true;
        request.steps = plan.forecastSteps;
        request.lastNumbers = plan.lastNumbers;
        if (plan.closing) {
            // The forecast fits the method again for its own steps and levels, as the
            // forecast after the run does; the run's fit serves when they are the same.
            const int horizon = std::clamp(plan.forecastSteps, 1, kMaxForecastSteps);
            const std::vector<double> levels = withDefaultLevels(plan.levels);
            // A forecast of 1 step with the default levels reuses the run's fit, while 12 steps,
            // or other levels, fit the method again and replace it.
            if (horizon != 1 || levels != withDefaultLevels({}))
                out.closing = fitClosingStep(closingValues, *plan.closing, horizon, levels);
            // A failed refit is reported through the forecast's status alone. The termination
            // stays Done, so a caller has to look at the forecast as well as at succeeded().
            if (!out.closing->ok) {
                ForecastOutcome& failed = out.forecast.emplace();
                failed.status = ForecastStatus::MethodFailed;
                failed.methodFailure = out.closing->message;
                return out;
            }
            inputs.closing = out.closing->forecast.mean;
            out.forecast = forecastFromInputs(inputs, request);
            // Bounds are set only for a completed forecast; for any other status intervals keeps
            // its initial state.
            if (out.forecast->status == ForecastStatus::Done)
                out.intervals = closingIntervals(*out.forecast, out.closing->forecast);
            else if (out.forecast->status == ForecastStatus::Fault)
                return ended(out, MemoryRunTermination::NumericFault, 0,
                             [f = *out.forecast](Language l) { return forecastMessage(f, l); });
            return out;
        }
        out.forecast = forecastFromInputs(inputs, request);
        std::optional<double> sigma2;
        // The residual variance is passed on only when the forecast has a model, the report is
        // complete and the number is finite. A plan of trends alone therefore passes none.
        if (out.forecast->status == ForecastStatus::Done && out.forecast->model &&
            out.report.status == FitReportStatus::Done && std::isfinite(out.report.criteria.sigma2))
            sigma2 = out.report.criteria.sigma2;
        out.intervals = forecastIntervals(*out.forecast, sigma2);
        // The forecast is not a step of the plan, so its fault carries step 0. The outcome and its
        // intervals are already stored by then.
        if (out.forecast->status == ForecastStatus::Fault)
            return ended(out, MemoryRunTermination::NumericFault, 0,
                         [f = *out.forecast](Language l) { return forecastMessage(f, l); });
    }
    return out;
}

} // namespace veltrana

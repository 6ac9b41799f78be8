#include "cli/Runner.h"

#include "session/AnalysisRun.h"
#include "session/MainWindowTexts.h"
#include "session/PlanCommands.h"
#include "session/RunTexts.h"
#include "cli/BatchRunner.h"
#include "cli/ChartPicture.h"
#include "cli/CliTexts.h"
#include "cli/ClosingMethod.h"
#include "cli/Progress.h"
#include "common/FolderLock.h"
#include "common/NumberFormat.h"
#include "common/SeriesReader.h"
#include "common/TextFiles.h"
#include "session/ChartTexts.h"
#include "session/Forecast.h"
#include "session/ForecastExport.h"
#include "session/ForecastTexts.h"
#include "numerics/Intervals.h"
#include "workfiles/AnalysisLibrary.h"
#include "session/LibraryTexts.h"
#include "session/ClosingFit.h"
#include "session/MethodForecast.h"
#include "workfiles/ArimaRecord.h"
#include "session/ArimaTexts.h"
#include "numerics/AutoArima.h"
#include "session/AutoModel.h"
#include "session/AutoArimaTexts.h"
#include "session/FaultTexts.h"
#include "workfiles/FitMode.h"
#include "session/FitReport.h"
#include "session/FitReportTexts.h"
#include "workfiles/SeasonalPart.h"
#include "workfiles/TrendBlocks.h"
#include "session/TrendTexts.h"
#include "session/SmoothingTexts.h"
#include "session/Totaliser.h"
#include "workfiles/AnalysisState.h"
#include "session/AutoSearchSeries.h"
#include "session/WorkingIntervals.h"
#include "session/SeriesTransform.h"
#include "workfiles/TransformFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <ostream>

namespace veltrana::cli {
namespace {

std::string str(long long n) {
    return formatInt(n);
}

class Runner {
  public:
    Runner(const Call& call, Streams io)
        : m_call(call), m_io(io), m_lang(call.language), m_precise(call.run.precise),
          m_allValues(call.run.allValues), m_constant(call.run.constant) {
        m_state.setCreationDefaults();
        m_state.UiLanguage = m_lang;
    }

    int execute() {
        if (m_call.command != Command::Help) {
            if (int rc = enterFolder(); rc != kExitDone) return rc;
        }
        switch (m_call.command) {
        case Command::List: return list();
        case Command::Delete: return remove();
        case Command::Smooth: return smooth();
        case Command::Run: return run();
        case Command::Forecast: return forecastSaved();
        case Command::Help:
        case Command::Batch:
        case Command::BatchMerge: break;
        }
        return kExitUsage;
    }

  private:
    int refuse(const std::string& message) {
        m_io.err << message << '\n';
        return kExitRefused;
    }
    int refuse(const Text& text) { return refuse(std::string(text.pick(m_lang))); }
    void warn(const std::string& message) { m_io.err << message << '\n'; }

    // ---- The folder ----

    // One program per folder: the lock is held until the runner ends, and whatever an
    // interrupted command left is completed first.
    int enterFolder() {
        const FolderEntry entry = veltrana::enterFolder(m_lock, m_call.wait);
        if (entry.lock == LockStatus::Busy)
            return refuse(libraryTexts::folderBusy(folderDisplayName(), true, m_lang));
        if (entry.lock == LockStatus::Unavailable) {
            // A folder where nothing can be written: no program changes it, so reading is safe.
            const bool reads = m_call.command == Command::List || m_call.command == Command::Smooth;
            if (!entry.readOnly) return refuse(libraryTexts::lockUnavailable(folderDisplayName(), entry.lockFault, m_lang));
            if (!reads) return refuse(libraryTexts::readOnlyFolder(folderDisplayName(), m_lang));
            return kExitDone;
        }
        if (entry.recovery.status == RecoveryStatus::Failed)
            return refuse(libraryTexts::recoveryFailed(entry.recovery, m_lang));
        return kExitDone;
    }

    // ---- The analysis library ----

    // The analysis list as the main window shows it: the lines of "ans". Nothing when
    // the list cannot be read; the refusal is given then.
    std::optional<std::vector<std::string>> analysisList() {
        AnalysisList list = readAnalysisList();
        if (!list.readable) {
            refuse(libraryTexts::listUnreadable(list.fault, m_lang));
            return std::nullopt;
        }
        return std::move(list.names);
    }

    // The list, when it names the call's analysis.
    std::optional<std::vector<std::string>> listNaming(const std::string& name) {
        std::optional<std::vector<std::string>> items = analysisList();
        if (items && std::find(items->begin(), items->end(), name) == items->end()) {
            refuse(fillText(cliTexts::kNoSuchAnalysis, m_lang, {name}));
            return std::nullopt;
        }
        return items;
    }

    int list() {
        const std::optional<std::vector<std::string>> items = analysisList();
        if (!items) return kExitRefused;
        for (const std::string& name : *items)
            m_io.out << name << '\n';
        return kExitDone;
    }

    int remove() {
        const std::optional<std::vector<std::string>> items = listNaming(m_call.name);
        if (!items) return kExitRefused;
        const auto it = std::find(items->begin(), items->end(), m_call.name);
        const DeleteResult result = deleteAnalysis(*items, static_cast<int>(it - items->begin()));
        switch (result.status) {
        case DeleteStatus::Deleted: return kExitDone;
        case DeleteStatus::NoSelection: return refuse(libraryTexts::kChooseAnalysis);
        case DeleteStatus::WriteFailed: return refuse(libraryTexts::deleteFailure(result.fault, m_lang));
        }
        return kExitRefused;
    }

    // A name the save would refuse is refused before the run, not after the whole fit.
    int checkSaveName(const std::string& name) {
        const NameCheck check = checkAnalysisName(name);
        if (check == NameCheck::Valid) return kExitDone;
        if (const Text* why = libraryTexts::nameRefusal(check)) return refuse(*why);
        return refuse(libraryTexts::kChooseAnalysis);
    }

    // The new-analysis dialog's "Save", and "Yes" when the name is listed already.
    int save(const std::string& name) {
        if (!saveAllowed(m_state)) return refuse(libraryTexts::kNotComplete);
        std::int32_t saveState = kSaveIdle;
        SaveClickResult r = saveClick(saveState, name);
        if (r.outcome == SaveClickOutcome::AskOverwrite) r = saveClick(saveState, name);
        switch (r.outcome) {
        case SaveClickOutcome::Saved: return kExitDone;
        case SaveClickOutcome::WriteFailed: return refuse(libraryTexts::saveFailure(r.fault, m_lang));
        case SaveClickOutcome::RefusedName:
            if (const Text* why = libraryTexts::nameRefusal(r.nameCheck)) return refuse(*why);
            break;
        case SaveClickOutcome::EmptyName:
        case SaveClickOutcome::AskOverwrite: break;
        }
        return refuse(libraryTexts::kChooseAnalysis);
    }

    // ---- Smoothing ----

    int smooth() {
        const SmoothArgs& a = m_call.smooth;
        Totaliser totaliser;
        const ChooseStatus chosen = totaliser.choose(a.source);
        if (chosen == ChooseStatus::NoFile) return refuse(smoothingTexts::kChooseFile);
        switch (totaliser.check(a.every, a.step)) {
        case SaveCheck::NoFile: return refuse(smoothingTexts::kChooseFile);
        case SaveCheck::NotPositive: return refuse(smoothingTexts::kNotPositive);
        case SaveCheck::TooLarge:
            return refuse(fillText(cliTexts::kSmoothTooLarge, m_lang,
                                   {str(a.every), str(a.step), str(totaliser.count())}));
        case SaveCheck::Ready: break;
        }
        const OutputResult written = writeTotals(a.output, totaliser.sums(a.every, a.step), m_io.out);
        if (!written.written()) return refuse(smoothingTexts::writeFailed(a.output, written, m_lang));
        // The window flags a partial read in red but still saves: so does this, and says so.
        if (chosen != ChooseStatus::Read)
            return refuse(smoothingTexts::readStatus(chosen, totaliser.count(), m_lang));
        return kExitDone;
    }

    // ---- The analysis ----

    // The "Trend" command followed by the dialog: the records are added with its button,
    // then the button is pressed until it closes the dialog, as a user ends a block.
    int addTrendStep(const std::vector<TrendRecordArg>& records, int stepNumber) {
        if (int rc = addStep(kMethodTrend); rc != kExitDone) return rc;
        TrendTiling tiling;
        tiling.restart();
        const int n = tiling.seriesLength();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const TrendRecordArg& r = records[i];
            const std::string step = str(stepNumber), rec = str(static_cast<long long>(i + 1));
            // The dialog's spin edits hold 1..N; the separation end starts at the next start.
            if (r.analysisFrom > n || r.analysisTo > n)
                return refuse(fillText(cliTexts::kTrendAnalysisOutside, m_lang,
                                       {step, rec, str(r.analysisFrom), str(r.analysisTo), str(n)}));
            const int start = tiling.nextSeparationStart();
            if (start >= n) return refuse(fillText(cliTexts::kTrendSeparationDone, m_lang, {step, rec}));
            if (r.separationTo < start || r.separationTo > n)
                return refuse(fillText(cliTexts::kTrendSeparationOutside, m_lang,
                                       {step, rec, str(start), str(n), str(r.separationTo)}));
            bool written = true;
            tiling.addInterval({r.analysisFrom, r.analysisTo, r.separationTo, r.doubleTrend}, &written);
            if (!written) return refuse(fillText(cliTexts::kWriteFailed, m_lang, {files::kTrendBlocks}));
        }
        // After each record the dialog presets the next interval to the end of the series.
        // Each press starts past the last interval, so n presses close any dialog; the bound
        // keeps a tiling that never closes from writing without end.
        TrendDialogInput preset{tiling.nextSeparationStart(), n, n,
                                records.empty() ? false : records.back().doubleTrend};
        bool written = true;
        for (int press = 0;
             press < n && tiling.addInterval(preset, &written) == TrendTiling::AddResult::Appended && written;
             ++press)
            preset = {tiling.nextSeparationStart(), n, n, preset.doubleTrend};
        if (!written || !tiling.close(preset))
            return refuse(fillText(cliTexts::kWriteFailed, m_lang, {files::kTrendBlocks}));
        return kExitDone;
    }

    // The "ARIMA" command followed by its dialog's "O. K.": the orders as given or preset,
    // the analysis count at most the series length (the dialog's upper limit).
    int addArimaStep(const ArimaArg& arima) {
        if (int rc = addStep(kMethodArima); rc != kExitDone) return rc;
        ArimaDialogState dialog;
        dialog.initialise();
        const int n = dialog.seriesLength();
        ArimaOrders orders{arima.d, arima.p, arima.q};
        const int count = arima.count.value_or(n);
        if (count > n) return refuse(fillText(cliTexts::kArimaCountOutside, m_lang, {str(count), str(n)}));
        const std::optional<SeasonArg>& season = m_call.run.season;
        SeasonalSettings seasonal;
        if (season && season->period != kSeasonFromDates) seasonal = {season->period, season->D, season->P, season->Q};
        if (season && season->period == kSeasonFromDates) {
            const std::optional<DateAxis> dates = dataFileDates(m_state.currentDataFile);
            const int period = dates ? axisPeriod(*dates) : 0;
            if (period < 2) return refuse(fillText(cliTexts::kNoDatePeriod, m_lang, {m_state.currentDataFile}));
            seasonal.period = period;
        }
        if (seasonal.active()) {
            if (arima.automatic == season->ordersGiven) return refuse(autoArimaTexts::kSeasonArgument);
            // The automatic search leaves out a period too long for the series, and says so.
            if (const auto tooLong = periodTooLong(seasonal.period, count); tooLong && !arima.automatic)
                return refuse(autoArimaTexts::seasonalFitMessage(*tooLong, m_lang));
        }
        if (arima.automatic) {
            if (int rc = chooseOrders(count, orders, seasonal); rc != kExitDone) return rc;
            // The model the search ranked: the precise fit from every value, as it fitted it.
            m_precise = true;
            m_allValues = true;
            m_exact = true;
        } else if (arima.variant != 0)
            orders = presetOrders(arima.variant == 1   ? ArimaPreset::Variant1
                                  : arima.variant == 2 ? ArimaPreset::Variant2
                                                       : ArimaPreset::Variant3);
        ArimaSettings settings = dialogSettings(count, orders.d, orders.p, orders.q);
        if (m_allValues) settings.firstResidual = earliestFirstResidual(orders.p);
        if (!dialog.okClicked(settings))
            return refuse(fillText(cliTexts::kWriteFailed, m_lang, {files::kArimaRecords}));
        if (!writeSeasonalSettings(seasonal))
            return refuse(fillText(cliTexts::kWriteFailed, m_lang, {files::kSeasonal}));
        return kExitDone;
    }

    // The window's "Auto": the search on the first `count` values, the chosen orders (and
    // with --report every candidate) on standard output.
    int chooseOrders(int count, ArimaOrders& orders, SeasonalSettings& seasonal) {
        const AutoSeries series = autoSearchSeries(count);
        if (series.status != AutoSeriesStatus::Ready)
            return refuse(autoArimaTexts::autoSeriesMessage(series, count, m_lang));
        OrderSearchOptions options = autoSearchOptions(m_call.run.maxOrder.value_or(0), seasonal.period, true);
        options.constant = m_constant;
        options.kind = m_call.run.search.value_or(SearchKind::Pruned);
        std::vector<double> values = series.values;
        if (m_transform) values = modelSearchValues(values, lambdaOf(*m_transform));
        AutoChoice choice;
        {
            ProgressLine progress(m_io.err, m_io.errIsTerminal, m_lang);
            const Language lang = m_lang;
            choice =
                chooseAutoModel(values, options, nullptr, [&progress, lang](int done, int total) {
                    progress.set(fillText(autoArimaTexts::kProgressLabel, lang, {str(done), str(total)}));
                });
        }
        const OrderSearchResult& result = choice.search;
        const std::string summary =
            autoArimaTexts::trendNote(series, m_lang) + autoArimaTexts::searchSummary(result, m_lang);
        if (!result.found()) return refuse(summary);
        for (const std::string& note : autoArimaTexts::choiceNotes(choice, m_lang))
            warn(note);
        const CandidateResult& w = result.winner();
        orders = {result.d, w.order.p, w.order.q};
        m_constant = choice.constant();
        if (!result.seasonal()) seasonal = {};
        m_io.out << "orders: " << str(orders.d) << ',' << str(orders.p) << ',' << str(orders.q) << '\n';
        m_io.out << "constant: " << (w.order.withMean ? "yes" : "no") << '\n';
        if (seasonal.active()) {
            seasonal = {seasonal.period, result.D, w.order.P, w.order.Q};
            m_io.out << "season: " << str(seasonal.period) << ',' << str(seasonal.D) << ',' << str(seasonal.P)
                     << ',' << str(seasonal.Q) << '\n';
        }
        if (m_call.run.report) {
            m_io.out << "search: " << summary << '\n';
            for (const CandidateResult& c : result.ranked) {
                const RootMaxima roots = rootMaxOf(c);
                m_io.out << "candidate: "
                         << autoArimaTexts::ordersText(c.order, result.d, result.period, result.D)
                         << " aicc=" << reportNumber(c.aicc) << " bic=" << reportNumber(c.bic)
                         << " sigma=" << reportNumber(std::sqrt(c.sigma2))
                         << " ar_root_max=" << reportNumber(roots.ar) << " ma_root_max=" << reportNumber(roots.ma)
                         << " health=" << autoArimaTexts::verdictText(c.verdict).en << '\n';
            }
        }
        return kExitDone;
    }

    static std::string reportNumber(double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.10g", v);
        return buf;
    }

    // The guards and plan bookkeeping shared by the "Trend" and "ARIMA" commands.
    int addStep(int methodCode) {
        const AddStepRefusal refusal = checkAddStep(m_state, false);
        if (refusal != AddStepRefusal::None)
            return refuse(addStepRefusalText(refusal, trendTexts::kCloseDialogFirst));
        startFreshPlanIfPending(m_state);
        addPlanStep(m_state, methodCode);
        return kExitDone;
    }

    int run() {
        const RunArgs& a = m_call.run;
        if (a.save)
            if (int rc = checkSaveName(*a.save); rc != kExitDone) return rc;
        // A file dialog hands over the full name; so does this, so that ".fln" names the
        // data file wherever the analysis is opened from.
        std::error_code ec;
        const std::filesystem::path data = std::filesystem::absolute(a.data, ec);
        const ImportResult imported = importDataFile(m_state, ec ? a.data : data.string(), a.table);
        if (imported.status == ImportStatus::NoFile) return refuse(msg::kChooseFile);
        const StatusText importNote = importStatusText(imported, m_lang);
        if (!importNote.text.empty()) {
            if (importNote.error) return refuse(importNote.text);
            warn(importNote.text);
        }
        std::size_t items = imported.series.values.size();
        // Alone, the closing method forecasts the imported series in memory; with trend
        // steps, exclusions, a save or a chart it closes a plan on the working files.
        const bool planned = !a.trends.empty() || !a.exclude.empty() || a.excludeZero || a.save || m_call.chart;
        if (a.transform.active() && !a.trends.empty()) return refuse(kTransformAfterTrends.pick(m_lang));
        if (hasClosingMethod(a) && !planned) return closingMethod(imported.series.values);
        if (a.transform.active())
            if (int rc = chooseTransformOf(imported.series.values); rc != kExitDone) return rc;

        RunInputs inputs;
        inputs.ticked.assign(items, false);
        inputs.excludeZeros = a.excludeZero;
        for (const PositionRange& range : a.exclude) {
            if (static_cast<std::size_t>(range.last) > items)
                return refuse(
                    fillText(cliTexts::kExcludeOutside, m_lang,
                             {str(std::max<long long>(range.first, static_cast<long long>(items) + 1)),
                              str(static_cast<long long>(items))}));
            for (int p = range.first; p <= range.last; ++p)
                inputs.ticked[static_cast<std::size_t>(p - 1)] = true;
        }

        for (std::size_t i = 0; i < a.trends.size(); ++i)
            if (int rc = addTrendStep(a.trends[i], static_cast<int>(i + 1)); rc != kExitDone) return rc;

        if (a.arima)
            if (int rc = addArimaStep(*a.arima); rc != kExitDone) return rc;
        if (hasClosingMethod(a))
            if (int rc = addClosingStep(); rc != kExitDone) return rc;
        if (m_transform && !writeTransform(*m_transform))
            return refuse(fillText(cliTexts::kWriteFailed, m_lang, {files::kTransform}));

        const RunOutcome outcome = runWithProgress(inputs);
        if (outcome.refusal != RunRefusal::None)
            return refuse(runRefusalMessage(outcome.refusal, m_lang, m_state.seriesLength,
                                            outcome.valuesFound, outcome.writeFault, outcome.valuesNeeded));
        for (const StepReport& remark : outcome.remarks)
            warn(stepReportMessage(remark, m_lang));
        if (outcome.failure) return refuse(stepReportMessage(*outcome.failure, m_lang));
        if (outcome.listRebuilt) items = outcome.listLines.size();
        // The working files are read once for the health, the report, the forecast and the chart.
        m_analysis = loadAnalysis();
        warnOfHealth();
        if (m_call.run.report) printReport();

        if (a.forecast)
            if (int rc = forecast(*a.forecast, items); rc != kExitDone) return rc;
        if (int rc = chart(inputs.ticked, inputs.excludeZeros); rc != kExitDone) return rc;
        if (a.save) return save(*a.save);
        return kExitDone;
    }

    // The period of --season (of the dates for "auto"); 0 without one.
    int seasonPeriod() {
        const std::optional<SeasonArg>& season = m_call.run.season;
        if (!season) return 0;
        if (season->period != kSeasonFromDates) return season->period;
        const std::optional<DateAxis> dates = dataFileDates(m_state.currentDataFile);
        return dates ? axisPeriod(*dates) : 0;
    }

    // --transform on the series the closing model fits: lambda chosen (Guerrero's over
    // the season's period) and the values checked.
    int chooseTransformOf(std::span<const float> values) {
        const TransformChoice choice = chooseTransform(m_call.run.transform, values, seasonPeriod());
        if (!choice.ok()) return refuse(transformRefusalText(choice, m_lang));
        m_transform = choice.transform;
        return kExitDone;
    }

    // ---- Smoothing, Theta, the method choice and the combination ----

    // The window's "O. K.": the closing step after the trend steps.
    // The closing method's request; `--season auto` takes the period of the data file's
    // dates, as the ARIMA step does, and is refused without one.
    std::optional<MethodRequest> closingRequestOf(int horizon) {
        MethodRequest request = closingMethodRequest(m_call.run, horizon);
        const std::optional<SeasonArg>& season = m_call.run.season;
        if (season && season->period == kSeasonFromDates) {
            const std::optional<DateAxis> dates = dataFileDates(m_state.currentDataFile);
            request.period = dates ? axisPeriod(*dates) : 0;
            if (request.period < 2) {
                refuse(fillText(cliTexts::kNoDatePeriod, m_lang, {m_state.currentDataFile}));
                return std::nullopt;
            }
        }
        return request;
    }

    int addClosingStep() {
        if (int rc = addStep(kMethodClosing); rc != kExitDone) return rc;
        const std::optional<MethodRequest> asked = closingRequestOf(1);
        if (!asked) return kExitRefused;
        const MethodRequest& request = *asked;
        ClosingStep step;
        step.method = request.method;
        step.etsModel = request.etsModel;
        step.period = request.period;
        if (!writeClosingStep(step)) return refuse(fillText(cliTexts::kWriteFailed, m_lang, {files::kClosing}));
        return kExitDone;
    }

    int closingMethod(const std::vector<float>& values) {
        const RunArgs& a = m_call.run;
        std::size_t train = values.size();
        if (a.forecast && !a.forecast->fromEnd) {
            if (a.forecast->from > static_cast<long long>(values.size()) + 1)
                return refuse(fillText(cliTexts::kStartOutside, m_lang,
                                       {str(a.forecast->from), str(static_cast<long long>(values.size()))}));
            train = static_cast<std::size_t>(a.forecast->from - 1);
        }
        if (train < 4)
            return refuse(fillText(cliTexts::kMethodTooShort, m_lang,
                                   {str(static_cast<long long>(train + 1)), str(static_cast<long long>(train))}));
        std::optional<MethodRequest> asked = closingRequestOf(a.forecast ? a.forecast->steps : 1);
        if (!asked) return kExitRefused;
        if (a.forecast) asked->levels = withDefaultLevels(a.forecast->levels);
        const MethodRequest& request = *asked;
        std::vector<double> y(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(train));
        std::optional<double> lambda;
        if (a.transform.active()) {
            const TransformChoice choice = chooseTransform(a.transform, y, request.period);
            if (!choice.ok()) return refuse(transformRefusalText(choice, m_lang));
            m_transform = choice.transform;
            lambda = lambdaOf(choice.transform);
            y = modelSearchValues(y, *lambda);
        }
        MethodRun result;
        {
            ProgressLine progress(m_io.err, m_io.errIsTerminal, m_lang);
            result = runClosingMethod(y, request);
        }
        if (!result.ok)
            return refuse(fillText(cliTexts::kMethodFailed, m_lang, {closingMethodWord(a), result.message}));
        if (lambda) untransformMethodForecast(result.forecast, *lambda, a.biasAdjust);
        if (a.report) printMethodReport(result);
        if (!a.forecast) return kExitDone;
        ForecastTable table{static_cast<int>(train), result.forecast.mean, std::nullopt,
                            dataFileDates(m_state.currentDataFile)};
        table.levels = a.forecast->levels;
        if (result.forecast.bands.size() >= 2) {
            // The method's own bounds at every level (80 and 95 first).
            ForecastBounds b;
            b.lower80 = result.forecast.bands[0].lower;
            b.upper80 = result.forecast.bands[0].upper;
            b.lower95 = result.forecast.bands[1].lower;
            b.upper95 = result.forecast.bands[1].upper;
            b.bands = result.forecast.bands;
            table.bounds = b;
        }
        return writeForecast(*a.forecast, table);
    }

    // --export's table, then the forecast on standard output: a line a step, with the
    // step's date first when the series has dates, and the bounds with --intervals.
    int writeForecast(const ForecastArg& f, const ForecastTable& table) {
        if (f.exportFile) {
            const OutputResult written = exportForecastCsv(*f.exportFile, table, m_io.out);
            if (!written.written())
                return refuse(fillText(forecastTexts::kExportRefused, m_lang,
                                       {*f.exportFile, outputRefusalReason(written, m_lang)}));
        }
        const auto rows = forecastTableRows(table);
        const std::size_t value = table.dates ? 2 : 1;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            if (table.dates) m_io.out << rows[r][0] << ' ';
            m_io.out << rows[r][value];
            if (f.intervals && table.bounds)
                for (std::size_t cell = value + 1; cell < rows[r].size(); ++cell)
                    m_io.out << ' ' << rows[r][cell];
            m_io.out << '\n';
        }
        return kExitDone;
    }

    void printMethodReport(const MethodRun& run) {
        if (run.choice) {
            m_io.out << "method: auto\n";
            m_io.out << "hold-out:";
            for (const MethodScore& s : run.choice->scores)
                m_io.out << ' ' << forecastMethodName(s.method) << '=' << reportNumber(s.meanAbsError);
            m_io.out << '\n' << "chosen: " << forecastMethodName(run.choice->chosen) << '\n';
        } else if (run.members.size() > 1) {
            m_io.out << "method: combination\n";
        }
        for (const MethodMember& m : run.members) {
            if (!m.ok) {
                m_io.out << "member: " << forecastMethodName(m.method) << " failed: " << m.message << '\n';
                continue;
            }
            m_io.out << (run.members.size() > 1 ? "member: " : "method: ") << memberName(m) << '\n';
            m_io.out << "parameters:";
            for (const auto& [key, value] : memberParameters(m))
                m_io.out << ' ' << key << '=' << reportNumber(value);
            m_io.out << '\n';
            for (const EtsFit& c : m.etsCandidates)
                m_io.out << "candidate: " << etsModelName(c.model) << " aicc=" << reportNumber(c.aicc)
                         << " loglik=" << reportNumber(c.logLikelihood) << " evaluations=" << c.evaluations << '\n';
        }
        if (run.forecast.simulated) m_io.out << "bounds: simulated\n";
        const std::optional<SeriesTransform> transform =
            m_transform ? m_transform : m_analysis ? m_analysis->transform : std::nullopt;
        if (transform && transform->active()) m_io.out << "transform: " << transformName(*transform) << '\n';
    }

    // `--chart`: what the chart window shows after this run or forecast.
    int chart(const std::vector<bool>& ticks, bool excludeZeros) {
        if (!m_call.chart) return kExitDone;
        // The chart takes the bands and residual checks from the working files itself.
        ChartInputs inputs{ticks, excludeZeros, m_forecast ? &*m_forecast : nullptr};
        inputs.intervals = m_intervals ? &*m_intervals : nullptr;
        inputs.analysis = m_analysis ? &*m_analysis : nullptr;
        inputs.levels = m_levels;
        inputs.closing = m_closing ? &*m_closing : nullptr;
        const ChartArg& c = *m_call.chart;
        const ChartPicture picture =
            writeChartPicture(collectChartData(m_state, inputs), c.path, c.width, c.height, m_io.out);
        switch (picture.status) {
        case ChartPictureStatus::Written: return kExitDone;
        case ChartPictureStatus::ToolMissing:
            return refuse(fillText(kChartToolMissing, m_lang, {chartToolPath()}));
        case ChartPictureStatus::Failed: break;
        }
        if (!picture.output.written())
            return refuse(fillText(kChartNotWritten, m_lang, {c.path, outputRefusalReason(picture.output, m_lang)}));
        return refuse(fillText(kChartToolFailed, m_lang, {c.path}));
    }

    RunOutcome runWithProgress(const RunInputs& inputs) {
        ProgressLine progress(m_io.err, m_io.errIsTerminal, m_lang);
        const Language lang = m_lang;
        return runAnalysis(m_state, inputs, defaultRunSteps(m_precise, m_constant, m_exact),
                           [&progress, lang](const RunProgress& p) {
                               progress.set(runProgressLabel(p, lang));
                               return true;
                           });
    }

    // "Forecast !" with the item FROM highlighted, or "after the last value"; `items` is
    // the series list's length.
    int forecast(const ForecastArg& f, std::size_t items) {
        if (!f.fromEnd && f.from > static_cast<long long>(items))
            return refuse(
                fillText(cliTexts::kStartOutside, m_lang, {str(f.from), str(static_cast<long long>(items))}));
        ForecastRequest request;
        request.origin = static_cast<int>(f.from - 1);
        request.fromEnd = f.fromEnd;
        request.steps = f.steps;
        request.lastNumbers = f.last;
        request.biasAdjust = m_call.run.biasAdjust;
        const ForecastView view = forecastAnalysis(m_state, request, *m_analysis, f.levels);
        const ForecastOutcome& outcome = view.outcome;
        if (outcome.status != ForecastStatus::Done) return refuse(forecastMessage(outcome, m_lang));
        ForecastTable table{outcome.result.origin, outcome.listValues, std::nullopt,
                            dataFileDates(m_state.currentDataFile)};
        table.levels = f.levels;
        if (f.intervals || f.exportFile) {
            const ForecastIntervals& iv = view.intervals;
            table.bounds = iv.bounds;
            if (f.intervals && !iv.bounds) warn(forecastTexts::noBoundsReason(iv.status, m_lang));
        }
        if (const int rc = writeForecast(f, table); rc != kExitDone) return rc;
        m_forecast = outcome;
        m_levels = f.levels;
        if (view.closing || view.lambda) m_intervals = view.intervals;
        m_closing = view.closing;
        return kExitDone;
    }

    int forecastSaved() {
        if (!listNaming(m_call.name)) return kExitRefused;
        const OpenResult opened = openAnalysis(m_state, m_call.name);
        if (opened.status != OpenStatus::Opened) return refuse(libraryTexts::openFailure(opened, m_lang));
        m_analysis = loadAnalysis();
        warnOfHealth();
        if (m_call.run.report) printReport();
        // The series list shows the data file's lines, as after a run.
        if (int rc = forecast(m_call.forecast, dataFileLines(opened.dataFile).size()); rc != kExitDone) return rc;
        return chart({}, false);
    }

    // A model of the working files that is not stationary or not invertible.
    void warnOfHealth() {
        if (m_analysis->closing) return;
        const std::optional<ModelHealth> health = modelHealthOf(*m_analysis, fitReportOf(*m_analysis));
        if (health && !health->healthy()) warn("warning: " + arimaTexts::healthWarning(*health, m_lang));
    }

    void printReport() {
        if (m_analysis->closing) {
            // The closing method's fit on the values it closed the plan with.
            const std::vector<double> y(m_analysis->data0.begin(),
                                        m_analysis->data0.begin() +
                                            std::min<std::ptrdiff_t>(std::max(m_state.seriesLength, 0),
                                                                     std::ssize(m_analysis->data0)));
            const int steps = m_call.run.forecast ? m_call.run.forecast->steps : 1;
            printMethodReport(fitClosingStep(y, *m_analysis->closing, steps));
            return;
        }
        for (const auto& line : fitReportTexts::reportLines(fitReportOf(*m_analysis), m_lang,
                                                                  dataFileDates(m_state.currentDataFile)))
            m_io.out << line.key << ": " << line.value << '\n';
    }

    const Call& m_call;
    FolderLock m_lock;
    Streams m_io;
    Language m_lang;
    AnalysisState m_state;
    std::optional<ForecastOutcome> m_forecast; // the last forecast listed
    std::optional<ForecastIntervals> m_intervals; // its bounds, when a closing method made it
    std::vector<double> m_levels;                  // the levels of its bounds (none: 80 and 95)
    std::optional<MethodRun> m_closing;           // the closing method's fit that made it
    std::optional<LoadedAnalysis> m_analysis;  // the working files after the run or the open
    // The ARIMA fit: as the call says, or as the automatic search fitted its winner.
    bool m_precise = false;
    bool m_allValues = false;
    bool m_exact = false; // the automatic search's fit
    ConstantChoice m_constant = ConstantChoice::Auto;
    std::optional<SeriesTransform> m_transform; // --transform as chosen on the series
};

} // namespace

int execute(const Call& call, Streams io) {
    if (call.command == Command::Batch) return executeBatch(call, io);
    if (call.command == Command::BatchMerge) return executeBatchMerge(call, io);
    try {
        return Runner(call, io).execute();
    } catch (const NumericFault& e) {
        // What the windows' error box shows: the fault, its routine and detail.
        io.err << faultBoxText(e, call.language) << '\n';
        return kExitRefused;
    } catch (const std::exception& e) {
        io.err << e.what() << '\n';
        return kExitRefused;
    }
}

} // namespace veltrana::cli

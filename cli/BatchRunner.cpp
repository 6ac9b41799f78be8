// The batch command: each series of the table goes through the very run of `run`, in a
// folder in memory of its own, so its numbers are those of `veltrana-cli run` on that
// series to the bit, and many series are fitted at once without a working file.
#include "cli/BatchRunner.h"

#include "session/RunTexts.h"
#include "cli/CliTexts.h"
#include "cli/ClosingMethod.h"
#include "cli/CommandLine.h"
#include "common/MemoryFolder.h"
#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "session/Forecast.h"
#include "session/ForecastTexts.h"
#include "session/WorkingIntervals.h"
#include "workfiles/ArimaRecord.h"
#include "session/FitReport.h"
#include "numerics/ResidualChecks.h"
#include "workfiles/SeasonalPart.h"
#include "session/Batch.h"
#include "session/BatchTexts.h"
#include "session/TableTexts.h"
#include "workfiles/AnalysisState.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <sstream>

namespace veltrana::cli {
namespace {

using namespace veltrana::batch;
using Clock = std::chrono::steady_clock;

// The data file of a series in its memory folder: an absolute name, which the run keeps
// as given.
constexpr const char* kSeriesFile = "/series";

std::string valuesText(const std::vector<float>& values) {
    std::string text;
    char buf[32];
    for (float v : values) {
        // The shortest text that reads back as the same float.
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        text.append(buf, r.ptr);
        text += '\n';
    }
    return text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) {
        if (!s.empty()) s += "; ";
        s += p;
    }
    return s;
}

std::optional<double> finite(double v) {
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

class SeriesRun {
  public:
    SeriesRun(const Call& call, bool tableHasDates) : m_call(call), m_dates(tableHasDates) {
        m_runCall.command = Command::Run;
        m_runCall.language = call.language;
        m_runCall.run = call.run;
        m_runCall.run.forecast.reset(); // forecast below, from the working files the run left
        m_runCall.run.data = kSeriesFile;
    }

    SeriesOutcome operator()(const TableSeries& series) const {
        SeriesOutcome o;
        o.id = series.name;
        o.n = static_cast<int>(series.values.size());
        if (series.refusal) {
            o.status = SeriesStatus::Data;
            o.message = tableRefusalText(*series.refusal, m_call.language);
            return o;
        }
        const Clock::time_point start = Clock::now();
        Call run = m_runCall;
        if (run.run.season && run.run.season->period == kSeasonFromDates) {
            // The dates' yearly cycle, when the series holds three of them; else none.
            const int period = series.period();
            const int count = run.run.arima && run.run.arima->count ? *run.run.arima->count : o.n;
            if (period >= 2 && period <= std::min(count, kMaxSeriesLength) / 3)
                run.run.season = SeasonArg{period};
            else
                run.run.season.reset();
        }
        if (hasClosingMethod(run.run)) {
            closingMethod(o, series, run.run);
            o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            return o;
        }
        MemoryFolder folder;
        folder.files[kSeriesFile] = valuesText(series.values);
        MemoryFolderScope scope(folder);
        std::ostringstream out, err;
        const int rc = execute(run, {out, err, false});
        // What the import noted (missing values trimmed at the ends) comes first.
        std::vector<std::string> messages =
            tableNoteTexts(series.name, series.notes, static_cast<long>(series.values.size()), m_call.language),
                                 warnings;
        for (const std::string& line : lines(err.str())) {
            if (line.rfind("warning: ", 0) == 0)
                warnings.push_back(line.substr(9));
            else
                messages.push_back(line);
        }
        o.warning = joined(warnings);
        if (rc != kExitDone) {
            o.status = SeriesStatus::Failed;
            o.message = joined(messages);
            o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            return o;
        }
        describeModel(o);
        if (m_call.run.forecast) forecast(o, series, messages);
        o.message = joined(messages);
        o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return o;
    }

  private:
    // Smoothing, Theta, the choice or the combination on the values in memory, forecast
    // from the end as `run --forecast end,STEPS` gives it.
    void closingMethod(SeriesOutcome& o, const TableSeries& series, const RunArgs& args) const {
        const std::optional<ForecastArg>& f = m_call.run.forecast;
        const std::vector<double> y(series.values.begin(), series.values.end());
        const MethodRun r = runClosingMethod(y, closingMethodRequest(args, f ? f->steps : 1));
        if (!r.ok) {
            o.status = SeriesStatus::Failed;
            o.message = fillText(cliTexts::kMethodFailed, m_call.language, {closingMethodWord(args), r.message});
            return;
        }
        o.model = closingModelName(r);
        if (r.members.size() == 1 && r.members.front().ok && r.members.front().method == ForecastMethod::Ets) {
            o.aicc = finite(r.members.front().ets.aicc);
            o.sigma2 = finite(r.members.front().ets.sigma2);
        }
        if (!f) return;
        const bool bounds = f->intervals && r.forecast.bands.size() == 2;
        for (std::size_t l = 0; l < r.forecast.mean.size(); ++l) {
            ForecastRow row;
            row.step = static_cast<int>(l) + 1;
            if (!m_dates)
                row.when = formatInt(static_cast<long long>(o.n) + row.step);
            else if (series.dates)
                row.when = formatAxisDate(*series.dates, o.n - 1 + row.step);
            row.value = r.forecast.mean[l];
            if (bounds) {
                row.lower80 = r.forecast.bands[0].lower[l];
                row.upper80 = r.forecast.bands[0].upper[l];
                row.lower95 = r.forecast.bands[1].lower[l];
                row.upper95 = r.forecast.bands[1].upper[l];
            }
            o.rows.push_back(std::move(row));
        }
    }

    void describeModel(SeriesOutcome& o) const {
        const bool trends = !m_call.run.trends.empty();
        const bool arima = m_call.run.arima.has_value();
        o.model = trends && arima ? "trend+ARIMA" : trends ? "trend" : "ARIMA";
        if (!arima) return;
        const ArimaRecordRead record = readArimaRecord();
        if (record.status == ArimaRecordStatus::Read)
            o.orders = formatInt(record.settings.d) + ',' + formatInt(record.settings.p) + ',' +
                       formatInt(record.settings.q);
        if (const std::optional<SeasonalPart> s = readSeasonalPart(); s && s->settings.active())
            o.orders += ';' + formatInt(s->settings.period) + ',' + formatInt(s->settings.D) + ',' +
                        formatInt(s->settings.P) + ',' + formatInt(s->settings.Q);
        const FitReport report = computeFitReport();
        if (report.status != FitReportStatus::Done) return;
        o.aicc = finite(report.criteria.aicc);
        o.sigma2 = finite(report.criteria.sigma2);
        if (!report.residuals.empty())
            o.ljungBoxP = residualChecks(report.residuals, report.arFitted, report.maFitted).pValue;
    }

    // What `run --forecast end,STEPS[,LAST] --export` writes, row by row.
    void forecast(SeriesOutcome& o, const TableSeries& series, std::vector<std::string>& messages) const {
        const ForecastArg& f = *m_call.run.forecast;
        AnalysisState state;
        state.resultsReady = 1;
        state.seriesLength = std::min(o.n, kMaxSeriesLength);
        ForecastRequest request;
        request.fromEnd = true;
        request.steps = f.steps;
        request.lastNumbers = f.last;
        const ForecastOutcome outcome = computeForecast(state, request);
        if (outcome.status != ForecastStatus::Done) {
            o.status = SeriesStatus::Failed;
            messages.push_back(forecastMessage(outcome, m_call.language));
            return;
        }
        std::optional<ForecastBounds> bounds;
        if (f.intervals) {
            const ForecastIntervals iv = intervalsFromWorkingFiles(outcome);
            bounds = iv.bounds;
            if (!bounds) messages.push_back(forecastTexts::noBoundsReason(iv.status, m_call.language));
        }
        for (std::size_t l = 0; l < outcome.listValues.size(); ++l) {
            ForecastRow row;
            row.step = static_cast<int>(l) + 1;
            if (!m_dates)
                row.when = formatInt(static_cast<long long>(outcome.result.origin) + row.step);
            else if (series.dates)
                row.when = formatAxisDate(*series.dates, outcome.result.origin - 1 + row.step);
            row.value = outcome.listValues[l];
            if (bounds && l < bounds->lower80.size()) {
                row.lower80 = bounds->lower80[l];
                row.upper80 = bounds->upper80[l];
                row.lower95 = bounds->lower95[l];
                row.upper95 = bounds->upper95[l];
            }
            o.rows.push_back(std::move(row));
        }
    }

    const Call& m_call;
    Call m_runCall;
    bool m_dates;
};

// Series done of all, on one line of a terminal (or a line a second with --progress).
class BatchProgress {
  public:
    BatchProgress(std::ostream& err, bool terminal, bool asked, std::size_t total, std::size_t resumed,
                  Language language)
        : m_err(err), m_terminal(terminal), m_shown(terminal || asked), m_total(total), m_resumed(resumed),
          m_language(language), m_start(Clock::now()), m_last(m_start) {}

    void update(std::size_t done, bool force = false) {
        if (!m_shown) return;
        const Clock::time_point now = Clock::now();
        if (!force && now - m_last < std::chrono::milliseconds(m_terminal ? 250 : 1000)) return;
        m_last = now;
        const double elapsed = std::chrono::duration<double>(now - m_start).count();
        const double rate = elapsed > 0 ? static_cast<double>(done - m_resumed) / elapsed : 0.0;
        const double left = rate > 0 ? static_cast<double>(m_total - done) / rate : 0.0;
        char rateText[32];
        std::snprintf(rateText, sizeof rateText, "%.1f", rate);
        const std::string text = fillText(batchTexts::kProgress, m_language,
                                          {formatInt(static_cast<long long>(done)),
                                           formatInt(static_cast<long long>(m_total)), rateText,
                                           formatInt(static_cast<long long>(std::llround(left)))});
        if (m_terminal)
            m_err << "\r\033[K" << text << std::flush;
        else
            m_err << text << '\n' << std::flush;
        m_drawn = true;
    }
    void clear() {
        if (m_terminal && m_drawn) m_err << "\r\033[K" << std::flush;
        m_drawn = false;
    }

  private:
    std::ostream& m_err;
    bool m_terminal, m_shown;
    std::size_t m_total, m_resumed;
    Language m_language;
    Clock::time_point m_start, m_last;
    bool m_drawn = false;
};

struct WriteFailed {};

// The table import's long table, or its wide one when asked or when a file has no id or
// value column. Every series is kept whole: the run itself takes the first 999 values and
// says so, as it does for a data file.
std::optional<MultiRead> readSeriesTable(const BatchArgs& b, std::ostream& err, Language language) {
    TableOptions options;
    options.maxValues = std::numeric_limits<int>::max();
    MultiRead table;
    if (!b.wide) table = readLongTable(b.input, {}, options);
    if (b.wide || (b.input != "-" && table.refusal && table.refusal->fault == TableFault::NoSuchColumn))
        table = readWideTable(b.input, options);
    if (table.refusal) {
        err << tableRefusalText(*table.refusal, language) << '\n';
        return std::nullopt;
    }
    return table;
}

} // namespace

int executeBatch(const Call& call, Streams io) {
    const Language lang = call.language;
    const BatchArgs& b = call.batch;
    const std::optional<MultiRead> table = readSeriesTable(b, io.err, lang);
    if (!table) return kExitRefused;

    std::vector<std::size_t> chosen;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < table->series.size(); ++i)
        if (inShard(table->series[i].name, b.shard, b.shards)) {
            chosen.push_back(i);
            ids.push_back(table->series[i].name);
        }

    const bool hasDates = table->layout.dateColumn >= 0;
    BatchTargets targets{b.output, b.summary, hasDates};
    BatchOutput output(targets, &io.out, b.resume, ids);
    if (output.fault() != OutputFault::None) {
        io.err << batchTexts::outputFault(output.fault(), output.faultFile(), lang) << '\n';
        return kExitRefused;
    }
    std::size_t failed = 0;
    for (const std::string& status : output.resumedStatuses())
        if (status != statusName(SeriesStatus::Ok)) ++failed;
    const std::size_t resumed = output.resumed();
    if (resumed > 0 && (io.errIsTerminal || b.progress))
        io.err << fillText(batchTexts::kResumed, lang, {formatInt(static_cast<long long>(resumed))}) << '\n';
    const std::vector<std::size_t> todo(chosen.begin() + static_cast<long>(resumed), chosen.end());

    BatchProgress progress(io.err, io.errIsTerminal, b.progress, chosen.size(), resumed, lang);
    const SeriesRun fit(call, hasDates);
    try {
        runBatch(
            table->series, todo, [&fit](const TableSeries& s) { return fit(s); },
            [&](SeriesOutcome&& o) {
                if (o.status != SeriesStatus::Ok) ++failed;
                if (!output.write(o)) throw WriteFailed{};
            },
            [&](std::size_t done) { progress.update(resumed + done, resumed + done == chosen.size()); });
    } catch (const WriteFailed&) {
    }
    progress.clear();
    if (!output.finish()) {
        io.err << batchTexts::outputFault(output.fault(), output.faultFile(), lang) << '\n';
        return kExitRefused;
    }
    if (failed > 0 || io.errIsTerminal || b.progress)
        io.err << fillText(batchTexts::kDone, lang,
                           {formatInt(static_cast<long long>(chosen.size())), formatInt(static_cast<long long>(failed))})
               << '\n';
    return failed > 0 ? kExitRefused : kExitDone;
}

int executeBatchMerge(const Call& call, Streams io) {
    const Language lang = call.language;
    const BatchArgs& b = call.batch;
    const std::optional<MultiRead> table = readSeriesTable(b, io.err, lang);
    if (!table) return kExitRefused;
    std::vector<std::string> ids;
    for (const TableSeries& s : table->series)
        ids.push_back(s.name);
    const MergeResult merged = mergeBatchParts(ids, b.parts);
    if (merged.fault != MergeFault::None) {
        io.err << batchTexts::mergeFault(merged, lang) << '\n';
        return kExitRefused;
    }
    if (b.output == "-") {
        io.out << merged.forecasts << std::flush;
    } else if (!replaceFileAtomically(b.output, merged.forecasts)) {
        io.err << batchTexts::outputFault(OutputFault::CannotWrite, b.output, lang) << '\n';
        return kExitRefused;
    }
    if (b.summary && !replaceFileAtomically(*b.summary, merged.summary)) {
        io.err << batchTexts::outputFault(OutputFault::CannotWrite, *b.summary, lang) << '\n';
        return kExitRefused;
    }
    return merged.failed > 0 ? kExitRefused : kExitDone;
}

} // namespace veltrana::cli

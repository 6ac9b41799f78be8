// The batch command: the table read, the series shared out to the workers, the tables
// written. Each series is fitted in memory by the session's batch fit, with the numbers of
// `veltrana-cli run` on that series alone.
#include "cli/BatchRunner.h"

#include "cli/CliTexts.h"
#include "cli/ClosingMethod.h"
#include "cli/CommandLine.h"
#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "session/Batch.h"
#include "session/BatchFit.h"
#include "session/BatchTexts.h"
#include "session/SeriesTransform.h"
#include "session/TableTexts.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace veltrana::cli {
namespace {

using namespace veltrana::batch;
using Clock = std::chrono::steady_clock;

// The model options of the call as the batch's fit of one series takes them.
BatchModel batchModel(const RunArgs& a, const std::string& file) {
    BatchModel m;
    m.file = file;
    for (const std::vector<TrendRecordArg>& block : a.trends) {
        // Each --trend becomes a block of its own, so the intervals of two steps stay apart.
        std::vector<TrendDialogInput>& intervals = m.trends.emplace_back();
        for (const TrendRecordArg& r : block)
            intervals.push_back({r.analysisFrom, r.analysisTo, r.separationTo, r.doubleTrend});
    }
    if (a.arima) m.arima = BatchModel::Arima{a.arima->automatic, a.arima->variant, a.arima->d,
                                             a.arima->p, a.arima->q, a.arima->count};
    m.maxOrder = a.maxOrder.value_or(0);
    m.search = a.search.value_or(SearchKind::Pruned);
    // The command line and the batch each have their own marker for "period from the dates"; it is
    // translated here, and a real period passes unchanged.
    if (a.season)
        m.season = BatchModel::Season{a.season->period == kSeasonFromDates ? kPeriodOfDates : a.season->period,
                                      a.season->ordersGiven, a.season->D, a.season->P, a.season->Q};
    m.precise = a.precise;
    m.allValues = a.allValues;
    m.excludeZero = a.excludeZero;
    m.constant = a.constant;
    m.transform = a.transform;
    m.biasAdjust = a.biasAdjust;
    if (hasClosingMethod(a)) {
        m.closing = closingMethodRequest(a, 1);
        m.closingWord = closingMethodWord(a);
    }
    if (a.forecast) {
        m.steps = a.forecast->steps;
        m.last = a.forecast->last;
        m.intervals = a.forecast->intervals;
        m.levels = a.forecast->levels;
    }
    return m;
}

// Series done of all, on one line of a terminal (or a line a second with --progress).
class BatchProgress {
  public:
    // m_last starts at m_start, so nothing is drawn until the first interval has passed, unless an
    // update is forced.
    BatchProgress(std::ostream& err, bool terminal, bool asked, std::size_t total, std::size_t resumed,
                  Language language)
        : m_err(err), m_terminal(terminal), m_shown(terminal || asked), m_total(total), m_resumed(resumed),
          m_language(language), m_start(Clock::now()), m_last(m_start) {}

    void update(std::size_t done, bool force = false) {
        if (!m_shown) return;
        const Clock::time_point now = Clock::now();
        // Limits the output to four redraws a second on a terminal and one line a second
        // elsewhere, however fast the series finish.
        if (!force && now - m_last < std::chrono::milliseconds(m_terminal ? 250 : 1000)) return;
        m_last = now;
        const double elapsed = std::chrono::duration<double>(now - m_start).count();
        const std::string text = batchProgressText(done, m_total, m_resumed, elapsed, m_language);
        // Goes back to the line's start and erases it, so a shorter text leaves no tail of a
        // longer one.
        if (m_terminal)
            m_err << "\r\033[K" << text << std::flush;
        else
            m_err << text << '\n' << std::flush;
        m_drawn = true;
    }
    // To be called before another message goes to the same stream; otherwise it would continue the
    // progress line. Lines written to something other than a terminal stay.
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

// Carries the stop out of the write callback. It holds no data because the fault is asked of the
// BatchOutput afterwards.
struct WriteFailed {};

// Prints the refusal itself, so a caller that gets nothing back only has to return its exit
// status.
std::optional<MultiRead> readSeriesTable(const BatchArgs& b, std::ostream& err, Language language) {
    MultiRead table = readBatchTable(b.input, b.wide);
    if (table.refusal) {
        err << tableRefusalText(*table.refusal, language) << '\n';
        return std::nullopt;
    }
    return table;
}

} // namespace

// Reads the table, picks the shard's series, opens the output and only then starts fitting, so a
// refused table or output costs no fitting time. The exit status is kExitRefused even when a
// single series failed, though the tables are written in full.
int executeBatch(const Call& call, Streams io) {
    const Language lang = call.language;
    const BatchArgs& b = call.batch;
    if (call.run.transform.active() && !call.run.trends.empty()) {
        io.err << kTransformAfterTrends.pick(lang) << '\n';
        return kExitUsage;
    }
    const std::optional<MultiRead> table = readSeriesTable(b, io.err, lang);
    if (!table) return kExitRefused;

    std::vector<std::size_t> chosen;
    std::vector<std::string> ids;
    // chosen and ids grow together, so position n in both means the same series, in table order.
    for (std::size_t i = 0; i < table->series.size(); ++i)
        if (inShard(table->series[i].name, b.shard, b.shards)) {
            chosen.push_back(i);
            ids.push_back(table->series[i].name);
        }

    const bool hasDates = table->layout.dateColumn >= 0;
    BatchTargets targets{b.output, b.summary, hasDates};
    if (call.run.forecast && !call.run.forecast->levels.empty()) targets.levels = call.run.forecast->levels;
    const BatchModel model = batchModel(call.run, b.input);
    // The mark stands for everything that shapes the tables: model options, language, shard and
    // the series themselves. With --resume it tells this call's tables from another's, so a new
    // input that changes the results belongs in it too.
    CallMark mark = modelMark(model, lang);
    mark.add(b.shard);
    mark.add(b.shards);
    for (std::size_t i : chosen)
        mark.addSeries(table->series[i]);
    BatchOutput output(targets, &io.out, b.resume, ids, mark);
    if (output.fault() != OutputFault::None) {
        io.err << batchTexts::outputFault(output.fault(), output.faultFile(), lang) << '\n';
        // Taking up another batch's tables would be a wrong call.
        return output.fault() == OutputFault::OtherCall ? kExitUsage : kExitRefused;
    }
    // Failures of the series taken over count as well, so a resumed batch ends with the exit
    // status of an uninterrupted one.
    std::size_t failed = 0;
    for (const std::string& status : output.resumedStatuses())
        if (status != statusName(SeriesStatus::Ok)) ++failed;
    const std::size_t resumed = output.resumed();
    if (resumed > 0 && (io.errIsTerminal || b.progress))
        io.err << fillText(batchTexts::kResumed, lang, {formatInt(static_cast<long long>(resumed))}) << '\n';
    // The series taken over are the first ones of chosen. With chosen {0, 2, 5, 7} and two
    // resumed, {5, 7} remain.
    const std::vector<std::size_t> todo(chosen.begin() + static_cast<long>(resumed), chosen.end());

    BatchProgress progress(io.err, io.errIsTerminal, b.progress, chosen.size(), resumed, lang);
    try {
        // The first callback fits one series, the second counts and writes its outcome, the third
        // reports progress. The count passed to the third leaves out the resumed series, so they
        // are added, and the last update is forced to show the full total.
        runBatch(
            table->series, todo, [&](const TableSeries& s) { return fitSeries(s, model, hasDates, lang); },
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
    // Failures are announced even when standard error is not a terminal and --progress was not
    // given.
    if (failed > 0 || io.errIsTerminal || b.progress)
        io.err << fillText(batchTexts::kDone, lang,
                           {formatInt(static_cast<long long>(chosen.size())), formatInt(static_cast<long long>(failed))})
               << '\n';
    return failed > 0 ? kExitRefused : kExitDone;
}

// Fits nothing: INPUT is read again only for the names and order of its series, by which the parts
// are put together.
int executeBatchMerge(const Call& call, Streams io) {
    const Language lang = call.language;
    const BatchArgs& b = call.batch;
    const std::optional<MultiRead> table = readSeriesTable(b, io.err, lang);
    if (!table) return kExitRefused;
    std::vector<std::string> ids;
    for (const TableSeries& s : table->series)
        ids.push_back(s.name);
    // The merge is complete in memory before any output is touched, so a fault in a part leaves
    // existing files as they were.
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
    // The forecasts are already out at this point; a failure here concerns the summary alone.
    if (b.summary && !replaceFileAtomically(*b.summary, merged.summary)) {
        io.err << batchTexts::outputFault(OutputFault::CannotWrite, *b.summary, lang) << '\n';
        return kExitRefused;
    }
    // Series that failed in the shards give the same exit status as in one batch over the whole
    // table.
    return merged.failed > 0 ? kExitRefused : kExitDone;
}

} // namespace veltrana::cli

/*
 * Fits many series in parallel and writes their results in input order as a forecasts table and a
 * summary table, in a way that a killed run can be taken up again. runBatch hands each finished
 * outcome to a callback, and BatchOutput::write turns it into rows in partial files or on standard
 * output. BatchOutput must be constructed first, then given the outcomes in id order, then
 * finished, which moves the partial files over the targets. Its first fault makes later write and
 * finish calls return false. mergeBatchParts works apart from this, joining finished tables of
 * several runs in memory.
 */
#include "session/Batch.h"

#include "common/NumberFormat.h"
#include "common/Parallel.h"
#include "session/BatchTexts.h"
#include "session/ForecastExport.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace veltrana::batch {
namespace {

// An absent value becomes an empty cell, so a missing statistic can't be mistaken for zero.
std::string number(const std::optional<double>& v) {
    return v ? formatListNumber(*v, '.') : std::string();
}

// Negative times are written as 0.000. to_chars ignores the locale, so the decimal sign stays a
// point, which keeps the cell free of commas: 1.23456 gives 1.235.
std::string secondsText(double s) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, s < 0 ? 0.0 : s, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

// The first cell of a table line (the id), unquoted.
std::string firstCell(const std::string& line) {
    // An unquoted id ends at the first comma, or at the line's end when there is none. A quoted
    // one may hold commas itself and needs the full split.
    if (line.empty() || line[0] != '"') return line.substr(0, line.find(','));
    return splitCsvLine(line)[0];
}

// The whole lines of a text (each ended by LF) with their end offsets.
struct Line {
    std::string text;
    std::size_t end = 0; // offset just past its LF
};
// Text after the last LF is left out, which is how a row cut short by a kill disappears: "a\nbc"
// gives the single line "a" with end 2.
std::vector<Line> wholeLines(const std::string& text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
        lines.push_back({text.substr(start, nl - start), nl + 1});
        start = nl + 1;
    }
    return lines;
}

// An unopenable file gives nullopt and an empty one an empty string; the resume logic treats the
// two differently.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One write call may take only part of the text, so the loop goes on from where the last call
// stopped and repeats a call interrupted by a signal.
bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as a failure too, otherwise the loop could spin without
        // progress.
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A bare file name has an empty parent path, which open would refuse, so it becomes the current
// folder.
std::string folderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// A rename is a change to the folder, so the folder needs its own fsync to make the new name last
// through a power loss. This is best effort: failures are ignored.
void syncFolder(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// Reverses csvCell: quotes toggle the quoted state, in which commas are plain text. For example
// a,"b,""c""" gives the cells a and b,"c".
std::vector<std::string> splitCsvLine(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // The doubled quote has to be tested before the single one; otherwise it would toggle the
        // state twice and the character would be lost.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cell += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.push_back(std::move(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no comma behind it and is added here. Even an empty line therefore gives
    // one cell, which firstCell relies on when it takes index 0.
    cells.push_back(std::move(cell));
    return cells;
}

// `done` includes the resumed series, so it must not be below `resumed`, nor above `total`: the
// differences are unsigned. With done 30, total 100, resumed 10 and 4 seconds elapsed, the rate is
// 20 / 4 = 5.0 and the time left 70 / 5 = 14 s.
std::string batchProgressText(std::size_t done, std::size_t total, std::size_t resumed, double elapsedSeconds,
                              Language language) {
    // Before any time has passed or any new series is done the rate is 0, and the time left is
    // then given as 0 instead of dividing by it.
    const double rate = elapsedSeconds > 0 ? static_cast<double>(done - resumed) / elapsedSeconds : 0.0;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0.0;
    char rateText[32];
    std::snprintf(rateText, sizeof rateText, "%.1f", rate);
    return fillText(batchTexts::kProgress, language,
                    {formatInt(static_cast<long long>(done)), formatInt(static_cast<long long>(total)), rateText,
                     formatInt(static_cast<long long>(std::llround(left)))});
}

// Text without special characters is returned unchanged; otherwise inner quotes are doubled, so
// a"b becomes "a""b".
std::string csvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

const char* statusName(SeriesStatus status) {
    switch (status) {
    case SeriesStatus::Ok: return "ok";
    case SeriesStatus::Data: return "data";
    case SeriesStatus::Failed: return "failed";
    }
    // Reached only by a value outside the enumerators.
    return "failed";
}

// The bytes are taken as unsigned, so ids with bytes above 127 hash alike whether plain char is
// signed or not. Changing a constant would move ids to other shards and break the split between
// runs already made.
std::uint64_t stableIdHash(const std::string& id) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : id) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The remainder runs from 0 to n - 1 and k from 1 to n: a hash of 10 with n = 4 leaves 2 and
// belongs to shard 3. Each id thus falls in exactly one shard. With n of 1 or less every id is
// taken, whatever k is.
bool inShard(const std::string& id, int k, int n) {
    return n <= 1 || static_cast<int>(stableIdHash(id) % static_cast<std::uint64_t>(n)) == k - 1;
}

// Continues the same hash steps from the current state, so the mark depends on the order of the
// calls as well as on their contents. Both runs must add the same things in the same order.
void CallMark::add(const std::string& text) {
    for (unsigned char c : text) {
        m_hash ^= c;
        m_hash *= 1099511628211ull;
    }
    // A separator, so that "ab","c" and "a","bc" differ.
    m_hash ^= 0xff;
    m_hash *= 1099511628211ull;
}

// Numbers are hashed as text, so the result doesn't depend on the width or byte order of the
// integer.
void CallMark::add(std::int64_t number) {
    add(formatInt(number));
}

// The name and the count go in ahead of the values. Dates and a refusal are added only when
// present.
void CallMark::addSeries(const TableSeries& series) {
    add(series.name);
    add(static_cast<std::int64_t>(series.values.size()));
    // The values are compared by their bits, not as numbers: 0.0 and -0.0 give different marks,
    // and no rounding to text can hide a small change.
    std::string bits;
    for (float v : series.values) {
        std::uint32_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        bits.append(reinterpret_cast<const char*>(&b), sizeof b);
    }
    add(bits);
    if (series.dates) {
        add(static_cast<std::int64_t>(series.dates->form));
        add(series.dates->first);
        add(series.dates->step);
    }
    if (series.refusal) add(series.refusal->line);
}

// Zero padding keeps the digits at 16 for small hashes too; the buffer's 17th byte is the
// terminator.
std::string CallMark::line() const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(m_hash));
    return std::string("#veltrana-batch ") + hex;
}

void runBatch(const std::vector<TableSeries>& series, const std::vector<std::size_t>& todo,
              const SeriesFitter& fit, const std::function<void(SeriesOutcome&&)>& emit,
              const std::function<void(std::size_t)>& progress) {
    std::mutex mutex;
    std::vector<std::optional<SeriesOutcome>> ready(todo.size());
    std::size_t next = 0;
    std::atomic<bool> stop{false};
    std::exception_ptr emitError;
    parallelFor(
        static_cast<int>(todo.size()),
        [&](int i) {
            // Once an emit has failed, items not yet started return here without being fitted.
            if (stop.load()) return;
            // The fit runs before the lock is taken, so fits overlap while emit and progress never
            // do. A slow emit holds up the other workers as they hand in their outcomes.
            SeriesOutcome outcome = fit(series[todo[static_cast<std::size_t>(i)]]);
            std::lock_guard<std::mutex> lock(mutex);
            ready[static_cast<std::size_t>(i)] = std::move(outcome);
            while (!stop.load() && next < ready.size() && ready[next]) {
                try {
                    emit(std::move(*ready[next]));
                    // Frees the outcome at once, so that only those waiting for an earlier series
                    // stay in memory.
                    ready[next].reset();
                    ++next;
                    if (progress) progress(next);
                } catch (...) {
                    // An exception from `progress` lands here as well. It is kept and rethrown on
                    // the calling thread after parallelFor returns, instead of leaving the
                    // worker's function.
                    emitError = std::current_exception();
                    stop = true;
                }
            }
        },
        2);
    if (emitError) std::rethrow_exception(emitError);
}

// ---- Tables ----

const char* const kSummaryHeader = "id,status,message,n,model,orders,aicc,sigma2,ljung_box_p,warning,seconds";

// The static vector outlives every caller, so the returned reference stays valid.
const std::vector<double>& defaultLevels() {
    static const std::vector<double> levels{80, 95};
    return levels;
}

std::string forecastHeader(bool dates, const std::vector<double>& levels) {
    std::string head = std::string("id,") + (dates ? "date" : "position") + ",step,value";
    for (double level : levels) {
        const std::string cell = levelsText({level});
        head += ",lower" + cell + ",upper" + cell;
    }
    return head;
}

// Picks the levels out of the column names, then rebuilds the header from them and demands the
// same text. The outputs are set only on success.
bool readForecastHeader(const std::string& line, bool& dates, std::vector<double>& levels) {
    const std::vector<std::string> cells = splitCsvLine(line);
    // Four fixed cells and at least one lower and upper pair make six, and further pairs keep the
    // count even: two levels give eight.
    if (cells.size() < 6 || cells.size() % 2 != 0 || cells[0] != "id" || cells[2] != "step" || cells[3] != "value")
        return false;
    if (cells[1] != "date" && cells[1] != "position") return false;
    std::string text;
    for (std::size_t c = 4; c < cells.size(); c += 2) {
        // Dropping the five letters of "lower" leaves the level: "lower80" gives "80", and the
        // next cell must then be "upper80".
        if (cells[c].rfind("lower", 0) != 0 || cells[c + 1] != "upper" + cells[c].substr(5)) return false;
        text += (text.empty() ? "" : ",") + cells[c].substr(5);
    }
    const std::optional<std::vector<double>> read = parseLevels(text);
    // The rebuilt header catches a level that parses but is spelled differently from the way
    // forecastHeader writes it.
    if (!read || forecastHeader(cells[1] == "date", *read) != line) return false;
    dates = cells[1] == "date";
    levels = *read;
    return true;
}

// Gives an empty text for a series without forecast rows; such a series appears only in the
// summary.
std::string forecastRowsText(const SeriesOutcome& o, std::size_t levels) {
    std::string text;
    const std::string id = csvCell(o.id);
    for (const ForecastRow& r : o.rows) {
        text += id;
        text += ',';
        text += csvCell(r.when);
        text += ',';
        text += formatInt(r.step);
        text += ',';
        text += formatListNumber(r.value, '.');
        // The number of cells follows the header, not the row: with two levels and only two
        // bounds, two cells are filled and two left empty. Bounds beyond the levels are dropped.
        for (std::size_t b = 0; b < 2 * levels; ++b) {
            text += ',';
            text += number(b < r.bounds.size() ? std::optional<double>(r.bounds[b]) : std::nullopt);
        }
        text += '\n';
    }
    return text;
}

// The order must match kSummaryHeader. The status has to stay second, since both the resume and
// the merge read it from there. The cells are unquoted here; summaryRowText adds the quoting.
std::vector<std::string> summaryCells(const SeriesOutcome& o) {
    return {o.id,     std::string(statusName(o.status)), o.message, formatInt(o.n), o.model,
            o.orders, number(o.aicc), number(o.sigma2), number(o.ljungBoxP), o.warning, secondsText(o.seconds)};
}

std::string summaryRowText(const SeriesOutcome& o) {
    const std::vector<std::string> cells = summaryCells(o);
    std::string t = csvCell(cells.front());
    for (std::size_t k = 1; k < cells.size(); ++k)
        t += ',' + csvCell(cells[k]);
    t += '\n';
    return t;
}

// The partial file lies in the target's own folder, because rename can't move a file across file
// systems. For example out/f.csv gives out/.f.csv.veltrana-part.
std::string partialName(const std::string& target) {
    const std::filesystem::path p(target);
    return (p.parent_path() / ("." + p.filename().string() + ".veltrana-part")).string();
}

// Without a summary target the name is built from the forecasts' name with a different ending, so
// that it can't collide with the forecasts' partial file.
std::string summaryPartialName(const BatchTargets& targets) {
    if (targets.summary) return partialName(*targets.summary);
    const std::filesystem::path p(targets.forecasts);
    return (p.parent_path() / ("." + p.filename().string() + ".veltrana-summary-part")).string();
}

// ---- BatchOutput ----

BatchOutput::BatchOutput(const BatchTargets& targets, std::ostream* standardOutput, bool resume,
                         const std::vector<std::string>& ids, const CallMark& callMark)
    : m_targets(targets), m_stdout(standardOutput) {
    const std::string markLine = callMark.line() + "\n";
    const bool streamed = targets.forecasts == "-";
    const std::string forecastHead = forecastHeader(targets.dates, targets.levels) + "\n";
    const std::string summaryHead = std::string(kSummaryHeader) + "\n";
    std::size_t keepForecast = 0, keepSummary = 0;
    std::string forecastSource, summarySource;

    if (resume && !streamed) {
        // What an earlier run left: its partial files, or the tables it finished.
        const std::string sp = summaryPartialName(targets), fp = partialName(targets.forecasts);
        std::optional<std::string> summary = readFile(sp), forecasts = readFile(fp);
        if (summary) {
            // A first line cut by the kill holds nothing yet; a whole one must be this call's.
            const std::size_t end = summary->find('\n');
            // The compared length includes the LF, so a longer line that merely begins with the
            // mark doesn't match.
            if (end != std::string::npos && summary->compare(0, end + 1, markLine) != 0) {
                // Has to return before openPart, which would empty the other batch's files.
                fail(OutputFault::OtherCall, sp);
                return;
            }
            // Without the mark line the partial summary has the same form as a finished table, and
            // the row offsets below count from the table's header in both cases.
            summary->erase(0, end == std::string::npos ? summary->size() : end + 1);
        }
        // The finished summary is consulted only when neither partial file exists, so a leftover
        // forecasts partial isn't paired with an older summary.
        if (!summary && targets.summary && !forecasts) {
            summary = readFile(*targets.summary);
        }
        // finish() renames the forecasts before the summary, so a kill between the two leaves the
        // forecasts only under their target name.
        if (!forecasts) forecasts = readFile(targets.forecasts);
        if (summary && forecasts) {
            const std::vector<Line> rows = wholeLines(*summary);
            const std::vector<Line> frows = wholeLines(*forecasts);
            // Headers that differ from this call's, for instance by other levels, leave m_resumed
            // at 0 and the tables start afresh.
            if (!rows.empty() && rows[0].text + "\n" == summaryHead && !frows.empty() &&
                frows[0].text + "\n" == forecastHead) {
                std::size_t k = 0;
                // Only an unbroken run from the first id counts: with ids a, b, c, the rows a, b
                // give k = 2, but the rows a, c give k = 1.
                while (k + 1 < rows.size() && k < ids.size() && firstCell(rows[k + 1].text) == ids[k]) {
                    const std::vector<std::string> cells = splitCsvLine(rows[k + 1].text);
                    m_resumedStatuses.push_back(cells.size() > 1 ? cells[1] : std::string());
                    ++k;
                }
                // rows[0] is the header, so rows[k] is the last row kept, or the header itself
                // when k is 0.
                keepSummary = rows[k].end;
                // The forecast rows of the first k series, in their order; rows of the
                // series after them (cut off by the kill) go.
                keepForecast = frows[0].end;
                // Both lists are in input order, so j only moves forward, passing over series
                // without forecast rows. With ids a, b, c and k = 2, the rows a, a, c keep both a
                // rows; c takes j to 2 and ends the loop.
                std::size_t j = 0;
                for (std::size_t r = 1; r < frows.size(); ++r) {
                    const std::string id = firstCell(frows[r].text);
                    while (j < k && ids[j] != id) ++j;
                    if (j >= k) break;
                    keepForecast = frows[r].end;
                }
                m_resumed = k;
                summarySource = summary->substr(0, keepSummary);
                forecastSource = forecasts->substr(0, keepForecast);
            }
        }
    }

    // The content to keep must already be in memory, since O_TRUNC empties the file it may have
    // been read from. Returns -1 when opening or writing fails.
    auto openPart = [&](const std::string& path, const std::string& content) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return fd;
        if (!writeAll(fd, content)) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    // Nothing was taken over, so both tables begin with their headers alone.
    if (m_resumed == 0) {
        m_resumedStatuses.clear();
        forecastSource = forecastHead;
        summarySource = summaryHead;
    }
    if (streamed) {
        *m_stdout << forecastHead << std::flush;
    } else {
        // The summary first: a kill between the two leaves forecasts without a summary
        // row, which the next resume cuts off.
        m_summaryFd = openPart(summaryPartialName(targets), markLine + summarySource);
        if (m_summaryFd < 0) {
            fail(OutputFault::CannotWrite, summaryPartialName(targets));
            return;
        }
        m_forecastFd = openPart(partialName(targets.forecasts), forecastSource);
        if (m_forecastFd < 0) {
            fail(OutputFault::CannotWrite, partialName(targets.forecasts));
            return;
        }
    }
    // A streamed batch can't be resumed, so its summary always starts empty. m_forecastFd stays
    // -1, which write() takes as the sign to use the stream.
    if (streamed && targets.summary) {
        m_summaryFd = openPart(summaryPartialName(targets), markLine + summaryHead);
        if (m_summaryFd < 0) fail(OutputFault::CannotWrite, summaryPartialName(targets));
    }
}

// Closes without renaming or deleting, so a batch that ends before finish() leaves its partial
// files for a later resume. finish() sets the descriptors it has closed to -1.
BatchOutput::~BatchOutput() {
    if (m_forecastFd >= 0) ::close(m_forecastFd);
    if (m_summaryFd >= 0) ::close(m_summaryFd);
}

// Only the first fault is kept, as later ones may merely follow from it. The constant false lets
// callers report and return in one statement.
bool BatchOutput::fail(OutputFault fault, const std::string& file) {
    if (m_fault == OutputFault::None) {
        m_fault = fault;
        m_faultFile = file;
    }
    return false;
}

bool BatchOutput::write(const SeriesOutcome& outcome) {
    if (m_fault != OutputFault::None) return false;
    const std::string rows = forecastRowsText(outcome, m_targets.levels.size());
    if (m_forecastFd >= 0) {
        if (!writeAll(m_forecastFd, rows)) return fail(OutputFault::CannotWrite, partialName(m_targets.forecasts));
    } else if (m_stdout) {
        *m_stdout << rows << std::flush;
        if (!*m_stdout) return fail(OutputFault::CannotWrite, "-");
    }
    // There is no summary descriptor when the forecasts are streamed without a summary target; the
    // row is then left out.
    if (m_summaryFd >= 0 && !writeAll(m_summaryFd, summaryRowText(outcome)))
        return fail(OutputFault::CannotWrite, summaryPartialName(m_targets));
    return true;
}

bool BatchOutput::finish() {
    if (m_fault != OutputFault::None) return false;
    // The data is synced before any rename, so that the target's name can't reach the disk ahead
    // of its contents.
    auto close = [this](int& fd, const std::string& part) {
        const bool ok = ::fsync(fd) == 0 && ::close(fd) == 0;
        fd = -1;
        return ok || fail(OutputFault::CannotWrite, part);
    };
    const bool streamed = m_targets.forecasts == "-";
    const std::string fp = partialName(m_targets.forecasts), sp = summaryPartialName(m_targets);
    if (m_forecastFd >= 0 && !close(m_forecastFd, fp)) return false;
    if (m_summaryFd >= 0 && !close(m_summaryFd, sp)) return false;
    // The forecasts first, then the summary, whose partial file is what a resume reads
    // (and finds the forecasts then in their target).
    if (!streamed) {
        if (::rename(fp.c_str(), m_targets.forecasts.c_str()) != 0)
            return fail(OutputFault::CannotRename, m_targets.forecasts);
        syncFolder(m_targets.forecasts);
    }
    if (m_targets.summary) {
        // The finished table without the mark line; the partial goes once it is in place.
        std::optional<std::string> text = readFile(sp);
        if (!text) return fail(OutputFault::CannotWrite, sp);
        const std::size_t end = text->find('\n');
        text->erase(0, end == std::string::npos ? text->size() : end + 1);
        // The table without its mark goes into a second file, so the marked partial stays whole
        // until the rename below. A kill before that still leaves something to resume from.
        const std::string temporary = sp + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return fail(OutputFault::CannotWrite, temporary);
        const bool written = writeAll(fd, *text) && ::fsync(fd) == 0;
        // close stands first in the condition so that it runs even when the writing failed.
        if (::close(fd) != 0 || !written) {
            ::unlink(temporary.c_str());
            return fail(OutputFault::CannotWrite, temporary);
        }
        if (::rename(temporary.c_str(), m_targets.summary->c_str()) != 0) {
            ::unlink(temporary.c_str());
            return fail(OutputFault::CannotRename, *m_targets.summary);
        }
        syncFolder(*m_targets.summary);
        ::unlink(sp.c_str());
    } else if (!streamed) {
        ::unlink(sp.c_str());
    }
    return true;
}

// ---- Merge ----

MergeResult mergeBatchParts(const std::vector<std::string>& ids, const std::vector<std::string>& parts) {
    // Rows are collected in one slot per id and strung together at the end in the order of `ids`,
    // so the order of the parts has no effect on the tables.
    MergeResult result;
    // Clears both tables, so a failed merge never hands out half of its result.
    auto failWith = [&result](MergeFault f, const std::string& word) {
        result.fault = f;
        result.word = word;
        result.forecasts.clear();
        result.summary.clear();
        return result;
    };
    // emplace keeps the first position of a repeated id. The second one's slot is then never
    // filled, and the merge ends with Missing for that id.
    std::unordered_map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < ids.size(); ++i)
        position.emplace(ids[i], i);
    std::vector<std::string> forecastOf(ids.size()), summaryOf(ids.size());
    std::vector<bool> summarised(ids.size(), false);
    std::vector<int> forecastPart(ids.size(), -1);
    std::optional<std::string> forecastHead;
    const std::string summaryHead = kSummaryHeader;
    for (std::size_t partIndex = 0; partIndex < parts.size(); ++partIndex) {
        const std::string& part = parts[partIndex];
        const std::optional<std::string> text = readFile(part);
        if (!text) return failWith(MergeFault::CannotRead, part);
        const std::vector<Line> lines = wholeLines(*text);
        if (lines.empty()) return failWith(MergeFault::NotATable, part);
        const std::string& head = lines[0].text;
        const bool isSummary = head == summaryHead;
        bool dates = false;
        std::vector<double> levels;
        if (!isSummary && !readForecastHeader(head, dates, levels)) return failWith(MergeFault::NotATable, part);
        if (!isSummary) {
            // Headers are compared as text first; parsing both then tells which difference to
            // report. When the dates and the levels both differ, MixedDates is reported.
            if (forecastHead && *forecastHead != head) {
                bool firstDates = false;
                std::vector<double> firstLevels;
                readForecastHeader(*forecastHead, firstDates, firstLevels);
                return failWith(firstDates != dates ? MergeFault::MixedDates : MergeFault::MixedLevels, part);
            }
            forecastHead = head;
        }
        for (std::size_t r = 1; r < lines.size(); ++r) {
            const std::string id = firstCell(lines[r].text);
            const auto it = position.find(id);
            if (it == position.end()) return failWith(MergeFault::Unknown, id);
            if (isSummary) {
                if (summarised[it->second]) return failWith(MergeFault::Duplicate, id);
                summarised[it->second] = true;
                summaryOf[it->second] = lines[r].text + "\n";
                const std::vector<std::string> cells = splitCsvLine(lines[r].text);
                // A row too short to hold a status counts as failed.
                if (cells.size() < 2 || cells[1] != statusName(SeriesStatus::Ok)) ++result.failed;
            } else {
                // One series has many forecast rows, so repeats within a part are normal and are
                // appended in their order. Rows for the same id from part 0 and then part 2 are a
                // Duplicate, as is the same file given twice.
                int& from = forecastPart[it->second];
                if (from >= 0 && from != static_cast<int>(partIndex)) return failWith(MergeFault::Duplicate, id);
                from = static_cast<int>(partIndex);
                forecastOf[it->second] += lines[r].text;
                forecastOf[it->second] += '\n';
            }
        }
    }
    // Only the summary row is required. An id without forecast rows passes, since a refused series
    // may have none.
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (!summarised[i]) return failWith(MergeFault::Missing, ids[i]);
    // When only summary parts were given, the forecasts table is just a header, with positions and
    // the default levels.
    result.forecasts = (forecastHead ? *forecastHead : forecastHeader(false)) + "\n";
    result.summary = summaryHead + "\n";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        result.forecasts += forecastOf[i];
        result.summary += summaryOf[i];
    }
    return result;
}

} // namespace veltrana::batch

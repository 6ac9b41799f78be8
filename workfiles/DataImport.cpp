/*
 * Brings a data file into the analysis and serves its values to later steps. An import reads the
 * file as a table first, then decides whether the plain reader gives the same values; if not, the
 * settings used are written to "import.tmp". Later reads look at that file: when it names the
 * requested path the table reader is used with the stored settings, otherwise the plain one. The
 * last table read is kept in memory behind a mutex. A separate list remembers which column was
 * chosen for which file.
 */
#include "workfiles/DataImport.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/WorkingFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <cerrno>
#include <charconv>
#include <utility>

namespace veltrana {

namespace {

// 999 numbers with the widest spacing a person types fit well within this.
constexpr std::uintmax_t kLongestPlainFile = std::uintmax_t{1} << 20;

// readImportSettings compares against these same words, so a change here must be made there as
// well.
const char* decimalWord(DecimalMark d) {
    return d == DecimalMark::Comma ? "comma" : d == DecimalMark::Point ? "point" : "auto";
}
const char* orderWord(DateOrder o) {
    return o == DateOrder::DayFirst ? "dmy" : o == DateOrder::MonthFirst ? "mdy" : "unknown";
}

// "import.tmp": the file, then one "key value" line each.
std::string settingsText(const std::string& path, const TableOptions& o, const std::optional<DateAxis>& dates) {
    std::string s = path + "\n";
    // A positive number wins over a name: column 3 is written as "#3", a column named Sales as
    // "=Sales", and neither as "-". The prefix keeps a column whose name is "3" apart from the
    // third column.
    s += "column " + (o.column.number > 0 ? "#" + std::to_string(o.column.number)
                                         : o.column.name.empty() ? std::string("-") : "=" + o.column.name) + "\n";
    s += std::string("decimal ") + decimalWord(o.decimal) + "\n";
    s += std::string("dates ") + orderWord(o.dateOrder) + "\n";
    s += std::string("fill ") + (o.fill == MissingFill::Linear ? "linear" : "refuse") + "\n";
    s += "last " + std::to_string(o.lastValues) + "\n";
    if (dates)
        s += "axis " + std::to_string(static_cast<int>(dates->form)) + " " + std::to_string(dates->first) + " " +
             std::to_string(dates->step) + "\n";
    return s;
}

long long toNumber(const std::string& s) {
    // Text that does not start with a number, or one that overflows, leaves 0; anything after the
    // digits is ignored, so "12x" gives 12.
    long long v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

} // namespace

namespace {

// The last table read on disk, by its settings, size and time: a run reads the data
// file several times, and a long file with the newest values asked for costs a pass each.
struct LastTableRead {
    std::string settings;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    TableRead read;
};

// Guards g_last, which holds a single read; a newer one replaces it.
std::mutex g_lastGuard;
std::optional<LastTableRead> g_last;

// Keeps `read` as the read of path under the current "import.tmp".
void rememberTableRead(const std::string& path, const TableRead& read) {
    std::error_code ec, ec2;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    const auto time = std::filesystem::last_write_time(path, ec2);
    // Without size and time a later change of the file could not be noticed, so nothing is kept.
    if (ec || ec2) return;
    const std::lock_guard<std::mutex> lock(g_lastGuard);
    // The text of "import.tmp" is part of the key, so it must be on disk before this call.
    g_last = LastTableRead{readWholeFile(files::kImport), size, time, read};
}

// The path is not compared itself: it is the first line of the settings text, and the caller has
// already matched it against the requested path.
TableRead cachedTableRead(const std::string& path, const TableOptions& o) {
    std::mutex& guard = g_lastGuard;
    std::optional<LastTableRead>& last = g_last;
    std::error_code ec, ec2;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    const auto time = std::filesystem::last_write_time(path, ec2);
    const std::string settings = readWholeFile(files::kImport);
    // Size and time were taken before the read, so a file changed while it is being read no longer
    // matches the stored stamp next time.
    if (ec || ec2) return readTable(path, o);
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (last && last->settings == settings && last->size == size && last->time == time) return last->read;
    }
    // The file is read without holding the lock, so a long read does not block other callers; two
    // threads may both read it, and the later one's result stays.
    TableRead read = readTable(path, o);
    const std::lock_guard<std::mutex> lock(guard);
    last = LastTableRead{settings, size, time, read};
    return read;
}

} // namespace

// Works in two halves. Up to the plan reset nothing in state or on disk is touched, so a refused
// file leaves the current analysis as it was. After it the state already names the new file, and a
// failed write returns with the old plan gone.
ImportResult importDataFile(AnalysisState& state, const std::string& path, const TableOptions& options) {
    ImportResult result;
    result.file = path;
    if (!fileExists(path)) return result;
    // The name is stored as one line of a text file, which a line break inside it would split. The
    // loop variable is unsigned so that bytes of 0x80 and above, as in UTF-8 names, are not taken
    // for values below 0x20.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) {
            result.status = ImportStatus::BadName;
            return result;
        }
    TableOptions o = options;
    // Overrides any limit the caller put into the options.
    o.maxValues = kMaxSeriesLength;
    TableRead read = readTable(path, o);
    if (read.refusal) {
        if (read.refusal->fault == TableFault::Unreadable) {
            result.status = ImportStatus::Unreadable;
            result.error = read.refusal->error;
        } else {
            result.status = ImportStatus::Refused;
            result.refusal = std::move(read.refusal);
        }
        return result;
    }
    const TableLayout& L = read.layout;
    const TableNotes& n = read.series.notes;
    // A file the plain reader reads to the same values needs no word on how it was read.
    bool plain = L.delimiter == 0 && !L.header && !read.series.dates && n.trimmedLeading == 0 &&
                 n.trimmedTrailing == 0 && n.filled.empty() && n.droppedOldest == 0;
    // The plain reader holds the whole file, as do the steps that read a plain file again:
    // a file far longer than 999 numbers need be goes the table's way, read once.
    std::error_code sizeFault;
    // When the size cannot be found, file_size returns its largest value, so the file takes the
    // table's way as well.
    if (plain && std::filesystem::file_size(path, sizeFault) > kLongestPlainFile) plain = false;
    if (plain) {
        const SeriesRead legacy = readSeries(path, kMaxSeriesLength);
        // The values must be equal one by one and the plain reader must have reached the end of
        // the file; otherwise later plain reads would give a different series.
        plain = legacy.end == SeriesReadEnd::EndOfFile && legacy.values == read.series.values;
    }

    resetPlan(state);
    state.alreadyAnalysed = 0;
    state.currentDataFile = path;
    state.importedFileName = path;
    // Only the values are moved out; the notes and dates in read are still used below.
    result.series.values = std::move(read.series.values);
    result.notes = n;
    result.dates = read.series.dates;
    result.table = !plain;
    state.seriesLength = static_cast<std::int32_t>(result.series.values.size());
    for (const auto& [file, content] :
         {std::pair{files::kFileName, path + "\n"},
          std::pair{files::kFileLength, formatInt(state.seriesLength) + "\n"}}) {
        if (!writeWholeFile(file, content)) {
            result.status = ImportStatus::WriteFailed;
            // errno may be 0 although the write failed, and EIO then stands in so that the fault
            // still carries an error.
            result.fault = {file, errno != 0 ? errno : EIO};
            return result;
        }
    }
    if (plain) {
        // Settings left from an earlier import of the same path would send later reads down the
        // table's way.
        deleteFile(files::kImport);
    } else if (!writeWholeFile(files::kImport, settingsText(path, o, result.dates))) {
        result.status = ImportStatus::WriteFailed;
        result.fault = {files::kImport, errno != 0 ? errno : EIO};
        return result;
    } else {
        // The values were moved into the result above and are copied back, since the remembered
        // read must be complete. This follows the write of "import.tmp", whose text
        // rememberTableRead reads as its key.
        read.series.values = result.series.values;
        rememberTableRead(path, read);
    }
    result.status = ImportStatus::Imported;
    return result;
}

void readSeriesLength(std::int32_t& length) {
    TokenReader(files::kFileLength).readInto(length);
}

std::optional<std::string> readImportedName() {
    const std::vector<std::string> name = readLines(files::kFileName);
    if (name.empty()) return std::nullopt;
    return name.front();
}

bool clearPlan(AnalysisState& state) {
    // An opened analysis is not cleared: nothing changes and the caller gets false.
    if (state.alreadyAnalysed == 1) return false;
    resetPlan(state);
    // resetPlan leaves the file names alone, so the current file is set back to the imported one
    // here.
    state.currentDataFile = state.importedFileName;
    return true;
}

// Reads back what settingsText wrote. Keys that are missing or unknown are passed over, and their
// options keep the defaults of TableOptions.
std::optional<ImportSettings> readImportSettings() {
    const std::vector<std::string> lines = readLines(files::kImport);
    if (lines.empty()) return std::nullopt;
    ImportSettings s;
    s.file = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // Splitting at the first space only keeps names with spaces whole: "column =Net sales"
        // gives the key "column" and the value "=Net sales".
        const std::size_t sp = l.find(' ');
        if (sp == std::string::npos) continue;
        const std::string key = l.substr(0, sp), value = l.substr(sp + 1);
        TableOptions& o = s.options;
        if (key == "column") {
            // The "-" of an unchosen column matches neither prefix and leaves the column at its
            // default.
            if (value.rfind('#', 0) == 0) o.column.number = static_cast<int>(toNumber(value.substr(1)));
            else if (value.rfind('=', 0) == 0) o.column.name = value.substr(1);
        } else if (key == "decimal") {
            o.decimal = value == "comma" ? DecimalMark::Comma : value == "point" ? DecimalMark::Point : DecimalMark::Auto;
        } else if (key == "dates") {
            o.dateOrder = value == "dmy" ? DateOrder::DayFirst : value == "mdy" ? DateOrder::MonthFirst : DateOrder::Unknown;
        } else if (key == "fill") {
            o.fill = value == "linear" ? MissingFill::Linear : MissingFill::Refuse;
        } else if (key == "last") {
            o.lastValues = static_cast<int>(toNumber(value));
        } else if (key == "axis") {
            // An axis counts only with three parts and a form inside the enum's range, which makes
            // the cast below valid. A step below 1 is raised to 1.
            const std::vector<std::string> parts = splitTokens(value);
            if (parts.size() == 3 && toNumber(parts[0]) >= 0 && toNumber(parts[0]) <= static_cast<int>(DateForm::Day))
                s.dates = DateAxis{static_cast<DateForm>(toNumber(parts[0])), toNumber(parts[1]),
                                   std::max<long long>(1, toNumber(parts[2]))};
        }
    }
    return s;
}

int importedDatesPeriod() {
    const std::optional<ImportSettings> imported = readImportSettings();
    if (!imported || !imported->dates) return 0;
    const int period = axisPeriod(*imported->dates);
    // A period of 1 is no season and is reported as 0, the same as having no dates.
    return period > 1 ? period : 0;
}

namespace {
// A plain file's lines up to the one holding its last value: lines past it hold no value
// any reader takes, and are not held, however many there are.
std::vector<std::string> plainFileLines(const std::string& path) {
    constexpr std::size_t kMostPending = 100'000; // lines without a number waiting for one
    std::vector<std::string> lines, pending;
    std::ifstream in(path, std::ios::binary);
    if (!in) return readLines(path); // a fault, reported as before
    std::size_t numbers = 0;
    std::string line;
    // Handles one finished line and returns whether reading should go on. Blank lines wait in
    // pending and are kept only once a line with tokens follows, so line positions are preserved
    // but trailing blanks are dropped. The line that reaches the limit is kept whole.
    const auto take = [&] {
        const std::size_t n = splitTokens(line).size();
        if (n == 0) {
            pending.push_back(line);
            return pending.size() <= kMostPending;
        }
        for (std::string& p : pending) lines.push_back(std::move(p));
        pending.clear();
        lines.push_back(line);
        numbers += n;
        return numbers < static_cast<std::size_t>(kMaxSeriesLength);
    };
    char buf[1 << 16];
    bool open = false, afterCr = false, go = true;
    // The last block is usually short and puts the stream into a failed state, but gcount still
    // tells how many bytes arrived; the loop ends when it is 0.
    while (go && in.read(buf, sizeof buf).gcount() > 0) {
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got && go; ++i) {
            const char c = buf[i];
            // In "1\r\n2" the "\r" ends the line and the "\n" is skipped. afterCr lives outside
            // the loop, so a pair split between two blocks still counts as one break.
            const bool lfOfCrLf = c == '\n' && afterCr;
            afterCr = c == '\r';
            if (lfOfCrLf) continue;
            if (c == '\r' || c == '\n') {
                go = take();
                line.clear();
                open = false;
                continue;
            }
            open = true;
            line.push_back(c);
        }
    }
    // Takes a last line without a line break; after a final break open is false and no extra empty
    // line is added.
    if (go && open) take();
    return lines;
}
} // namespace

SeriesRead readDataFile(const std::string& path, int maxCount) {
    const std::optional<ImportSettings> s = readImportSettings();
    if (!s || s->file != path) return readSeries(path, maxCount);
    SeriesRead r;
    TableOptions o = s->options;
    // The whole series is read whatever maxCount is, so one remembered read serves callers with
    // different limits; the cut comes afterwards.
    o.maxValues = kMaxSeriesLength;
    TableRead t = cachedTableRead(path, o);
    if (t.refusal) {
        // A refused table is reported in the plain reader's terms: no values, and the token it
        // stopped at.
        r.end = SeriesReadEnd::BadToken;
        r.stopToken = t.refusal->token;
        return r;
    }
    r.values = std::move(t.series.values);
    // With 120 values and a maxCount of 100 the first 100 stay and LimitReached is set; with
    // exactly 100 values it is not. A negative maxCount keeps none.
    if (static_cast<int>(r.values.size()) > maxCount) {
        r.values.resize(static_cast<std::size_t>(std::max(0, maxCount)));
        r.end = SeriesReadEnd::LimitReached;
    }
    return r;
}

std::vector<std::string> dataFileLines(const std::string& path) {
    const std::optional<ImportSettings> s = readImportSettings();
    if (!s || s->file != path) return plainFileLines(path);
    std::vector<std::string> lines;
    for (float v : readDataFile(path, kMaxSeriesLength).values) {
        char buf[32];
        // to_chars without a precision writes the shortest text that reads back as the same float.
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        lines.emplace_back(buf, r.ptr);
    }
    return lines;
}

std::optional<DateAxis> dataFileDates(const std::string& path) {
    const std::optional<ImportSettings> s = readImportSettings();
    if (!s || s->file != path) return std::nullopt;
    return s->dates;
}

namespace {
constexpr std::size_t kRememberedFiles = 100;
// Lets a relative and an absolute path to one file match. Only the text is normalised, so links
// are not followed, and if no absolute path can be formed the path is used as given.
std::string fullName(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}
} // namespace

// One "column<TAB>full name" line a file, the latest first.
std::optional<int> rememberedColumn(const std::string& path) {
    const std::string name = fullName(path);
    for (const std::string& line : readLines(files::kColumnChoices)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || line.compare(tab + 1, std::string::npos, name) != 0) continue;
        int column = -1;
        const auto [end, ec] = std::from_chars(line.data(), line.data() + tab, column);
        // The digits must reach exactly to the tab; a damaged line is passed over and the search
        // goes on.
        if (ec == std::errc() && end == line.data() + tab && column >= 0) return column;
    }
    return std::nullopt;
}

bool rememberColumn(const std::string& path, int column) {
    // Rebuilds the list with this file on top and its former line left out, the others keeping
    // their order.
    const std::string name = fullName(path);
    std::string text = std::to_string(column) + "\t" + name + "\n";
    std::size_t kept = 1;
    for (const std::string& line : readLines(files::kColumnChoices)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || line.compare(tab + 1, std::string::npos, name) == 0) continue;
        // kept starts at 1 for the new line, so at most 99 older ones follow and the oldest fall
        // off the end.
        if (++kept > kRememberedFiles) break;
        text += line + "\n";
    }
    return writeWholeFile(files::kColumnChoices, text);
}

std::string valueLabel(const std::optional<DateAxis>& dates, long k) {
    // k counts from 0, so without dates the first value is labelled "1".
    return dates ? formatAxisDate(*dates, k) : std::to_string(k + 1);
}

} // namespace veltrana

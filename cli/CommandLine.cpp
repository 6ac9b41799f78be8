/*
 * Turns the words of a call into a Call, or into a Call that carries the first fault found and the
 * word to blame. parseCommandLine settles the language, then walks the words: each option is
 * looked up in a table by the command read so far, and the row's function parses the value and
 * stores it in the Call or in Pending. An option therefore has to follow its command word unless
 * its row applies to every command. Rules that join several options wait in Pending until the walk
 * is over. The value parsers give an empty optional unless the whole text fits.
 */
#include "cli/CommandLine.h"

#include "i18n/Language.h"
#include "session/ForecastExport.h"
#include "numerics/Ets.h"
#include "workfiles/SeasonalPart.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string_view>

namespace veltrana::cli {
namespace {

// Plain decimal digits only, at most ten: no sign, no blanks, nothing after the number.
std::optional<long long> parseDigits(std::string_view text) {
    // Ten digits reach 9999999999 at most, which fits a long long, so the conversion below cannot
    // overflow. Leading zeros count towards the ten: "007" is 7, but eleven zeros are refused.
    if (text.empty() || text.size() > 10) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int> parseInRange(std::string_view text, int lowest, int highest) {
    const std::optional<long long> value = parseDigits(text);
    // The bounds are compared as long long before the cast. With INT_MAX as the highest,
    // "2147483648" is refused here instead of wrapping to a negative int.
    if (!value || *value < lowest || *value > highest) return std::nullopt;
    return static_cast<int>(*value);
}

// A start point: any number from 1 is a position; one beyond the series list is the
// runner's refusal, not a wrong call.
std::optional<long long> parseStartPoint(std::string_view text) {
    const std::optional<long long> value = parseDigits(text);
    if (!value || *value < 1) return std::nullopt;
    return value;
}

// Empty parts are kept, so the result has at least one part: "" gives one empty part and "1,2,"
// gives three. The number parsers refuse an empty part, which is how stray commas become faults.
// The parts are views into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(by, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// Cuts at the first dash, so "3-5-7" leaves "5-7" as the second number and is refused. The order
// of the ends is left to the caller: "9-3" comes back as {9, 3}, which parsePositionList refuses
// and parseTrendRecords accepts.
std::optional<std::pair<int, int>> parseRange(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto a = parseInRange(text.substr(0, dash), 1, INT_MAX);
    auto b = parseInRange(text.substr(dash + 1), 1, INT_MAX);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

// Walks the words: options with values, plain arguments in order.
class Words {
  public:
    explicit Words(const std::vector<std::string>& words) : m_words(words) {}

    // peek and take do not check the end themselves, so done has to be asked before either.
    bool done() const { return m_at >= m_words.size(); }
    const std::string& peek() const { return m_words[m_at]; }
    std::string take() { return m_words[m_at++]; }

  private:
    // A reference, not a copy: the caller's vector must outlive the walk.
    const std::vector<std::string>& m_words;
    std::size_t m_at = 0;
};

bool isOption(const std::string& word) {
    // A lone "-" is a plain argument, so it can stand for a stream where a file name is expected.
    return word.size() > 1 && word[0] == '-';
}

struct Parser {
    Call call;
    std::vector<std::string> arguments;

    // Keeps the first fault and drops later ones. The walk goes on after a fault, so what follows
    // from the first mistake, such as options unknown after a misspelt command, does not hide it.
    bool fail(UsageFault fault, const std::string& word) {
        if (call.fault == UsageFault::None) {
            call.fault = fault;
            call.faultWord = word;
        }
        return false;
    }
};

} // namespace

std::optional<int> parsePositive(const std::string& text) {
    return parseInRange(text, 1, INT_MAX);
}

// A single position becomes a range of one: "2,5-7" gives {2, 2} and {5, 7}. One bad part, or a
// range that runs backwards such as "7-5", refuses the whole list. Order, duplicates and overlaps
// stay as typed.
std::optional<std::vector<PositionRange>> parsePositionList(const std::string& text) {
    std::vector<PositionRange> list;
    for (std::string_view part : split(text, ',')) {
        if (part.find('-') != std::string_view::npos) {
            auto range = parseRange(part);
            if (!range || range->first > range->second) return std::nullopt;
            list.push_back({range->first, range->second});
        } else {
            auto one = parseInRange(part, 1, INT_MAX);
            if (!one) return std::nullopt;
            list.push_back({*one, *one});
        }
    }
    return list;
}

// Each part is FROM-TO/END, with "double:" in front for a double trend. "double:1-20/24,5-9/12"
// gives a double record with analysis 1 to 20 and separation to 24, then a plain one with 5 to 9
// and 12. The prefix holds for its own part, not for the list.
std::optional<std::vector<TrendRecordArg>> parseTrendRecords(const std::string& text) {
    std::vector<TrendRecordArg> records;
    for (std::string_view part : split(text, ',')) {
        TrendRecordArg record;
        constexpr std::string_view kDouble = "double:";
        if (part.substr(0, kDouble.size()) == kDouble) {
            record.doubleTrend = true;
            part.remove_prefix(kDouble.size());
        }
        const std::size_t slash = part.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        auto range = parseRange(part.substr(0, slash));
        auto end = parseInRange(part.substr(slash + 1), 1, INT_MAX);
        // The dialog takes an analysis interval that ends before it starts, so this does too.
        if (!range || !end) return std::nullopt;
        record.analysisFrom = range->first;
        record.analysisTo = range->second;
        record.separationTo = *end;
        records.push_back(record);
    }
    return records;
}

// The orders come as d,p,q and not in the usual p,d,q: "1,2,0" means d = 1, p = 2, q = 0. A fourth
// number is the count, as is the one after "auto", so "auto,5" is an automatic choice with a count
// of 5.
std::optional<ArimaArg> parseArimaOrders(const std::string& text) {
    const auto parts = split(text, ',');
    ArimaArg arima;
    if (!parts.empty() && parts[0] == "auto") {
        // After "auto" there is room for one number only; "auto,1,2" is refused rather than read
        // as orders.
        if (parts.size() > 2) return std::nullopt;
        arima.automatic = true;
        if (parts.size() == 2) {
            arima.count = parseInRange(parts[1], 1, INT_MAX);
            if (!arima.count) return std::nullopt;
        }
        return arima;
    }
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
    auto d = parseInRange(parts[0], 0, kMaxDifferencing);
    auto p = parseInRange(parts[1], 0, kMaxArimaOrder);
    auto q = parseInRange(parts[2], 0, kMaxArimaOrder);
    if (!d || !p || !q) return std::nullopt;
    arima.d = *d;
    arima.p = *p;
    arima.q = *q;
    if (parts.size() == 4) {
        arima.count = parseInRange(parts[3], 1, INT_MAX);
        if (!arima.count) return std::nullopt;
    }
    return arima;
}

// Takes the period alone, or the period with D,P,Q in that order; two or three parts are refused.
// A period of 0 or 1 passes here and is refused in parseCommandLine, once the command is known.
std::optional<SeasonArg> parseSeasonArg(const std::string& text) {
    const auto parts = split(text, ',');
    if (parts.size() != 1 && parts.size() != 4) return std::nullopt;
    SeasonArg season;
    auto period = parseInRange(parts[0], 0, kMaxSeasonalPeriod);
    if (!period) return std::nullopt;
    season.period = *period;
    if (parts.size() == 4) {
        auto D = parseInRange(parts[1], 0, kMaxSeasonalDifferencing);
        auto P = parseInRange(parts[2], 0, kMaxSeasonalPartOrder);
        auto Q = parseInRange(parts[3], 0, kMaxSeasonalPartOrder);
        if (!D || !P || !Q) return std::nullopt;
        // Tells orders typed as zeros, as in "12,0,0,0", from a period given alone.
        season.ordersGiven = true;
        season.D = *D;
        season.P = *P;
        season.Q = *Q;
    }
    return season;
}

// Reads FROM,STEPS with an optional third number: "25,12,40" starts at 25, goes 12 steps and sets
// last to 40. Without the third part, last keeps its default.
std::optional<ForecastArg> parseForecastArg(const std::string& text) {
    const auto parts = split(text, ',');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    const bool fromEnd = parts[0] == "end";
    // For "end" a 0 stands in so that the shared check below passes. parseStartPoint never returns
    // 0, and fromEnd is the field that tells the two cases apart.
    auto from = fromEnd ? std::optional<long long>(0) : parseStartPoint(parts[0]);
    auto steps = parseInRange(parts[1], 1, kMaxForecastSteps);
    if (!from || !steps) return std::nullopt;
    ForecastArg forecast;
    forecast.from = *from;
    forecast.steps = *steps;
    forecast.fromEnd = fromEnd;
    if (parts.size() == 3) {
        auto last = parseInRange(parts[2], 1, kMaxLastNumbers);
        if (!last) return std::nullopt;
        forecast.last = *last;
    }
    return forecast;
}

// Reads K/N with K counted from 1: "2/8" is the second of eight, while "0/8" and "9/8" are
// refused.
std::optional<std::pair<int, int>> parseShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const auto k = parseInRange(std::string_view(text).substr(0, slash), 1, INT_MAX);
    const auto n = parseInRange(std::string_view(text).substr(slash + 1), 1, INT_MAX);
    if (!k || !n || *k > *n) return std::nullopt;
    return std::pair{*k, *n};
}

// The separator is a lower-case "x", and both sides must lie within the same two limits. Since
// parseDigits takes digits only, blanks around the "x" are refused.
std::optional<std::pair<int, int>> parseChartSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto w = parseInRange(std::string_view(text).substr(0, x), kMinChartSide, kMaxChartSide);
    auto h = parseInRange(std::string_view(text).substr(x + 1), kMinChartSide, kMaxChartSide);
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

bool isChartPictureName(const std::string& path) {
    if (path == "-") return true; // standard output, PNG
    // The shortest name accepted has one character before the extension, as in "a.png". This check
    // also keeps both size() - 4 and size() - 5 below from running under zero.
    if (path.size() < 5) return false;
    std::string ext = path.substr(path.size() - 4);
    // Folds ASCII letters by hand, so "A.PNG" passes and the result does not depend on the locale.
    // Only the copy of the extension changes, not the path.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Refuses a path whose last part is nothing but the extension, such as "charts/.png".
    const char before = path[path.size() - 5];
    return (ext == ".png" || ext == ".svg") && before != '/';
}

std::optional<SeriesTransform> parseTransformArgument(const std::string& v) {
    SeriesTransform t;
    if (v == "log") {
        t.kind = TransformKind::Log;
        return t;
    }
    // "boxcox" alone chooses lambda as "auto" does.
    if (v == "auto" || v == "boxcox") {
        t.kind = TransformKind::Auto;
        return t;
    }
    const std::string prefix = "boxcox,";
    // rfind with position 0 tests only the start of the text, so this asks whether the value
    // begins with the prefix.
    if (v.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string number = v.substr(prefix.size());
    // from_chars reads a decimal point whatever the locale, and takes no leading blank or plus
    // sign. "boxcox,0.5" leaves 0.5 in lambda.
    const auto r = std::from_chars(number.data(), number.data() + number.size(), t.lambda);
    // The range test is written as a negation on purpose: from_chars accepts "nan", and every
    // comparison with NaN is false, so !(...) refuses it. Checking ptr against the end refuses
    // trailing text such as "0.5x".
    if (number.empty() || r.ec != std::errc() || r.ptr != number.data() + number.size() ||
        !(t.lambda >= kBoxCoxLowest && t.lambda <= kBoxCoxHighest))
        return std::nullopt;
    t.kind = TransformKind::BoxCox;
    return t;
}

namespace {

// What the options leave for the checks after the last word.
struct Pending {
    bool help = false;
    bool commandSeen = false;
    std::set<std::string> seen;          // the once-only options given, by their row's first name
    std::pair<int, int> chartSize{0, 0}; // none given
    // The flag, the file and the levels wait here because they belong to a ForecastArg that may
    // not exist yet. --forecast replaces the whole argument, so anything written into it earlier
    // would be lost.
    bool intervals = false;
    std::optional<std::string> exportFile;
    std::vector<double> levels;
};

// The commands an option applies to.
enum : unsigned {
    // One bit for each command, so a row can name several commands with "|". The values of Command
    // must stay below the number of bits in an unsigned.
    kHelpCommand = 1u << static_cast<int>(Command::Help),
    kRunCommand = 1u << static_cast<int>(Command::Run),
    kForecastCommand = 1u << static_cast<int>(Command::Forecast),
    kSmoothCommand = 1u << static_cast<int>(Command::Smooth),
    kBatchCommand = 1u << static_cast<int>(Command::Batch),
    kMergeCommand = 1u << static_cast<int>(Command::BatchMerge),
    kModelCommands = kRunCommand | kBatchCommand, // the options of the analysis itself
    // All bits set, so these rows also match the commands with no constant of their own, and match
    // before a command word has been read.
    kAnyCommand = ~0u,
};

enum class Arity {
    Flag, // takes no value; "--flag=..." is a bad value
    Value // the next word or the text after "="
};

// The option being applied: the parser, the call so far, what is kept for the end, and
// the option's own name as written.
struct OptionUse {
    // These are references into parseCommandLine's locals, so an OptionUse must not be kept after
    // apply returns.
    Parser& p;
    Call& call;
    Pending& pending;
    const std::string& option;
    // Blames the option as typed, without its value, so a bad --arima-variant is reported under
    // that name and not under the row's first one.
    void bad() { p.fail(UsageFault::BadValue, option); }
};

// One row per option. `once`: a repetition is `repeated` (the word is the repeated
// option); rows without it may be given any number of times. `apply` gets the value
// ("" for a flag).
struct OptionRow {
    // The first name is the key in Pending::seen, so all spellings in one row count as the same
    // option when repetition is checked.
    std::vector<std::string_view> names;
    unsigned commands;
    Arity arity;
    bool once;
    // A plain function pointer, so the lambdas in the table cannot capture; whatever they need has
    // to come through OptionUse.
    void (*apply)(OptionUse& use, const std::string& value);
    UsageFault repeated = UsageFault::RepeatedOption;
};

const std::vector<OptionRow>& optionTable() {
    // Built on the first call and kept until the program ends, so the row pointers that findOption
    // hands out stay valid.
    static const std::vector<OptionRow> rows{
        {{"--help", "-h"}, kAnyCommand, Arity::Flag, false, [](OptionUse& u, const std::string&) {
             u.pending.help = true;
         }},
        {{"--wait"}, kAnyCommand, Arity::Flag, false, [](OptionUse& u, const std::string&) { u.call.wait = true; }},
        // The language itself was taken before the walk, so every fault is told in it.
        {{"--lang"}, kAnyCommand, Arity::Value, false, [](OptionUse& u, const std::string& v) {
             // The fault word is the value here, not the option. A language that the first pass
             // did not know was passed over there and becomes a fault only now.
             if (v != "en" && v != "ru") u.p.fail(UsageFault::BadLanguage, v);
         }},
        {{"--exclude"}, kRunCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (auto list = parsePositionList(v))
                 u.call.run.exclude = *list;
             else
                 u.bad();
         }},
        {{"--exclude-zero"}, kModelCommands, Arity::Flag, false,
         [](OptionUse& u, const std::string&) { u.call.run.excludeZero = true; }},
        {{"--precise"}, kModelCommands, Arity::Flag, false,
         [](OptionUse& u, const std::string&) { u.call.run.precise = true; }},
        {{"--all-values"}, kModelCommands, Arity::Flag, false,
         [](OptionUse& u, const std::string&) { u.call.run.allValues = true; }},
        {{"--constant"}, kModelCommands, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (const std::optional<ConstantChoice> c = constantChoiceNamed(v))
                 u.call.run.constant = *c;
             else
                 u.bad();
         }},
        {{"--transform"}, kModelCommands, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (const std::optional<SeriesTransform> t = parseTransformArgument(v))
                 u.call.run.transform = *t;
             else
                 u.bad();
         }},
        {{"--bias-adjust"}, kModelCommands | kForecastCommand, Arity::Flag, false,
         [](OptionUse& u, const std::string&) { u.call.run.biasAdjust = true; }},
        // The forecast command takes it from run too.
        {{"--report"}, kRunCommand | kForecastCommand, Arity::Flag, false,
         [](OptionUse& u, const std::string&) { u.call.run.report = true; }},
        {{"--trend"}, kModelCommands, Arity::Value, false, [](OptionUse& u, const std::string& v) {
             // Repeating the option adds another list: two --trend options give two entries in
             // trends, while one option with a comma gives one entry with two records.
             if (auto records = parseTrendRecords(v))
                 u.call.run.trends.push_back(*records);
             else
                 u.bad();
         }},
        // One ARIMA step: either spelling, once.
        {{"--arima", "--arima-variant"}, kModelCommands, Arity::Value, true,
         [](OptionUse& u, const std::string& v) {
             // Both spellings fill the same field. The row is taken once under either name, so
             // arima is still empty here, and finding it empty afterwards means that the value was
             // bad.
             if (u.option == "--arima") {
                 u.call.run.arima = parseArimaOrders(v);
             } else if (auto variant = parseInRange(v, 1, 3)) {
                 u.call.run.arima = ArimaArg{};
                 u.call.run.arima->variant = *variant;
             }
             if (!u.call.run.arima) u.bad();
         },
         UsageFault::ArimaTwice},
        // The closing methods on values in memory; at most one closing step (checked at the end).
        {{"--ets"}, kModelCommands, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             // The model is parsed here only to test it. The text itself is stored, and
             // closingMethodRequest parses it again unless it is "auto".
             if (v == "auto" || parseEtsModel(v))
                 u.call.run.ets = v;
             else
                 u.bad();
         }},
        {{"--theta"}, kModelCommands, Arity::Flag, false, [](OptionUse& u, const std::string&) { u.call.run.theta = true; }},
        {{"--method"}, kModelCommands, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             // closingMethodRequest treats any word but "auto" as a combination, so a new word
             // accepted here needs its own case there.
             if (v == "auto" || v == "combination")
                 u.call.run.method = v;
             else
                 u.bad();
         }},
        {{"--max-order"}, kModelCommands, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             // 0 is a valid bound. The field is an optional so that a typed 0 differs from no
             // bound at all.
             u.call.run.maxOrder = parseInRange(v, 0, kMaxSearchOrder);
             if (!u.call.run.maxOrder) u.bad();
         }},
        {{"--search"}, kModelCommands, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (v == "pruned") u.call.run.search = SearchKind::Pruned;
             else if (v == "exhaustive") u.call.run.search = SearchKind::Exhaustive;
             else u.bad();
         }},
        {{"--season"}, kModelCommands, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             // The period of the dates: a batch's of each series, a run's of its file.
             if (v == "auto")
                 u.call.run.season = SeasonArg{kSeasonFromDates};
             else
                 u.call.run.season = parseSeasonArg(v);
             if (!u.call.run.season) u.bad();
         }},
        // How the data file is read (workfiles/TableReader.h).
        {{"--column"}, kRunCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             // Text made of digits alone is a column number, anything else a name: "2" is column 2
             // and "2b" is a column called 2b. A number out of range, such as "0", is a fault and
             // is not tried as a name.
             ColumnChoice& c = u.call.run.table.column;
             if (v.empty()) u.bad();
             else if (v.find_first_not_of("0123456789") != std::string::npos) c.name = v;
             else if (auto n = parseInRange(v, 1, 10000)) c.number = *n;
             else u.bad();
         }},
        {{"--fill"}, kRunCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (v == "linear") u.call.run.table.fill = MissingFill::Linear;
             else u.bad();
         }},
        {{"--last-values"}, kRunCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (auto n = parseInRange(v, 1, kMaxSeriesLength)) u.call.run.table.lastValues = *n;
             else u.bad();
         }},
        {{"--decimal-comma"}, kRunCommand, Arity::Flag, false,
         [](OptionUse& u, const std::string&) { u.call.run.table.decimal = DecimalMark::Comma; }},
        {{"--date-order"}, kRunCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (v == "dmy") u.call.run.table.dateOrder = DateOrder::DayFirst;
             else if (v == "mdy") u.call.run.table.dateOrder = DateOrder::MonthFirst;
             else u.bad();
         }},
        {{"--forecast"}, kModelCommands, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             u.call.run.forecast = parseForecastArg(v);
             if (!u.call.run.forecast) u.bad();
         }},
        {{"--intervals"}, kModelCommands | kForecastCommand, Arity::Flag, false,
         [](OptionUse& u, const std::string&) { u.pending.intervals = true; }},
        {{"--level"}, kModelCommands | kForecastCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             // A refused text and an empty list end the same way, as a bad value, so levels left
             // empty after the walk means that the option was not given.
             u.pending.levels = parseLevels(v).value_or(std::vector<double>{});
             if (u.pending.levels.empty()) u.bad();
         }},
        {{"--export"}, kRunCommand | kForecastCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             // "--export=" arrives here as an empty value, as does an empty word after the option.
             if (v.empty())
                 u.bad();
             else
                 u.pending.exportFile = v;
         }},
        {{"--save"}, kRunCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (v.empty())
                 u.bad();
             else
                 u.call.run.save = v;
         }},
        {{"--from"}, kForecastCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (v == "end")
                 u.call.forecast.fromEnd = true;
             else if (auto from = parseStartPoint(v))
                 u.call.forecast.from = *from;
             else
                 u.bad();
         }},
        {{"--steps"}, kForecastCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (auto n = parseInRange(v, 1, kMaxForecastSteps))
                 u.call.forecast.steps = *n;
             else
                 u.bad();
         }},
        {{"--last"}, kForecastCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (auto n = parseInRange(v, 1, kMaxLastNumbers))
                 u.call.forecast.last = *n;
             else
                 u.bad();
         }},
        {{"--chart"}, kRunCommand | kForecastCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             // Only the name is set. The size waits in Pending, since --chart-size may come before
             // --chart.
             if (isChartPictureName(v))
                 u.call.chart = ChartArg{v};
             else
                 u.bad();
         }},
        {{"--chart-size"}, kRunCommand | kForecastCommand, Arity::Value, true,
         [](OptionUse& u, const std::string& v) {
             if (auto size = parseChartSize(v))
                 u.pending.chartSize = *size;
             else
                 u.bad();
         }},
        {{"--output", "--summary"}, kBatchCommand | kMergeCommand, Arity::Value, false,
         [](OptionUse& u, const std::string& v) {
             const bool output = u.option == "--output";
             // The two options share a row, but each may be given once. The row's own check would
             // store both under "--output" and refuse the pair, so `once` is off and the typed
             // name is recorded here.
             if (!u.pending.seen.insert(u.option).second) {
                 u.p.fail(UsageFault::RepeatedOption, u.option);
             } else if (v.empty() || (!output && v == "-")) {
                 u.bad();
             } else if (output) {
                 u.call.batch.output = v;
             } else {
                 u.call.batch.summary = v;
             }
         }},
        {{"--resume"}, kBatchCommand, Arity::Flag, false,
         [](OptionUse& u, const std::string&) { u.call.batch.resume = true; }},
        {{"--progress"}, kBatchCommand, Arity::Flag, false,
         [](OptionUse& u, const std::string&) { u.call.batch.progress = true; }},
        {{"--wide"}, kBatchCommand | kMergeCommand, Arity::Flag, false,
         [](OptionUse& u, const std::string&) { u.call.batch.wide = true; }},
        {{"--shard"}, kBatchCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (auto shard = parseShard(v)) {
                 // parseShard has already made sure that 1 <= shard <= shards.
                 u.call.batch.shard = shard->first;
                 u.call.batch.shards = shard->second;
             } else {
                 u.bad();
             }
         }},
        {{"--every"}, kSmoothCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (auto n = parseInRange(v, 1, kMaxSmoothingWindow))
                 u.call.smooth.every = *n;
             else
                 u.bad();
         }},
        {{"--step"}, kSmoothCommand, Arity::Value, true, [](OptionUse& u, const std::string& v) {
             if (auto n = parseInRange(v, 1, kMaxSmoothingWindow))
                 u.call.smooth.step = *n;
             else
                 u.bad();
         }},
    };
    return rows;
}

// The row of an option for the command so far (Help until a command word is read).
const OptionRow* findOption(const std::string& option, Command command) {
    const unsigned bit = 1u << static_cast<int>(command);
    for (const OptionRow& row : optionTable()) {
        // A row for other commands is skipped as if it did not exist, so --steps under "run", or
        // typed before "forecast", is reported as an unknown option.
        if (!(row.commands & bit)) continue;
        for (std::string_view name : row.names)
            if (name == option) return &row;
    }
    return nullptr;
}

struct CommandWord {
    // Must view a string literal: parseCommandLine passes word.data() on as a C string, which
    // needs the terminating zero.
    std::string_view word;
    Command command;
    std::size_t arguments; // the plain arguments it takes
};
constexpr CommandWord kCommandWords[]{
    {"run", Command::Run, 1},       {"forecast", Command::Forecast, 1}, {"list", Command::List, 0},
    {"delete", Command::Delete, 1}, {"smooth", Command::Smooth, 2},
    {"batch", Command::Batch, 1},   {"batch-merge", Command::BatchMerge, 2}, // INPUT and at least one part
};

} // namespace

// The words must not include the program's own name, since the first plain word is read as the
// command. A Call always comes back, and its fault has to be checked before anything else in it is
// used: on a fault, the other fields may be only partly filled.
Call parseCommandLine(const std::vector<std::string>& words) {
    Parser p;
    Call& call = p.call;

    // The language first, so that every later fault is told in it.
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string value;
        if (words[i] == "--lang" && i + 1 < words.size())
            value = words[i + 1];
        else if (words[i].rfind("--lang=", 0) == 0)
            value = words[i].substr(7);
        else
            continue;
        // An unknown value leaves the language as it was. With several --lang options, the last
        // known value wins.
        if (value == "ru")
            call.language = Language::Russian;
        else if (value == "en")
            call.language = Language::English;
    }

    Words in(words);
    Pending pending;
    while (!in.done()) {
        std::string word = in.take();
        // Everything after "--" is a plain argument, even with a leading dash, and is never read
        // as the command. "-- run" therefore ends in NoCommand.
        if (word == "--") {
            while (!in.done())
                p.arguments.push_back(in.take());
            break;
        }
        if (!isOption(word)) {
            if (!pending.commandSeen) {
                // Set before the lookup, so after an unknown command the next plain word is taken
                // as an argument and not tried as a command.
                pending.commandSeen = true;
                const auto known = std::find_if(std::begin(kCommandWords), std::end(kCommandWords),
                                                [&](const CommandWord& c) { return c.word == word; });
                if (known != std::end(kCommandWords))
                    call.command = known->command;
                else
                    p.fail(UsageFault::UnknownCommand, word);
            } else {
                p.arguments.push_back(word);
            }
            continue;
        }

        std::string option = word;
        std::optional<std::string> inlineValue;
        // Only words with two dashes are split, at the first "=": "--save=a=b" is --save with the
        // value "a=b". An optional holds the value, so "--save=" (empty) differs from "--save",
        // which takes the next word.
        if (const std::size_t eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
            option = word.substr(0, eq);
            inlineValue = word.substr(eq + 1);
        }
        const OptionRow* row = findOption(option, call.command);
        if (!row) {
            // The option's value, if it has one, is not skipped and is read next as a plain word.
            // Any fault that causes is dropped, as this one came first.
            p.fail(UsageFault::UnknownOption, option);
            continue;
        }
        OptionUse use{p, call, pending, option};
        if (row->arity == Arity::Flag) {
            if (inlineValue)
                p.fail(UsageFault::BadValue, option);
            else
                row->apply(use, {});
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (in.done()) {
            p.fail(UsageFault::MissingValue, option);
            continue;
        } else {
            // The next word is the value whatever it looks like, so a file name may start with a
            // dash.
            value = in.take();
        }
        // The value has been taken by now, so a repeated option does not leave it behind as a
        // stray argument. insert returns false in `second` when the key was already there.
        if (row->once && !pending.seen.insert(std::string(row->names.front())).second) {
            p.fail(row->repeated, option);
            continue;
        }
        row->apply(use, value);
    }
    // Whether these were given is read from the names seen, not from the fields they set, which
    // cannot tell a default from a typed value.
    const bool seenFrom = pending.seen.count("--from") > 0, seenSteps = pending.seen.count("--steps") > 0,
               seenEvery = pending.seen.count("--every") > 0;
    const bool help = pending.help, commandSeen = pending.commandSeen;
    const std::pair<int, int> chartSize = pending.chartSize;
    const bool intervals = pending.intervals;
    const std::optional<std::string> exportFile = pending.exportFile;
    const std::vector<double> levels = pending.levels;

    if (help) {
        // Help wins over everything but a bad language, which it cannot print in.
        const bool badLanguage = call.fault == UsageFault::BadLanguage;
        // Replaces a command already read and returns before the checks below, so "run --help"
        // works without a data file.
        call.command = Command::Help;
        if (!badLanguage) {
            call.fault = UsageFault::None;
            call.faultWord.clear();
        }
        return call;
    }
    // Faults from the walk end here, so the checks below deal only with options that were each
    // valid on their own.
    if (call.fault != UsageFault::None) return call;
    if (call.command == Command::Run || call.command == Command::Batch) {
        // At most one closing step may be chosen. When two are, the fault names one other than
        // --arima: "--arima auto --ets auto" blames --ets.
        const int closing = (call.run.arima ? 1 : 0) + (call.run.ets ? 1 : 0) + (call.run.theta ? 1 : 0) +
                            (call.run.method ? 1 : 0);
        if (closing > 1) {
            p.fail(UsageFault::ClosingTwice, call.run.method ? "--method" : call.run.theta ? "--theta" : "--ets");
            return call;
        }
    }
    if (chartSize.first > 0) {
        if (!call.chart) {
            p.fail(UsageFault::MissingOption, "--chart");
            return call;
        }
        call.chart->width = chartSize.first;
        call.chart->height = chartSize.second;
    }
    // Reached when the words were empty or held only options that need no command, such as --wait.
    if (!commandSeen) {
        p.fail(UsageFault::NoCommand, {});
        return call;
    }

    // The plain arguments each command takes.
    const char* commandWord = "";
    std::size_t wanted = 0;
    // An unknown command has already returned with its fault, so one row matches here.
    for (const CommandWord& c : kCommandWords)
        if (c.command == call.command) commandWord = c.word.data(), wanted = c.arguments;
    // The switch at the end indexes p.arguments without checking; this count is what makes that
    // valid. A command that reads one more argument needs its number raised in kCommandWords.
    if (p.arguments.size() < wanted) {
        p.fail(UsageFault::MissingArgument, commandWord);
        return call;
    }
    // The first word too many is the one named. batch-merge is left out because its count is a
    // minimum: every further word is one more part.
    if (p.arguments.size() > wanted && call.command != Command::BatchMerge) {
        p.fail(UsageFault::ExtraArgument, p.arguments[wanted]);
        return call;
    }
    // --intervals and --export shape the forecast's output, so they want one.
    const bool model = call.command == Command::Run || call.command == Command::Batch;
    // The forecast command is not held to this, since it makes a forecast without --forecast.
    if (model && !call.run.forecast && (intervals || exportFile)) {
        p.fail(UsageFault::MissingOption, "--forecast");
        return call;
    }
    // A period below 2 is no season, and an order bound only bounds the automatic search:
    // either would be ignored without a word.
    if (model && call.run.season && call.run.season->period >= 0 && call.run.season->period < 2) {
        p.fail(UsageFault::BadValue, "--season");
        return call;
    }
    // Every closing method except fixed ARIMA orders may have a bound: "--max-order 3 --arima
    // 1,1,1" is refused, while "--max-order 3 --ets auto" passes.
    if (model && call.run.maxOrder && !(call.run.arima && call.run.arima->automatic) &&
            !call.run.ets && !call.run.theta && !call.run.method) {
        p.fail(UsageFault::MissingOption, "--arima auto");
        return call;
    }
    // The kind of search only means something to the automatic ARIMA's own search.
    if (model && call.run.search && !(call.run.arima && call.run.arima->automatic)) {
        p.fail(UsageFault::MissingOption, "--arima auto");
        return call;
    }
    // Picks the forecast that the waiting options belong to: the one from --forecast for run and
    // batch, otherwise the forecast command's own. It has to come after the walk, when --forecast
    // can no longer replace the object.
    ForecastArg& shaped = model && call.run.forecast ? *call.run.forecast : call.forecast;
    shaped.intervals = intervals;
    shaped.exportFile = exportFile;
    shaped.levels = levels;
    switch (call.command) {
    case Command::Run: call.run.data = p.arguments[0]; break;
    case Command::Forecast:
        call.name = p.arguments[0];
        // Both checks run without returning. When both options are missing, the fault names
        // --from, because fail keeps the first.
        if (!seenFrom) p.fail(UsageFault::MissingOption, "--from");
        if (!seenSteps) p.fail(UsageFault::MissingOption, "--steps");
        break;
    case Command::Delete: call.name = p.arguments[0]; break;
    case Command::Smooth:
        call.smooth.source = p.arguments[0];
        call.smooth.output = p.arguments[1];
        // --every is required, while --step may be left out and then keeps its default.
        if (!seenEvery) p.fail(UsageFault::MissingOption, "--every");
        break;
    case Command::Batch:
        // The checks that follow record a fault without returning, so with several of them the
        // first in this order is the one reported.
        call.batch.input = p.arguments[0];
        // Every series is forecast from its own end.
        if (call.run.forecast && !call.run.forecast->fromEnd) p.fail(UsageFault::BadValue, "--forecast");
        // The period alone wants the orders chosen with it.
        if (call.run.season && call.run.season->period == kSeasonFromDates && !(call.run.arima && call.run.arima->automatic) &&
            !call.run.ets && !call.run.theta && !call.run.method)
            p.fail(UsageFault::MissingOption, "--arima auto");
        // A stream cannot be taken up again where it stopped.
        if (call.batch.resume && call.batch.output == "-") p.fail(UsageFault::MissingOption, "--output");
        break;
    case Command::BatchMerge:
        call.batch.input = p.arguments[0];
        // The first argument is the input and all the rest are parts, in the order typed. The
        // minimum of two arguments ensures at least one part.
        call.batch.parts.assign(p.arguments.begin() + 1, p.arguments.end());
        break;
    case Command::List:
    case Command::Help: break;
    }
    return call;
}

} // namespace veltrana::cli

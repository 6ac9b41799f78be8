#include "cli/CommandLine.h"

#include "i18n/Language.h"
#include "model/SeasonalPart.h"
#include "numerics/Ets.h"

#include <charconv>
#include <climits>

namespace veltrana::cli {
namespace {

// Plain decimal digits only, at most ten: no sign, no blanks, nothing after the number.
std::optional<long long> parseDigits(std::string_view text) {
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

    bool done() const { return m_at >= m_words.size(); }
    const std::string& peek() const { return m_words[m_at]; }
    std::string take() { return m_words[m_at++]; }

  private:
    const std::vector<std::string>& m_words;
    std::size_t m_at = 0;
};

bool isOption(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

struct Parser {
    Call call;
    std::vector<std::string> arguments;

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

std::optional<ArimaArg> parseArimaOrders(const std::string& text) {
    const auto parts = split(text, ',');
    ArimaArg arima;
    if (!parts.empty() && parts[0] == "auto") {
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
    auto p = parseInRange(parts[1], 0, kMaxOrder);
    auto q = parseInRange(parts[2], 0, kMaxOrder);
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
        season.ordersGiven = true;
        season.D = *D;
        season.P = *P;
        season.Q = *Q;
    }
    return season;
}

std::optional<ForecastArg> parseForecastArg(const std::string& text) {
    const auto parts = split(text, ',');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    const bool fromEnd = parts[0] == "end";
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

std::optional<std::pair<int, int>> parseChartSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto w = parseInRange(std::string_view(text).substr(0, x), kMinChartSide, kMaxChartSide);
    auto h = parseInRange(std::string_view(text).substr(x + 1), kMinChartSide, kMaxChartSide);
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

bool isChartPictureName(const std::string& path) {
    if (path.size() < 5) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const char before = path[path.size() - 5];
    return (ext == ".png" || ext == ".svg") && before != '/';
}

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
        if (value == "ru")
            call.language = Language::Russian;
        else if (value == "en")
            call.language = Language::English;
    }

    Words in(words);
    bool help = false;
    bool commandSeen = false;
    // Options seen once only.
    bool seenExclude = false, seenArima = false, seenForecast = false, seenSave = false, seenFrom = false,
         seenSteps = false, seenLast = false, seenEvery = false, seenStep = false, seenMaxOrder = false,
         seenChart = false, seenChartSize = false, seenExport = false, seenSeason = false, seenEts = false, seenMethod = false;
    std::pair<int, int> chartSize{0, 0}; // none given
    bool intervals = false;
    std::optional<std::string> exportFile;

    auto once = [&](bool& seen, const std::string& option) {
        if (seen) return p.fail(UsageFault::RepeatedOption, option);
        seen = true;
        return true;
    };

    while (!in.done()) {
        std::string word = in.take();
        if (word == "--") {
            while (!in.done())
                p.arguments.push_back(in.take());
            break;
        }
        if (!isOption(word)) {
            if (!commandSeen) {
                commandSeen = true;
                if (word == "run")
                    call.command = Command::Run;
                else if (word == "forecast")
                    call.command = Command::Forecast;
                else if (word == "list")
                    call.command = Command::List;
                else if (word == "delete")
                    call.command = Command::Delete;
                else if (word == "smooth")
                    call.command = Command::Smooth;
                else
                    p.fail(UsageFault::UnknownCommand, word);
            } else {
                p.arguments.push_back(word);
            }
            continue;
        }

        std::string option = word;
        std::optional<std::string> inlineValue;
        if (const std::size_t eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
            option = word.substr(0, eq);
            inlineValue = word.substr(eq + 1);
        }
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (in.done()) {
                p.fail(UsageFault::MissingValue, option);
                return std::nullopt;
            }
            return in.take();
        };
        auto flag = [&]() {
            if (inlineValue) return p.fail(UsageFault::BadValue, option);
            return true;
        };

        if (option == "--help" || option == "-h") {
            if (flag()) help = true;
        } else if (option == "--wait") {
            if (flag()) call.wait = true;
        } else if (option == "--lang") {
            auto v = value();
            if (v && *v != "en" && *v != "ru") p.fail(UsageFault::BadLanguage, *v);
        } else if (call.command == Command::Run && option == "--exclude") {
            auto v = value();
            if (!v || !once(seenExclude, option)) continue;
            auto list = parsePositionList(*v);
            if (!list)
                p.fail(UsageFault::BadValue, option);
            else
                call.run.exclude = *list;
        } else if (call.command == Command::Run && option == "--exclude-zero") {
            if (flag()) call.run.excludeZero = true;
        } else if (call.command == Command::Run && option == "--precise") {
            if (flag()) call.run.precise = true;
        } else if (call.command == Command::Run && option == "--all-values") {
            if (flag()) call.run.allValues = true;
        } else if ((call.command == Command::Run || call.command == Command::Forecast) &&
                   option == "--report") {
            if (flag()) call.run.report = true; // the forecast command takes it from run too
        } else if (call.command == Command::Run && option == "--trend") {
            auto v = value();
            if (!v) continue;
            auto records = parseTrendRecords(*v);
            if (!records)
                p.fail(UsageFault::BadValue, option);
            else
                call.run.trends.push_back(*records);
        } else if (call.command == Command::Run && (option == "--arima" || option == "--arima-variant")) {
            auto v = value();
            if (!v) continue;
            if (seenArima) {
                p.fail(UsageFault::ArimaTwice, option);
                continue;
            }
            seenArima = true;
            if (option == "--arima") {
                call.run.arima = parseArimaOrders(*v);
            } else if (auto variant = parseInRange(*v, 1, 3)) {
                call.run.arima = ArimaArg{};
                call.run.arima->variant = *variant;
            }
            if (!call.run.arima) p.fail(UsageFault::BadValue, option);
        } else if (call.command == Command::Run && option == "--ets") {
            auto v = value();
            if (!v || !once(seenEts, option)) continue;
            if (*v == "auto" || parseEtsModel(*v))
                call.run.ets = *v;
            else
                p.fail(UsageFault::BadValue, option);
        } else if (call.command == Command::Run && option == "--theta") {
            if (flag()) call.run.theta = true;
        } else if (call.command == Command::Run && option == "--method") {
            auto v = value();
            if (!v || !once(seenMethod, option)) continue;
            if (*v == "auto" || *v == "combination")
                call.run.method = *v;
            else
                p.fail(UsageFault::BadValue, option);
        } else if (call.command == Command::Run && option == "--max-order") {
            auto v = value();
            if (!v || !once(seenMaxOrder, option)) continue;
            call.run.maxOrder = parseInRange(*v, 0, kMaxAutoOrder);
            if (!call.run.maxOrder) p.fail(UsageFault::BadValue, option);
        } else if (call.command == Command::Run && option == "--season") {
            auto v = value();
            if (!v || !once(seenSeason, option)) continue;
            call.run.season = parseSeasonArg(*v);
            if (!call.run.season) p.fail(UsageFault::BadValue, option);
        } else if (call.command == Command::Run && option == "--forecast") {
            auto v = value();
            if (!v || !once(seenForecast, option)) continue;
            call.run.forecast = parseForecastArg(*v);
            if (!call.run.forecast) p.fail(UsageFault::BadValue, option);
        } else if ((call.command == Command::Run || call.command == Command::Forecast) &&
                   option == "--intervals") {
            if (flag()) intervals = true;
        } else if ((call.command == Command::Run || call.command == Command::Forecast) &&
                   option == "--export") {
            auto v = value();
            if (!v || !once(seenExport, option)) continue;
            if (v->empty())
                p.fail(UsageFault::BadValue, option);
            else
                exportFile = *v;
        } else if (call.command == Command::Run && option == "--save") {
            auto v = value();
            if (!v || !once(seenSave, option)) continue;
            if (v->empty())
                p.fail(UsageFault::BadValue, option);
            else
                call.run.save = *v;
        } else if (call.command == Command::Forecast &&
                   (option == "--from" || option == "--steps" || option == "--last")) {
            auto v = value();
            if (!v) continue;
            bool& seen = option == "--from" ? seenFrom : option == "--steps" ? seenSteps : seenLast;
            if (!once(seen, option)) continue;
            if (option == "--from") {
                if (*v == "end")
                    call.forecast.fromEnd = true;
                else if (auto from = parseStartPoint(*v))
                    call.forecast.from = *from;
                else
                    p.fail(UsageFault::BadValue, option);
                continue;
            }
            auto n = parseInRange(*v, 1, option == "--steps" ? kMaxForecastSteps : kMaxLastNumbers);
            if (!n) {
                p.fail(UsageFault::BadValue, option);
                continue;
            }
            (option == "--steps" ? call.forecast.steps : call.forecast.last) = *n;
        } else if ((call.command == Command::Run || call.command == Command::Forecast) &&
                   (option == "--chart" || option == "--chart-size")) {
            auto v = value();
            if (!v || !once(option == "--chart" ? seenChart : seenChartSize, option)) continue;
            if (option == "--chart") {
                if (!isChartPictureName(*v))
                    p.fail(UsageFault::BadValue, option);
                else
                    call.chart = ChartArg{*v};
            } else {
                if (auto size = parseChartSize(*v))
                    chartSize = *size;
                else
                    p.fail(UsageFault::BadValue, option);
            }
        } else if (call.command == Command::Smooth && (option == "--every" || option == "--step")) {
            auto v = value();
            if (!v || !once(option == "--every" ? seenEvery : seenStep, option)) continue;
            auto n = parseInRange(*v, 1, kMaxWindow);
            if (!n)
                p.fail(UsageFault::BadValue, option);
            else
                (option == "--every" ? call.smooth.every : call.smooth.step) = *n;
        } else {
            p.fail(UsageFault::UnknownOption, option);
        }
    }

    if (help) {
        // Help wins over everything but a bad language, which it cannot print in.
        const bool badLanguage = call.fault == UsageFault::BadLanguage;
        call.command = Command::Help;
        if (!badLanguage) {
            call.fault = UsageFault::None;
            call.faultWord.clear();
        }
        return call;
    }
    if (call.fault != UsageFault::None) return call;
    if (call.command == Command::Run) {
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
    if (!commandSeen) {
        p.fail(UsageFault::NoCommand, {});
        return call;
    }

    // The plain arguments each command takes.
    const char* commandWord = "";
    std::size_t wanted = 0;
    switch (call.command) {
    case Command::Run: commandWord = "run", wanted = 1; break;
    case Command::Forecast: commandWord = "forecast", wanted = 1; break;
    case Command::Delete: commandWord = "delete", wanted = 1; break;
    case Command::Smooth: commandWord = "smooth", wanted = 2; break;
    case Command::List: commandWord = "list", wanted = 0; break;
    case Command::Help: break;
    }
    if (p.arguments.size() < wanted) {
        p.fail(UsageFault::MissingArgument, commandWord);
        return call;
    }
    if (p.arguments.size() > wanted) {
        p.fail(UsageFault::ExtraArgument, p.arguments[wanted]);
        return call;
    }
    // --intervals and --export shape the forecast's output, so they want one.
    if (call.command == Command::Run && !call.run.forecast && (intervals || exportFile)) {
        p.fail(UsageFault::MissingOption, "--forecast");
        return call;
    }
    ForecastArg& shaped =
        call.command == Command::Run && call.run.forecast ? *call.run.forecast : call.forecast;
    shaped.intervals = intervals;
    shaped.exportFile = exportFile;
    switch (call.command) {
    case Command::Run: call.run.data = p.arguments[0]; break;
    case Command::Forecast:
        call.name = p.arguments[0];
        if (!seenFrom) p.fail(UsageFault::MissingOption, "--from");
        if (!seenSteps) p.fail(UsageFault::MissingOption, "--steps");
        break;
    case Command::Delete: call.name = p.arguments[0]; break;
    case Command::Smooth:
        call.smooth.source = p.arguments[0];
        call.smooth.output = p.arguments[1];
        if (!seenEvery) p.fail(UsageFault::MissingOption, "--every");
        break;
    case Command::List:
    case Command::Help: break;
    }
    return call;
}

} // namespace veltrana::cli

/*
 * Turns the words of a batch or batch-merge call into a Call, or into the first usage fault found
 * in them. isBatchCall settles beforehand whether the words belong here, and parseBatchCall relies
 * on that answer: it takes a command word other than "batch" for "batch-merge". The parsing runs
 * in three steps: the language, then options and arguments in one loop, then the checks that need
 * the whole call, such as an option that requires another. A fault leaves as a code and the word
 * to be named with it; its wording is chosen elsewhere.
 */
#include "cli/BatchCommandLine.h"

#include <charconv>

namespace veltrana::cli {
namespace {

std::optional<int> parseCount(std::string_view text) {
    // Nine digits at most fit an int, so the length check rules out overflow before the conversion
    // starts.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not part of the number, so "12x" fails the
    // end test. "-3" is read in full and falls to value < 1, as does "0".
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::pair<int, int>> parseShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const auto k = parseCount(std::string_view(text).substr(0, slash));
    // The split is at the first slash: "1/2/3" leaves "2/3" here, which parseCount refuses at its
    // own slash.
    const auto n = parseCount(std::string_view(text).substr(slash + 1));
    if (!k || !n || *k > *n) return std::nullopt;
    return std::pair{*k, *n};
}

bool isBatchCall(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // The value of --lang must not be taken for the command. "--lang=ru" is one word and is
        // skipped by the next test.
        if (w == "--lang") {
            ++i;
            continue;
        }
        // A lone "-" is a word, not an option, so it ends the search with false.
        if (w.size() > 1 && w[0] == '-') continue;
        return w == "batch" || w == "batch-merge";
    }
    return false;
}

// A Call with a fault comes back partly filled, so fault has to be looked at before the options.
Call parseBatchCall(const std::vector<std::string>& words) {
    Call call;
    bool commandSeen = false, help = false;
    std::vector<std::string> arguments;
    // Keeps the first fault; later ones are often only its consequences.
    auto fail = [&call](UsageFault fault, const std::string& word) {
        if (call.fault == UsageFault::None) {
            call.fault = fault;
            call.faultWord = word;
        }
    };
    // Read in a pass of its own, so a fault in an early word is still reported in a language named
    // after it.
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == "--lang" && i + 1 < words.size() && words[i + 1] == "ru")
            call.language = Language::Russian;
        else if (words[i] == "--lang=ru")
            call.language = Language::Russian;

    std::vector<std::string> seen; // options taken once
    bool arimaSeen = false;
    BatchArgs& b = call.batch;
    RunArgs& run = call.run;
    bool intervals = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--") {
            arguments.insert(arguments.end(), words.begin() + static_cast<long>(i) + 1, words.end());
            break;
        }
        if (word.size() <= 1 || word[0] != '-') {
            if (!commandSeen) {
                commandSeen = true;
                call.command = word == "batch" ? Command::Batch : Command::BatchMerge;
            } else {
                arguments.push_back(word);
            }
            continue;
        }
        std::string option = word;
        std::optional<std::string> inlineValue;
        // Only the first "=" splits: "--output=a=b" gives the value "a=b". Short options are not
        // split.
        if (const std::size_t eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
            option = word.substr(0, eq);
            inlineValue = word.substr(eq + 1);
        }
        // Advances the loop's index past the value, so it is not read again as an argument. The
        // next word is taken even when it starts with "-", which lets "--output -" work.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 >= words.size()) {
                fail(UsageFault::MissingValue, option);
                return std::nullopt;
            }
            return words[++i];
        };
        auto flag = [&](bool& target) {
            if (inlineValue)
                fail(UsageFault::BadValue, option);
            else
                target = true;
        };
        // Compares names without their values, so "--output=a" followed by "--output b" is a
        // repeat.
        auto once = [&]() {
            for (const std::string& s : seen)
                if (s == option) {
                    fail(UsageFault::RepeatedOption, option);
                    return false;
                }
            seen.push_back(option);
            return true;
        };
        // Worked out for each word from the command read so far; after batch-merge the model
        // options fall through to UnknownOption.
        const bool batch = call.command == Command::Batch;
        if (option == "--help" || option == "-h") {
            flag(help);
        } else if (option == "--wait") {
            flag(call.wait);
        } else if (option == "--lang") {
            auto v = value();
            if (v && *v != "en" && *v != "ru") fail(UsageFault::BadLanguage, *v);
        } else if (option == "--output" || option == "--summary") {
            auto v = value();
            if (!v || !once()) continue;
            if (v->empty() || (option == "--summary" && *v == "-"))
                fail(UsageFault::BadValue, option);
            else if (option == "--output")
                b.output = *v;
            else
                b.summary = *v;
        } else if (batch && (option == "--resume" || option == "--progress")) {
            flag(option == "--resume" ? b.resume : b.progress);
        } else if (batch && option == "--shard") {
            auto v = value();
            if (!v || !once()) continue;
            if (auto s = parseShard(*v)) {
                b.shard = s->first;
                b.shards = s->second;
            } else {
                fail(UsageFault::BadValue, option);
            }
        } else if (batch && (option == "--precise" || option == "--all-values" || option == "--intervals")) {
            // intervals is kept aside because --forecast, whose record it belongs in, may come
            // later in the call.
            flag(option == "--precise" ? run.precise : option == "--all-values" ? run.allValues : intervals);
        } else if (batch && option == "--trend") {
            auto v = value();
            if (!v) continue;
            if (auto records = parseTrendRecords(*v))
                run.trends.push_back(*records);
            else
                fail(UsageFault::BadValue, option);
        } else if (batch && (option == "--arima" || option == "--arima-variant")) {
            auto v = value();
            if (!v) continue;
            // Both spellings share one flag, since either sets the same run.arima.
            if (arimaSeen) {
                fail(UsageFault::ArimaTwice, option);
                continue;
            }
            arimaSeen = true;
            if (option == "--arima") {
                run.arima = parseArimaOrders(*v);
            } else if (*v == "1" || *v == "2" || *v == "3") {
                run.arima = ArimaArg{};
                run.arima->variant = (*v)[0] - '0';
            }
            // A variant other than 1, 2 or 3 set nothing above, so it is caught here together with
            // orders that did not parse.
            if (!run.arima) fail(UsageFault::BadValue, option);
        } else if (batch && option == "--max-order") {
            auto v = value();
            if (!v || !once()) continue;
            const auto n = parseCount(*v);
            // parseCount starts at 1, so zero has to be accepted separately.
            if (*v == "0")
                run.maxOrder = 0;
            else if (n && *n <= kMaxAutoOrder)
                run.maxOrder = *n;
            else
                fail(UsageFault::BadValue, option);
        } else if (batch && option == "--season") {
            auto v = value();
            if (!v || !once()) continue;
            if (*v == "auto")
                run.season = SeasonArg{kSeasonFromDates};
            else
                run.season = parseSeasonArg(*v);
            if (!run.season) fail(UsageFault::BadValue, option);
        } else if (batch && option == "--forecast") {
            auto v = value();
            if (!v || !once()) continue;
            // Every series is forecast from its own end.
            run.forecast = parseForecastArg(*v);
            if (!run.forecast || !run.forecast->fromEnd) fail(UsageFault::BadValue, option);
        } else {
            fail(UsageFault::UnknownOption, option);
        }
    }
    // Comes before the argument checks, so "batch --help" needs no INPUT. A bad language is the
    // one fault that help does not clear.
    if (help) {
        const bool badLanguage = call.fault == UsageFault::BadLanguage;
        call.command = Command::Help;
        if (!badLanguage) {
            call.fault = UsageFault::None;
            call.faultWord.clear();
        }
        return call;
    }
    if (call.fault != UsageFault::None) return call;
    const char* commandWord = call.command == Command::Batch ? "batch" : "batch-merge";
    if (arguments.empty()) {
        fail(UsageFault::MissingArgument, commandWord);
        return call;
    }
    b.input = arguments[0];
    if (call.command == Command::Batch) {
        if (arguments.size() > 1) fail(UsageFault::ExtraArgument, arguments[1]);
        if (intervals && !run.forecast) fail(UsageFault::MissingOption, "--forecast");
        if (run.forecast) run.forecast->intervals = intervals;
        // The period alone wants the orders chosen with it.
        if (run.season && run.season->period == kSeasonFromDates && !(run.arima && run.arima->automatic))
            fail(UsageFault::MissingOption, "--arima auto");
        // A stream cannot be taken up again where it stopped.
        if (b.resume && b.output == "-") fail(UsageFault::MissingOption, "--output");
    } else {
        if (arguments.size() < 2) fail(UsageFault::MissingArgument, commandWord);
        // At least one argument is certain by now, so the range is valid, and empty when INPUT
        // stands alone.
        b.parts.assign(arguments.begin() + 1, arguments.end());
    }
    return call;
}

} // namespace veltrana::cli

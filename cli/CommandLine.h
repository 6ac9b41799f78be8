#pragma once
// The command line of veltrana-cli, parsed into a call. No text here: a wrong call comes
// back as a fault code with the offending word, and cli/CliTexts turns it into the
// message and the usage. The options are one table (optionTable in CommandLine.cpp): a
// new option is one row there (names, commands, flag or value, once or repeatable, what
// it sets), a field of the call and its lines in the usage page.
//
//   veltrana-cli run DATA [--exclude LIST] [--exclude-zero] [--trend RECORDS]...
//                         [--arima D,P,Q[,COUNT] | --arima auto[,COUNT] | --arima-variant 1|2|3]
//                         [--ets auto|MODEL | --theta | --method auto|combination]
//                         [--max-order N] [--season S[,D,P,Q]] [--precise] [--all-values] [--report]
//                         [--forecast FROM|end,STEPS[,LAST]] [--intervals] [--export FILE]
//                         [--save NAME] [--chart FILE.png|FILE.svg [--chart-size WIDTHxHEIGHT]]
//   veltrana-cli forecast NAME --from FROM|end --steps STEPS [--last LAST] [--report] [--intervals]
//                         [--export FILE] [--chart ...]
//   veltrana-cli list | delete NAME
//   veltrana-cli smooth SOURCE OUTPUT --every K [--step S]
//   veltrana-cli batch INPUT [--output FILE|-] [--summary FILE] [--resume] [--shard K/N]
//                         [--progress] [--trend RECORDS]... [--arima ... | --arima-variant ...]
//                         [--max-order N] [--season S[,D,P,Q] | --season auto] [--precise]
//                         [--all-values] [--forecast end,STEPS[,LAST]] [--intervals]
//   veltrana-cli batch-merge INPUT PART... [--output FILE|-] [--summary FILE]
//   veltrana-cli --help
// "--lang en|ru" and "--wait" may stand anywhere; an option's value may follow as the next word or
// after "=" ("--every=3"). Every limit checked here is one the windows' controls hold
// whatever the data; limits that depend on the series are the runner's.
#include "session/ChartData.h"
#include "i18n/Language.h"
#include "numerics/ArimaLimits.h"
#include "numerics/ArimaSettings.h"
#include "numerics/BoxCox.h"
#include "numerics/ForecastLimits.h"
#include "numerics/SmoothingLimits.h"
#include "workfiles/TableReader.h"
#include "workfiles/FitMode.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrana::cli {

enum class Command { Help, Run, Forecast, List, Delete, Smooth, Batch, BatchMerge };

// One interval record of a trend block: "[double:]A-B/E".
struct TrendRecordArg {
    bool doubleTrend = false;
    int analysisFrom = 0;
    int analysisTo = 0;
    int separationTo = 0;
};

// A 1-based range of positions, first <= last.
struct PositionRange {
    int first = 0;
    int last = 0;
};

struct ArimaArg {
    bool automatic = false; // "auto": the orders chosen by the search
    int variant = 0;        // 1..3 for a preset; 0: the orders below
    int d = 0;
    int p = 0;
    int q = 0;
    std::optional<int> count; // the analysis count; the series length when absent
};

// The seasonal part: the period alone (for the automatic choice) or all four values.
// A batch's "--season auto" is the period of each series' dates (kSeasonFromDates).
constexpr int kSeasonFromDates = -1;
struct SeasonArg {
    int period = 0;
    bool ordersGiven = false;
    int D = 0, P = 0, Q = 0;
};

struct ForecastArg {
    long long from = 0; // 1-based item of the series list; up to ten digits, maybe beyond it
    int steps = 0;
    int last = 1;
    bool fromEnd = false;                  // "end": after the last value, from ignored
    bool intervals = false;                // print the bounds beside each value
    std::optional<std::string> exportFile; // write the CSV table there
    std::vector<double> levels;            // --level: these bounds in place of 80% and 95%
};

struct RunArgs {
    std::string data;
    std::vector<PositionRange> exclude;
    bool excludeZero = false;
    std::vector<std::vector<TrendRecordArg>> trends; // one block per --trend, in order
    std::optional<ArimaArg> arima;
    // The closing methods on values in memory, instead of the ARIMA step: exponential
    // smoothing ("auto" or a model such as "AAdN"), Theta, the choice among ARIMA,
    // smoothing and Theta by hold-out, or their combination.
    std::optional<std::string> ets;
    bool theta = false;
    std::optional<std::string> method; // "auto" or "combination"
    std::optional<ForecastArg> forecast;
    std::optional<std::string> save;
    std::optional<int> maxOrder; // the automatic search's p, q limit
    std::optional<SearchKind> search; // --search pruned|exhaustive
    std::optional<SeasonArg> season;
    bool report = false;    // the fit report (with --arima auto also the candidates)
    bool precise = false;   // the precise ARIMA fit
    bool allValues = false; // first residual at p + 1
    TableOptions table;     // how the data file is read: column, decimal comma, dates, gaps, length
    ConstantChoice constant = ConstantChoice::Auto; // --constant auto|yes|no
    SeriesTransform transform; // --transform log|boxcox[,LAMBDA]|auto
    bool biasAdjust = false;   // --bias-adjust: the transformed forecast's mean, not its median
};

// The chart picture of a run or a forecast.
constexpr int kMinChartSide = 50;
constexpr int kMaxChartSide = 10000;
struct ChartArg {
    std::string path; // ends with .png or .svg, in any case
    int width = kChartPictureWidth;
    int height = kChartPictureHeight;
};

// The batch command: many series of one table, the model options of `run` (call.run).
struct BatchArgs {
    std::string input;                  // "-": standard input
    std::string output = "-";           // the forecast table; "-": standard output
    std::optional<std::string> summary; // the summary table
    bool resume = false;
    bool progress = false; // the progress line also when standard error is no terminal
    bool wide = false;     // one column per series (a file without id and value columns is read so anyway)
    int shard = 1, shards = 1;
    std::vector<std::string> parts; // batch-merge: the shards' tables
};

struct SmoothArgs {
    std::string source;
    std::string output;
    int every = 0;
    int step = 1;
};

enum class UsageFault {
    None,
    NoCommand,       // nothing but options
    UnknownCommand,  // word: the command
    UnknownOption,   // word: the option
    MissingValue,    // word: the option that wants a value
    MissingOption,   // word: the option the call needs but lacks
    BadValue,        // word: the option (or argument) whose value does not parse or is out of range
    MissingArgument, // word: the command that lacks an argument
    ExtraArgument,   // word: the argument nobody asked for
    RepeatedOption,  // word: an option given twice that is taken once
    ArimaTwice,      // --arima and --arima-variant together
    ClosingTwice,    // word: a second of --arima, --ets, --theta, --method
    BadLanguage      // word: the value of --lang
};

struct Call {
    Command command = Command::Help;
    Language language = Language::English;
    bool wait = false; // --wait: wait for another program to leave the folder
    UsageFault fault = UsageFault::None;
    std::string faultWord;

    RunArgs run;
    std::string name;     // forecast, delete
    ForecastArg forecast; // forecast
    SmoothArgs smooth;
    BatchArgs batch; // batch, batch-merge
    std::optional<ChartArg> chart; // run, forecast
};

// Parses the words after the program name.
Call parseCommandLine(const std::vector<std::string>& words);

// The pieces, for the tests and for error messages that name a piece. Each returns
// nothing for a text that does not parse or breaks a fixed limit.
std::optional<int> parsePositive(const std::string& text);
std::optional<std::vector<PositionRange>> parsePositionList(const std::string& text);
std::optional<std::vector<TrendRecordArg>> parseTrendRecords(const std::string& text);
// --transform: "log", "auto" (or "boxcox": lambda by Guerrero's method), "boxcox,LAMBDA"
// with LAMBDA in [-1, 2].
std::optional<SeriesTransform> parseTransformArgument(const std::string& text);
std::optional<ArimaArg> parseArimaOrders(const std::string& text);
std::optional<ForecastArg> parseForecastArg(const std::string& text);
std::optional<SeasonArg> parseSeasonArg(const std::string& text);
// "K/N" with 1 <= K <= N: the shard of a batch.
std::optional<std::pair<int, int>> parseShard(const std::string& text);
// "WIDTHxHEIGHT", each side within kMinChartSide ... kMaxChartSide.
std::optional<std::pair<int, int>> parseChartSize(const std::string& text);
// Whether a picture name ends with ".png" or ".svg" (any case) after some name.
bool isChartPictureName(const std::string& path);

} // namespace veltrana::cli

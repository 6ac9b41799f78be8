#include "cli/CommandLine.h"
#include "i18n/Language.h"

#include <gtest/gtest.h>

namespace veltrana::cli {
namespace {

Call parse(std::initializer_list<const char*> words) {
    return parseCommandLine({words.begin(), words.end()});
}

TEST(CommandLineTest, FullRunCallIsTakenApart) {
    const Call call = parse({"run", "data.txt", "--exclude", "3,7,10-12", "--exclude-zero", "--trend",
                             "1-60/40,double:41-120/120", "--trend=5-9/120", "--arima", "1,7,1,100",
                             "--forecast", "120,31,4", "--save", "abc", "--lang", "ru"});
    ASSERT_EQ(call.fault, UsageFault::None) << call.faultWord;
    EXPECT_EQ(call.command, Command::Run);
    EXPECT_EQ(call.language, Language::Russian);
    EXPECT_EQ(call.run.data, "data.txt");
    ASSERT_EQ(call.run.exclude.size(), 3u);
    EXPECT_EQ(call.run.exclude[2].first, 10);
    EXPECT_EQ(call.run.exclude[2].last, 12);
    EXPECT_TRUE(call.run.excludeZero);
    ASSERT_EQ(call.run.trends.size(), 2u);
    ASSERT_EQ(call.run.trends[0].size(), 2u);
    const TrendRecordArg second = call.run.trends[0][1];
    EXPECT_TRUE(second.doubleTrend);
    EXPECT_EQ(second.analysisFrom, 41);
    EXPECT_EQ(second.analysisTo, 120);
    EXPECT_EQ(second.separationTo, 120);
    EXPECT_FALSE(call.run.trends[0][0].doubleTrend);
    EXPECT_EQ(call.run.trends[1][0].analysisFrom, 5);
    ASSERT_TRUE(call.run.arima);
    EXPECT_EQ(call.run.arima->variant, 0);
    EXPECT_EQ(call.run.arima->p, 7);
    EXPECT_EQ(call.run.arima->count, 100);
    ASSERT_TRUE(call.run.forecast);
    EXPECT_EQ(call.run.forecast->from, 120);
    EXPECT_EQ(call.run.forecast->steps, 31);
    EXPECT_EQ(call.run.forecast->last, 4);
    EXPECT_EQ(call.run.save, "abc");
}

TEST(CommandLineTest, OtherCommandsAndDefaults) {
    Call f = parse({"forecast", "abc", "--from", "10", "--steps=5"});
    ASSERT_EQ(f.fault, UsageFault::None);
    EXPECT_EQ(f.command, Command::Forecast);
    EXPECT_EQ(f.name, "abc");
    EXPECT_EQ(f.forecast.from, 10);
    EXPECT_EQ(f.forecast.steps, 5);
    EXPECT_EQ(f.forecast.last, 1);

    // --wait may stand anywhere and is off unless given.
    EXPECT_FALSE(f.wait);
    EXPECT_TRUE(parse({"--wait", "list"}).wait);
    EXPECT_TRUE(parse({"run", "d", "--save", "x", "--wait"}).wait);

    Call s = parse({"smooth", "in.txt", "out.txt", "--every", "3"});
    ASSERT_EQ(s.fault, UsageFault::None);
    EXPECT_EQ(s.smooth.every, 3);
    EXPECT_EQ(s.smooth.step, 1);

    Call v = parse({"run", "d", "--arima-variant", "3"});
    ASSERT_TRUE(v.run.arima);
    EXPECT_EQ(v.run.arima->variant, 3);
    EXPECT_FALSE(v.run.arima->count);

    Call a = parse({"run", "d", "--arima", "auto,80", "--max-order", "10", "--report"});
    ASSERT_EQ(a.fault, UsageFault::None);
    ASSERT_TRUE(a.run.arima);
    EXPECT_TRUE(a.run.arima->automatic);
    EXPECT_EQ(a.run.arima->count, 80);
    EXPECT_EQ(a.run.maxOrder, 10);
    EXPECT_TRUE(a.run.report);
    EXPECT_FALSE(parse({"run", "d", "--arima=auto"}).run.arima->count);
    EXPECT_FALSE(a.run.search);
    EXPECT_EQ(parse({"batch", "t.csv", "--arima", "auto", "--search", "exhaustive"}).run.search, SearchKind::Exhaustive);

    Call chart = parse({"run", "d", "--chart", "out.SVG", "--chart-size=640x480"});
    ASSERT_EQ(chart.fault, UsageFault::None);
    ASSERT_TRUE(chart.chart);
    EXPECT_EQ(chart.chart->path, "out.SVG");
    EXPECT_EQ(chart.chart->width, 640);
    EXPECT_EQ(chart.chart->height, 480);
    Call chartAlone = parse({"forecast", "abc", "--from", "1", "--steps", "2", "--chart", "a.png"});
    ASSERT_TRUE(chartAlone.chart);
    EXPECT_EQ(chartAlone.chart->width, 1200);
    EXPECT_EQ(chartAlone.chart->height, 700);
    EXPECT_FALSE(parse({"run", "d"}).chart);

    EXPECT_EQ(parse({"list", "--help"}).command, Command::Help);
    EXPECT_EQ(parse({"run", "--bogus", "-h"}).fault, UsageFault::None); // help wins
}

TEST(CommandLineTest, ForecastAfterTheLastValueWithBoundsAndExport) {
    Call r = parse({"run", "d", "--forecast", "end,12,3", "--intervals", "--export=f.csv"});
    ASSERT_EQ(r.fault, UsageFault::None) << r.faultWord;
    ASSERT_TRUE(r.run.forecast);
    EXPECT_TRUE(r.run.forecast->fromEnd);
    EXPECT_EQ(r.run.forecast->steps, 12);
    EXPECT_EQ(r.run.forecast->last, 3);
    EXPECT_TRUE(r.run.forecast->intervals);
    EXPECT_EQ(r.run.forecast->exportFile, "f.csv");
    // Off unless asked for.
    Call plain = parse({"run", "d", "--forecast", "5,2"});
    EXPECT_FALSE(plain.run.forecast->fromEnd || plain.run.forecast->intervals ||
                 plain.run.forecast->exportFile);

    Call f = parse({"forecast", "abc", "--export", "x.csv", "--from", "end", "--steps", "4", "--intervals"});
    ASSERT_EQ(f.fault, UsageFault::None) << f.faultWord;
    EXPECT_TRUE(f.forecast.fromEnd);
    EXPECT_TRUE(f.forecast.intervals);
    EXPECT_EQ(f.forecast.exportFile, "x.csv");
}

struct WrongCall {
    std::vector<std::string> words;
    UsageFault fault;
    std::string word;
};

class WrongCallTest : public ::testing::TestWithParam<WrongCall> {};

TEST_P(WrongCallTest, IsRefusedWithTheFaultAndItsWord) {
    const Call call = parseCommandLine(GetParam().words);
    EXPECT_EQ(call.fault, GetParam().fault);
    EXPECT_EQ(call.faultWord, GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrongCallTest,
    ::testing::Values(
        WrongCall{{}, UsageFault::NoCommand, ""}, WrongCall{{"walk"}, UsageFault::UnknownCommand, "walk"},
        WrongCall{{"run"}, UsageFault::MissingArgument, "run"},
        WrongCall{{"run", "a", "b"}, UsageFault::ExtraArgument, "b"},
        WrongCall{{"list", "x"}, UsageFault::ExtraArgument, "x"},
        WrongCall{{"run", "d", "--every", "3"}, UsageFault::UnknownOption, "--every"},
        WrongCall{{"run", "d", "--trend"}, UsageFault::MissingValue, "--trend"},
        // Interval records: a bound of 0, a missing separation end, a sign.
        WrongCall{{"run", "d", "--trend", "0-5/5"}, UsageFault::BadValue, "--trend"},
        WrongCall{{"run", "d", "--trend", "1-5"}, UsageFault::BadValue, "--trend"},
        WrongCall{{"run", "d", "--trend", "1-5/+5"}, UsageFault::BadValue, "--trend"},
        WrongCall{{"run", "d", "--trend", "triple:1-5/5"}, UsageFault::BadValue, "--trend"},
        WrongCall{{"run", "d", "--trend", "1-5/5,"}, UsageFault::BadValue, "--trend"},
        // Exclusion lists: a reversed range, an empty item.
        WrongCall{{"run", "d", "--exclude", "5-3"}, UsageFault::BadValue, "--exclude"},
        WrongCall{{"run", "d", "--exclude", "1,,2"}, UsageFault::BadValue, "--exclude"},
        // The dialog's limits: d to 100, p and q to 20.
        WrongCall{{"run", "d", "--arima", "101,1,1"}, UsageFault::BadValue, "--arima"},
        WrongCall{{"run", "d", "--arima", "1,21,1"}, UsageFault::BadValue, "--arima"},
        WrongCall{{"run", "d", "--arima", "1,1"}, UsageFault::BadValue, "--arima"},
        WrongCall{{"run", "d", "--arima-variant", "4"}, UsageFault::BadValue, "--arima-variant"},
        // The automatic choice: a count at most, the search's limit 10.
        WrongCall{{"run", "d", "--arima", "auto,0"}, UsageFault::BadValue, "--arima"},
        WrongCall{{"run", "d", "--arima", "auto,5,1"}, UsageFault::BadValue, "--arima"},
        WrongCall{{"run", "d", "--arima", "automatic"}, UsageFault::BadValue, "--arima"},
        WrongCall{{"run", "d", "--max-order", "11"}, UsageFault::BadValue, "--max-order"},
        // A bound of the automatic search without it, and a period that is no season.
        WrongCall{{"run", "d", "--arima", "1,1,1", "--max-order", "3"}, UsageFault::MissingOption, "--arima auto"},
        WrongCall{{"run", "d", "--arima", "auto", "--search", "stepwise"}, UsageFault::BadValue, "--search"},
        WrongCall{{"run", "d", "--arima", "1,1,1", "--search", "exhaustive"}, UsageFault::MissingOption, "--arima auto"},
        WrongCall{{"run", "d", "--arima", "auto", "--season", "1"}, UsageFault::BadValue, "--season"},
        WrongCall{{"run", "d", "--arima", "auto", "--season", "0"}, UsageFault::BadValue, "--season"},
        WrongCall{
            {"run", "d", "--max-order", "3", "--max-order", "4"}, UsageFault::RepeatedOption, "--max-order"},
        // The closing methods: a model of error, trend and season; one closing step.
        WrongCall{{"run", "d", "--ets", "AMN"}, UsageFault::BadValue, "--ets"},
        WrongCall{{"run", "d", "--ets", "Auto"}, UsageFault::BadValue, "--ets"},
        WrongCall{{"run", "d", "--method", "best"}, UsageFault::BadValue, "--method"},
        WrongCall{{"run", "d", "--ets", "auto", "--theta"}, UsageFault::ClosingTwice, "--theta"},
        WrongCall{{"run", "d", "--arima", "auto", "--method", "auto"}, UsageFault::ClosingTwice, "--method"},
        WrongCall{{"run", "d", "--arima", "1,7,1", "--arima-variant", "2"},
                  UsageFault::ArimaTwice,
                  "--arima-variant"},
        // Forecast: steps 1..1000, last 1..1000.
        WrongCall{{"run", "d", "--forecast", "5,1001"}, UsageFault::BadValue, "--forecast"},
        WrongCall{{"run", "d", "--forecast", "5,10,0"}, UsageFault::BadValue, "--forecast"},
        WrongCall{{"run", "d", "--forecast", "end"}, UsageFault::BadValue, "--forecast"},
        WrongCall{{"run", "d", "--forecast", "End,5"}, UsageFault::BadValue, "--forecast"},
        WrongCall{{"run", "d", "--intervals"}, UsageFault::MissingOption, "--forecast"},
        WrongCall{{"run", "d", "--forecast", "end,5", "--intervals=1"}, UsageFault::BadValue, "--intervals"},
        WrongCall{{"run", "d", "--forecast", "end,5", "--export"}, UsageFault::MissingValue, "--export"},
        WrongCall{{"forecast", "a", "--from", "end", "--steps", "2", "--export", "x", "--export", "y"},
                  UsageFault::RepeatedOption,
                  "--export"},
        WrongCall{{"list", "--intervals"}, UsageFault::UnknownOption, "--intervals"},
        WrongCall{{"run", "d", "--save", "a", "--save", "b"}, UsageFault::RepeatedOption, "--save"},
        WrongCall{{"forecast", "abc", "--from", "3"}, UsageFault::MissingOption, "--steps"},
        WrongCall{{"smooth", "a", "b"}, UsageFault::MissingOption, "--every"},
        WrongCall{{"smooth", "a", "b", "--every", "10001"}, UsageFault::BadValue, "--every"},
        // Chart pictures: PNG or SVG by name, sides 50..10000, a size only with a picture.
        WrongCall{{"run", "d", "--chart", "out.jpg"}, UsageFault::BadValue, "--chart"},
        WrongCall{{"run", "d", "--chart", ".png"}, UsageFault::BadValue, "--chart"},
        WrongCall{{"run", "d", "--chart", "dir/.svg"}, UsageFault::BadValue, "--chart"},
        WrongCall{
            {"run", "d", "--chart", "a.png", "--chart-size", "49x100"}, UsageFault::BadValue, "--chart-size"},
        WrongCall{{"run", "d", "--chart", "a.png", "--chart-size", "100x10001"},
                  UsageFault::BadValue,
                  "--chart-size"},
        WrongCall{
            {"run", "d", "--chart", "a.png", "--chart-size", "100"}, UsageFault::BadValue, "--chart-size"},
        WrongCall{{"run", "d", "--chart-size", "100x100"}, UsageFault::MissingOption, "--chart"},
        WrongCall{
            {"run", "d", "--chart", "a.png", "--chart", "b.png"}, UsageFault::RepeatedOption, "--chart"},
        WrongCall{
            {"smooth", "a", "b", "--every", "2", "--chart", "a.png"}, UsageFault::UnknownOption, "--chart"},
        WrongCall{{"list", "--exclude-zero=1"}, UsageFault::UnknownOption, "--exclude-zero"},
        WrongCall{{"list", "--wait=1"}, UsageFault::BadValue, "--wait"},
        WrongCall{{"list", "--lang", "de"}, UsageFault::BadLanguage, "de"}));

} // namespace
} // namespace veltrana::cli

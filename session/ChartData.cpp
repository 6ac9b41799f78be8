/*
 * Gathers what a chart shows from the analysis state and the caller's inputs, and carries it as
 * plain text between writer and reader. Collection runs in a fixed order: series and marks,
 * forecast with bands, autocorrelations, then trends, whose length depends on the forecast already
 * being in place. Trend curves are recomputed from stored records and their rate and amplitude
 * pairs. The text form is a sequence of words and counted lists closed by an end word, and the
 * reader gives back a whole chart or nothing. Writer and reader must change together.
 */
#include "session/ChartData.h"
#include "workfiles/DataImport.h"

#include "common/SeriesReader.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "numerics/ResidualChecks.h"
#include "workfiles/AnalysisFiles.h"
#include "workfiles/TrendBlocks.h"
#include "session/ClosingFit.h"
#include "session/FitReport.h"
#include "session/WorkingIntervals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

namespace veltrana {
namespace {

// A stored trend record joined with its own pair. The member order matters: fittedTrendSteps fills
// it by position, rate before amplitude.
struct FittedRecord {
    TrendRecord record;
    double rate = 0.0;
    double amplitude = 0.0;
};

double trendAt(const FittedRecord& r, int t) {
    // Any other model code adds nothing to the sum.
    if (r.record.modelCode != kTrendSingle && r.record.modelCode != kTrendDouble) return 0.0;
    double v = r.amplitude * std::exp(r.rate * t);
    // The double trend has a growing and a decaying half with one amplitude. With amplitude 2 and
    // rate 0 a single trend is 2 everywhere and a double one is 4.
    if (r.record.modelCode == kTrendDouble) v += r.amplitude * std::exp(-r.rate * t);
    return v;
}

// The fitted records of each trend step that the plan's codes list, in run order.
std::vector<std::vector<FittedRecord>> fittedTrendSteps(const std::optional<ForecastTrendInput>& trends) {
    std::vector<std::vector<FittedRecord>> steps;
    if (!trends) return steps;
    const std::vector<TrendBlock>& blocks = trends->blocks;
    // Both counters run on across steps, because the pairs form one flat list over all blocks. If
    // the first block has two records and the second has one, they take numbers 0 to 3 and 4 to 5.
    size_t nextBlock = 0, nextPair = 0;
    for (int code : trends->planCodes) {
        // Other methods in the plan use up no block.
        if (code != kMethodTrend) continue;
        if (nextBlock >= blocks.size()) break;
        // The step is added before its records are known, so it may stay empty. That keeps the
        // index in steps equal to the trend step's place in the plan.
        std::vector<FittedRecord>& step = steps.emplace_back();
        for (const TrendRecord& record : blocks[nextBlock++].records) {
            // Too few pairs end this step only. The counter then stands still, so later steps are
            // still added, but empty.
            if (nextPair + 1 >= trends->pairs.size()) break;
            step.push_back({record, trends->pairs[nextPair], trends->pairs[nextPair + 1]});
            nextPair += 2;
        }
    }
    return steps;
}

// Sum of the steps' trends at t: each record over its separation interval, the last
// record of a step also beyond it.
double trendSum(const std::vector<std::vector<FittedRecord>>& steps, size_t upTo, int t) {
    double sum = 0.0;
    // upTo is included and must be a valid index into steps.
    for (size_t s = 0; s <= upTo; ++s) {
        const std::vector<FittedRecord>& records = steps[s];
        for (size_t i = 0; i < records.size(); ++i) {
            const TrendRecord& r = records[i].record;
            const bool last = i + 1 == records.size();
            // With records over 1-10 and 11-20, position 10 uses the first, and position 25 uses
            // the second because it is the last. A position in a gap between records gets nothing
            // from this step.
            if ((t >= r.separationFrom && t <= r.separationTo) || (last && t > r.separationTo)) {
                sum += trendAt(records[i], t);
                // At most one record per step counts, so a position shared by two intervals is not
                // added twice.
                break;
            }
        }
    }
    return sum;
}

std::vector<ChartTrend> chartTrends(int lastPosition, const std::optional<ForecastTrendInput>& stored) {
    const std::vector<std::vector<FittedRecord>> steps = fittedTrendSteps(stored);
    std::vector<ChartTrend> trends;
    for (size_t s = 0; s < steps.size(); ++s) {
        // An empty step draws nothing, but the numbers of the later steps do not shift.
        if (steps[s].empty()) continue;
        ChartTrend trend;
        trend.step = static_cast<int>(s) + 1;
        for (size_t i = 0; i < steps[s].size(); ++i) {
            const TrendRecord& r = steps[s][i].record;
            const int from = std::max(r.separationFrom, 1);
            // With lastPosition 24 and records over 1-10 and 11-20, the segments cover 1-10 and
            // 11-24. Earlier records are cut at the chart's end, and one that starts beyond it is
            // dropped by the next test.
            const int to = i + 1 == steps[s].size() ? lastPosition : std::min(r.separationTo, lastPosition);
            if (to < from) continue;
            ChartSegment segment;
            segment.first = from;
            for (int t = from; t <= to; ++t)
                segment.values.push_back(trendSum(steps, s, t));
            trend.segments.push_back(std::move(segment));
        }
        trends.push_back(std::move(trend));
    }
    return trends;
}

// to_chars without a precision gives the shortest digits that read back to the same double,
// independent of locale. It adds no terminating zero, so the length comes from the returned
// pointer; 32 characters hold any double in this form.
void writeNumber(std::ostream& out, double v) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.write(buffer, result.ptr - buffer);
}

void writeValues(std::ostream& out, const std::vector<double>& values) {
    for (double v : values) {
        writeNumber(out, v);
        out << '\n';
    }
}

// Whitespace-separated words of the chart text.
class Words {
  public:
    // Keeps a reference, so the stream must outlive this object.
    explicit Words(std::istream& in) : m_in(in) {}
    // Consumes the word even when it does not match, so a failed test cannot be followed by a
    // second guess.
    bool word(const char* expected) {
        std::string w;
        return static_cast<bool>(m_in >> w) && w == expected;
    }
    std::optional<std::string> next() {
        std::string w;
        if (m_in >> w) return w;
        return std::nullopt;
    }
    std::optional<double> number() {
        std::optional<std::string> w = next();
        if (!w) return std::nullopt;
        double v = 0.0;
        const auto r = std::from_chars(w->data(), w->data() + w->size(), v);
        // The whole word must be a number: 12x is refused, as is a value outside the range of
        // double.
        if (r.ec != std::errc{} || r.ptr != w->data() + w->size()) return std::nullopt;
        return v;
    }
    std::optional<int> count(int limit = 1000000) {
        std::optional<double> v = number();
        // The last test refuses fractions and also NaN, which is unequal to itself. The limit
        // keeps the cast to int in range and bounds the list sizes a text can ask for.
        if (!v || *v < 0 || *v > limit || *v != std::floor(*v)) return std::nullopt;
        return static_cast<int>(*v);
    }
    // n bytes after the one line break that ends the current line.
    std::optional<std::string> bytes(int n) {
        // Reading a word leaves the line break behind it in the stream. Exactly one character is
        // taken, so a caption that begins with a space keeps it.
        if (m_in.get() != '\n') return std::nullopt;
        std::string s(static_cast<std::size_t>(n), '\0');
        if (!m_in.read(s.data(), n)) return std::nullopt;
        return s;
    }
    // Appends to target, and on failure leaves the numbers read so far there; readChartData then
    // drops the whole chart.
    bool values(std::vector<double>& target, int n) {
        for (int i = 0; i < n; ++i) {
            std::optional<double> v = number();
            if (!v) return false;
            target.push_back(*v);
        }
        return true;
    }

  private:
    std::istream& m_in;
};

// Must stay free of spaces, since the reader compares it as a single word.
constexpr const char* kChartTextHeader = "veltrana-chart-1";

} // namespace

int ChartData::lastPosition() const {
    int last = static_cast<int>(series.size());
    // With 100 values, an origin of 90 and 24 steps the chart ends at 114; with an origin of 60 it
    // stays at 100.
    if (forecast) last = std::max(last, forecast->origin + static_cast<int>(forecast->values.size()));
    return last;
}

ChartData collectChartData(const AnalysisState& state, const ChartInputs& inputs) {
    ChartData data;
    data.language = state.UiLanguage;
    if (!state.currentDataFile.empty() && state.seriesLength > 0) {
        // The values pass through float, so the chart holds the double nearest to nothing finer
        // than single precision: 0.1 becomes about 0.1000000015.
        for (float v : readDataFile(state.currentDataFile, state.seriesLength).values)
            data.series.push_back(v);
    }
    if (!state.currentDataFile.empty()) data.dates = dataFileDates(state.currentDataFile);
    data.excluded.assign(data.series.size(), false);
    // ticks may be shorter than the series; positions beyond its end count as not ticked.
    for (size_t i = 0; i < data.series.size(); ++i)
        data.excluded[i] =
            (i < inputs.ticks.size() && inputs.ticks[i]) || (inputs.excludeZeros && data.series[i] == 0.0);
    const bool forecastDone = inputs.forecast && inputs.forecast->status == ForecastStatus::Done;
    // The fit's residuals give the bands and the autocorrelations of a finished analysis
    // with an ARIMA step, unless the caller brings its own.
    std::optional<ForecastIntervals> ownIntervals;
    // Declared at function level because the pointers below may point into these objects until the
    // end of the function.
    std::optional<ResidualChecks> ownChecks;
    const ForecastIntervals* intervals = inputs.intervals;
    const ResidualChecks* checks = inputs.residuals;
    if (!checks) {
        ownChecks = inputs.analysis ? residualChecksFromReport(fitReportOf(*inputs.analysis), state)
                                    : residualChecksFromWorkingFiles(state);
        if (ownChecks) checks = &*ownChecks;
    }
    // Own bands need both ready results and a finished forecast; the caller's intervals skip this
    // step.
    if (state.resultsReady == 1 && forecastDone && !intervals)
        intervals = &ownIntervals.emplace(inputs.analysis
                                              ? intervalsFromReport(*inputs.forecast, fitReportOf(*inputs.analysis))
                                              : intervalsFromWorkingFiles(*inputs.forecast));
    if (forecastDone) {
        ChartForecast f;
        f.origin = inputs.forecast->result.origin;
        f.values = inputs.forecast->listValues;
        // Intervals can exist without bounds, and the forecast is then kept without bands.
        if (intervals && intervals->bounds) {
            const ForecastBounds& b = *intervals->bounds;
            for (double level : inputs.levels.empty() ? std::vector<double>{80, 95} : inputs.levels) {
                const ForecastBand band = boundsAtLevel(f.values, b, level);
                // A band at a chosen level is drawn over every step or not at all.
                if (inputs.levels.empty() || band.lower.size() == f.values.size())
                    f.bands.push_back({level, band.lower, band.upper});
            }
        }
        data.forecast = std::move(f);
    }
    if (checks && !checks->acf.empty())
        data.autocorrelation = ChartAutocorrelation{checks->acf, checks->acfBound};
    std::optional<LoadedAnalysis> read;
    const LoadedAnalysis* analysis = inputs.analysis;
    // analysis can stay null while results are not ready, so each use below tests resultsReady
    // first. A caller's analysis saves reading the files again.
    if (state.resultsReady == 1 && !analysis) analysis = &read.emplace(loadAnalysis());
    // Must follow the forecast block: lastPosition then includes the forecast steps, and the last
    // trend segment reaches over them.
    if (state.resultsReady == 1) data.trends = chartTrends(data.lastPosition(), analysis->trends);
    for (Language l : {Language::English, Language::Russian}) {
        std::string& caption = data.method[static_cast<std::size_t>(l)];
        // The caller's closing fit wins when its forecast is done. Otherwise the stored closing
        // step names the method, and without either the caption stays empty.
        if (forecastDone && inputs.closing) caption = closingCaption(*inputs.closing, l);
        else if (state.resultsReady == 1 && analysis->closing) caption = closingStepCaption(*analysis->closing, l);
    }
    return data;
}

// Header, language, series and exclusion marks come first and are always present; the sections
// after them appear only when there is something to write.
void writeChartData(std::ostream& out, const ChartData& data) {
    out << kChartTextHeader << "\nlanguage " << static_cast<int>(data.language) << "\nseries "
        << data.series.size() << '\n';
    writeValues(out, data.series);
    out << "excluded " << std::count(data.excluded.begin(), data.excluded.end(), true) << '\n';
    // Marks are written as positions from 1, not indices: marks on the first and fifth values give
    // a count of 2, then 1 and 5.
    for (size_t i = 0; i < data.excluded.size(); ++i)
        if (data.excluded[i]) out << i + 1 << '\n';
    for (const ChartTrend& trend : data.trends) {
        out << "trend " << trend.step << ' ' << trend.segments.size() << '\n';
        for (const ChartSegment& s : trend.segments) {
            out << "segment " << s.first << ' ' << s.values.size() << '\n';
            writeValues(out, s.values);
        }
    }
    if (data.forecast) {
        out << "forecast " << data.forecast->origin << ' ' << data.forecast->values.size() << '\n';
        writeValues(out, data.forecast->values);
        // A band carries no count of its own. The reader takes as many lower and then upper values
        // as the forecast has, so both lists must have that length, and bands must follow their
        // forecast.
        for (const ChartBand& b : data.forecast->bands) {
            out << "band ";
            writeNumber(out, b.level);
            out << '\n';
            writeValues(out, b.lower);
            writeValues(out, b.upper);
        }
    }
    if (data.autocorrelation) {
        out << "autocorrelation " << data.autocorrelation->values.size() << ' ';
        writeNumber(out, data.autocorrelation->bound);
        out << '\n';
        writeValues(out, data.autocorrelation->values);
    }
    if (data.dates)
        out << "dates " << static_cast<int>(data.dates->form) << ' ' << data.dates->first << ' ' << data.dates->step
            << '\n';
    // A caption as its length in bytes, then the bytes on their own line.
    for (std::size_t l = 0; l < data.method.size(); ++l)
        if (!data.method[l].empty()) out << "method " << l << ' ' << data.method[l].size() << '\n' << data.method[l] << '\n';
    // Lets the reader tell a complete text from one that was cut off.
    out << "end\n";
}

std::optional<ChartData> readChartData(std::istream& in) {
    Words words(in);
    ChartData data;
    if (!words.word(kChartTextHeader) || !words.word("language")) return std::nullopt;
    std::optional<int> language = words.count(1);
    if (!language || !words.word("series")) return std::nullopt;
    data.language = *language == 1 ? Language::Russian : Language::English;
    std::optional<int> n = words.count();
    if (!n || !words.values(data.series, *n) || !words.word("excluded")) return std::nullopt;
    data.excluded.assign(data.series.size(), false);
    std::optional<int> marks = words.count();
    if (!marks) return std::nullopt;
    for (int i = 0; i < *marks; ++i) {
        std::optional<int> t = words.count();
        // Checked before the mark is used as an index; a repeated position just sets the same mark
        // again.
        if (!t || *t < 1 || *t > *n) return std::nullopt;
        data.excluded[static_cast<size_t>(*t - 1)] = true;
    }
    // Sections are told apart by their first word, so their order is free except that a band needs
    // a forecast before it. Text after the end word is not read.
    while (std::optional<std::string> w = words.next()) {
        if (*w == "end") return data;
        if (*w == "trend") {
            ChartTrend& trend = data.trends.emplace_back();
            // Declarators are initialized from left to right, so the step number is read before
            // the segment count, as written.
            std::optional<int> step = words.count(), segments = words.count();
            if (!step || !segments) return std::nullopt;
            trend.step = *step;
            for (int s = 0; s < *segments; ++s) {
                ChartSegment& segment = trend.segments.emplace_back();
                std::optional<int> first, size;
                // The short-circuit order is the reading order: keyword, first position, size,
                // then that many values.
                if (!words.word("segment") || !(first = words.count()) || !(size = words.count()) ||
                    !words.values(segment.values, *size))
                    return std::nullopt;
                segment.first = *first;
            }
        } else if (*w == "forecast") {
            // A second forecast section replaces the first, together with its bands.
            ChartForecast& f = data.forecast.emplace();
            std::optional<int> origin = words.count(), size = words.count();
            if (!origin || !size || !words.values(f.values, *size)) return std::nullopt;
            f.origin = *origin;
        } else if (*w == "band" && data.forecast) {
            ChartBand& b = data.forecast->bands.emplace_back();
            std::optional<double> level = words.number();
            const int size = static_cast<int>(data.forecast->values.size());
            // Written as a negated range so that NaN is refused along with 0 and 100.
            if (!level || !(*level > 0 && *level < 100) || !words.values(b.lower, size) ||
                !words.values(b.upper, size))
                return std::nullopt;
            b.level = *level;
        } else if (*w == "dates") {
            // Read as plain numbers rather than counts, because the first date may be negative or
            // above the limit of count.
            std::optional<double> form = words.number(), first = words.number(), step = words.number();
            if (!form || !first || !step || *form < 0 || *form > static_cast<int>(DateForm::Day) || *step < 1)
                return std::nullopt;
            data.dates = DateAxis{static_cast<DateForm>(static_cast<int>(*form)), static_cast<std::int64_t>(*first),
                                  static_cast<std::int64_t>(*step)};
        } else if (*w == "method") {
            // The size is capped before the buffer is made. It counts bytes, not letters, so a
            // Russian caption in UTF-8 is longer than it looks.
            std::optional<int> l = words.count(1), size = words.count(4096);
            if (!l || !size) return std::nullopt;
            std::optional<std::string> text = words.bytes(*size);
            if (!text) return std::nullopt;
            data.method[static_cast<std::size_t>(*l)] = std::move(*text);
        } else if (*w == "autocorrelation") {
            ChartAutocorrelation& a = data.autocorrelation.emplace();
            std::optional<int> size = words.count();
            std::optional<double> bound = words.number();
            if (!size || !bound || !words.values(a.values, *size)) return std::nullopt;
            a.bound = *bound;
        } else {
            return std::nullopt;
        }
    }
    // The stream ended before the end word, so even a chart that parsed well so far is refused.
    return std::nullopt;
}

} // namespace veltrana

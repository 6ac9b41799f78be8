/*
 * Checks what the table reader gives back for a text table: either float values with their dates,
 * file line numbers and notes, or a refusal that holds the fault, file, line and token. Inputs
 * come from a shared table of import cases, whose expectations are strings under short keys, and
 * from files that a test writes just before reading them. A single series comes from readTable,
 * while readLongTable and readWideTable return several, so a refusal there can stand for the whole
 * read or for one series. Later tests repeat ordinary rows deep inside a file and across chunk
 * borders, then turn refusals into English and Russian text.
 */
#include "workfiles/TableReader.h"
#include "session/TableTexts.h"
#include "support/ImportCases.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <sys/resource.h>

namespace veltrana::test {
namespace {

using TableReaderTest = TempDirTest;

// The case table drives this test: a refused case is compared field by field with its refusal and
// ends there, while a read case goes on to values, period, dates and notes. Optional keys are
// checked only when the case has them.
TEST_F(TableReaderTest, EveryImportCaseGivesItsValuesOrRefusal) {
    const std::vector<ImportCase> cases = importCases();
    // A lower bound on the count, because a case table that came back empty would let the loop
    // pass without checking anything.
    ASSERT_GE(cases.size(), 25U);
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.label());
        const TableRead r = readTable(importCasePath(c.file), c.table);
        // A missing key reads as an empty string. A refused case therefore has to state "line",
        // since no number prints as empty, and a read case has to state "first" and "last", since
        // std::stof throws on an empty string.
        const auto key = [&](const char* k) { return c.keys.count(k) ? c.keys.at(k) : std::string(); };
        if (c.refused) {
            ASSERT_TRUE(r.refusal);
            EXPECT_STREQ(faultName(r.refusal->fault), c.fault.c_str());
            EXPECT_EQ(r.refusal->file, importCasePath(c.file));
            EXPECT_EQ(std::to_string(r.refusal->line), key("line"));
            if (c.keys.count("token")) { EXPECT_EQ(r.refusal->token, key("token")); }
            if (c.keys.count("detail")) { EXPECT_EQ(r.refusal->detail, key("detail")); }
            continue;
        }
        // ASSERT leaves the test here on a refusal, with the fault in the message, so the checks
        // below never look at the values of a refused read.
        ASSERT_FALSE(r.refusal) << faultName(r.refusal->fault) << " line " << r.refusal->line << " "
                                << r.refusal->token;
        const std::vector<float>& v = r.series.values;
        // The size is settled before front() and back() are called, which are undefined on an
        // empty vector.
        ASSERT_EQ(static_cast<long>(v.size()), c.count);
        EXPECT_EQ(v.front(), std::stof(key("first")));
        EXPECT_EQ(v.back(), std::stof(key("last")));
        EXPECT_EQ(r.series.period(), c.keys.count("period") ? std::stoi(key("period")) : 0);
        // Dates are expected as soon as the case states a first date or a period; with neither key
        // the series must come without a date axis.
        EXPECT_EQ(r.series.dates.has_value(), c.keys.count("date") + c.keys.count("period") > 0);
        if (c.keys.count("date")) { EXPECT_EQ(formatAxisDate(*r.series.dates, 0), key("date")); }
        if (c.keys.count("lastdate")) { EXPECT_EQ(formatAxisDate(*r.series.dates, static_cast<long>(v.size()) - 1), key("lastdate")); }
        // The key holds both counts as "leading/trailing", so "1/2" means one missing value cut at
        // the start and two at the end.
        if (c.keys.count("trimmed")) { EXPECT_EQ(std::to_string(r.series.notes.trimmedLeading) + "/" + std::to_string(r.series.notes.trimmedTrailing),
                      key("trimmed")); }
        if (c.keys.count("dropped")) { EXPECT_EQ(std::to_string(r.series.notes.droppedOldest), key("dropped")); }
        // A key such as "v3" gives the third value: the number counts from 1 and is lowered by one
        // for the index. Any longer key that starts with "v" is taken this way, so a new key of
        // another meaning must not begin with that letter.
        for (const auto& [k, value] : c.keys)
            if (k.size() > 1 && k[0] == 'v') { EXPECT_EQ(v.at(std::stoul(k.substr(1)) - 1), std::stof(value)) << k; }
        // One line number is kept for each value, also when some of the values were filled in.
        EXPECT_EQ(r.series.lines.size(), v.size());
    }
}

// Tokens the plain reader took as numbers are read to the same float; the rest refused.
TEST_F(TableReaderTest, NumbersReadAsFormattedInputReadsThem) {
    // The last entries sit at the edges of float: 3.4028235e38 is the largest finite value, 1e-50
    // underflows to zero, 1e-40 survives as a subnormal, and 16777217 (2^24 + 1) lies halfway
    // between two floats and rounds to the even one, 16777216.
    const std::vector<std::pair<std::string, float>> numbers{
        {"0.1", 0.1F}, {"+5", 5.0F}, {"-.5", -0.5F}, {"1.", 1.0F}, {"1e3", 1000.0F}, {"1E-3", 0.001F},
        {"3.4028235e38", 3.4028235e38F}, {"1e-50", 0.0F}, {"1e-40", 1e-40F}, {"16777217", 16777216.0F}};
    std::string text;
    for (const auto& [t, v] : numbers) text += t + "\n";
    writeFile("n.txt", text);
    const TableRead r = readTable("n.txt", {});
    ASSERT_FALSE(r.refusal);
    ASSERT_EQ(r.series.values.size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(r.series.values[i], numbers[i].second) << numbers[i].first;

    // Generated tokens of up to nine digits, a point anywhere and exponents to 13 either
    // way, among and past the first lines, against formatted input's reading of each.
    std::uint32_t seed = 12345;
    // A linear congruential generator modulo 2^32, where the unsigned wraparound is intended. The
    // low eight bits are dropped because they repeat with short periods, which would show in the
    // small remainders taken here. The fixed seed repeats the same draws on every run.
    const auto random = [&](std::uint32_t n) {
        seed = seed * 1664525U + 1013904223U;
        return (seed >> 8) % n;
    };
    std::vector<std::string> tokens;
    text.clear();
    for (int k = 0; k < 4000; ++k) {
        std::string t = random(4) == 0 ? "-" : "";
        const std::uint32_t digits = 1 + random(9);
        for (std::uint32_t d = 0; d < digits; ++d) t += static_cast<char>('0' + random(10));
        // The offset from the end is at most digits - 1, so the point lands after the first digit
        // at the earliest: "-123" can become "-1.23", "-12.3" or "-123.". The next line completes
        // that last form to "-123.5".
        if (random(2) == 0) t.insert(t.size() - random(digits), ".");
        if (t.back() == '.') t += "5";
        if (random(2) == 0) t += (random(2) == 0 ? "e" : "E") + std::string(random(2) == 0 ? "-" : "") +
                                 std::to_string(random(14));
        tokens.push_back(t);
        text += t + "\n";
    }
    writeFile("g.txt", text);
    TableOptions many;
    // Set above the 4000 tokens written, so that a limit on the number of values plays no part in
    // the comparison.
    many.maxValues = 5000;
    const TableRead g = readTable("g.txt", many);
    ASSERT_FALSE(g.refusal) << g.refusal->token;
    ASSERT_EQ(g.series.values.size(), tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::istringstream in(tokens[i]);
        // Formatted input follows the stream's locale; the classic one fixes the decimal point as
        // "." whatever the global locale is.
        in.imbue(std::locale::classic());
        float expected = 0;
        in >> expected;
        // Comparing the bytes is stricter than ==, which holds -0 and 0 equal; a token such as
        // "-0" must keep its sign.
        EXPECT_EQ(std::memcmp(&g.series.values[i], &expected, sizeof expected), 0) << tokens[i];
    }

    for (const char* bad : {"1,5,5", "inf", "0x10", "1e", "--1", "1.5.3", "1.5,5", "e5"}) {
        writeFile("b.txt", std::string("1\n") + bad + "\n2\n");
        const TableRead b = readTable("b.txt", {});
        ASSERT_TRUE(b.refusal) << bad;
        EXPECT_EQ(b.refusal->line, 2) << bad;
    }
}

TEST_F(TableReaderTest, DateFormsAndTheirFaults) {
    struct Case {
        const char* body;
        const char* fault; // "" = read
        long line;
    } cases[] = {
        {"date,v\n2024-02-28,1\n2024-02-29,2\n2024-03-01,3\n", "", 0}, // leap day
        {"date,v\n2023-02-28,1\n2023-02-29,2\n", "BadDate", 3},
        {"date,v\n2024-01-31,1\n2024-02-29,2\n2024-03-31,3\n", "", 0}, // month ends
        {"date,v\n2024-01-31,1\n2024-02-29,2\n2024-03-30,3\n", "IrregularDates", 4},
        {"date,v\n2024-03,1\n2024-02,2\n", "DatesBackwards", 3},
        {"date,v\n2024-03,1\n2024-04-01,2\n", "BadDate", 3},
        {"date,v\n2024-01-01T00:00:00,1\n2024-01-02T00:00:00,2\n", "", 0},
        {"date,v\n13/1/2024,1\n14/1/2024,2\n1/2/2024,3\n", "IrregularDates", 4}, // day first: 1 Feb
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        writeFile("d.csv", c.body);
        const TableRead r = readTable("d.csv", {});
        // An empty fault name marks a table that must be read; its line field is then unused.
        if (*c.fault == 0) {
            EXPECT_FALSE(r.refusal);
            continue;
        }
        ASSERT_TRUE(r.refusal);
        EXPECT_STREQ(faultName(r.refusal->fault), c.fault);
        EXPECT_EQ(r.refusal->line, c.line);
    }
    // Two rows are enough to settle a monthly step that sticks to month ends. Index 13 is thirteen
    // months after January 2024, so February 2025, where the day is held to 28.
    writeFile("e.csv", "date,v\n2024-01-31,1\n2024-02-29,2\n");
    const TableRead ends = readTable("e.csv", {});
    ASSERT_FALSE(ends.refusal);
    EXPECT_EQ(ends.series.period(), 12);
    EXPECT_EQ(formatAxisDate(*ends.series.dates, 2), "2024-03-31"); // continues the month ends
    EXPECT_EQ(formatAxisDate(*ends.series.dates, 13), "2025-02-28");
}

// formatAxisDate takes an index from 0 and accepts one beyond the last value. Twelve quarters
// reach 2023-Q1 from 2020-Q1, six weeks reach 12 February from 1 January 2024, and 18 months reach
// 2024-07 from 2023-01. The monthly file has 18 values, so index 18 is the first month after it.
TEST_F(TableReaderTest, PastTheSeriesTheDatesContinue) {
    const TableRead q = readTable(importCasePath("quarterly.csv"), {});
    ASSERT_FALSE(q.refusal);
    EXPECT_EQ(formatAxisDate(*q.series.dates, 12), "2023-Q1");
    const TableRead w = readTable(importCasePath("weekly.csv"), {});
    ASSERT_FALSE(w.refusal);
    EXPECT_EQ(formatAxisDate(*w.series.dates, 6), "2024-02-12");
    const TableRead m = readTable(importCasePath("monthly.csv"), {});
    ASSERT_FALSE(m.refusal);
    EXPECT_EQ(formatAxisDate(*m.series.dates, 18), "2024-07");
    EXPECT_EQ(formatAxisDate(*m.series.dates, 29), "2025-06");
}

TEST_F(TableReaderTest, TheNewestValuesCarryTheirDates) {
    std::string text = "date,value\n";
    // Each value equals its row index k, and its month is k months after 1900-01, so a value, its
    // date and its line can be checked against one another. Months 1 to 9 get a leading zero.
    for (int k = 0; k < 1500; ++k) text += std::to_string(1900 + k / 12) + "-" + (k % 12 < 9 ? "0" : "") +
                                           std::to_string(k % 12 + 1) + "," + std::to_string(k) + "\n";
    writeFile("long.csv", text);
    TableOptions o;
    o.lastValues = 999;
    const TableRead r = readTable("long.csv", o);
    ASSERT_FALSE(r.refusal);
    ASSERT_EQ(r.series.values.size(), 999U);
    EXPECT_EQ(r.series.values.front(), 501.0F);
    EXPECT_EQ(formatAxisDate(*r.series.dates, 0), "1941-10"); // value 501: 41 years and 9 months on
    EXPECT_EQ(r.series.lines.front(), 503);
}

// A fault inside one series is stored with that series and leaves its neighbour readable, whereas
// a column that cannot be found refuses the whole read, because no series can then be told apart.
TEST_F(TableReaderTest, LongTableGivesEachSeriesAndRefusesOneByName) {
    const MultiRead m = readLongTable(importCasePath("long.csv"), {}, {});
    ASSERT_FALSE(m.refusal);
    ASSERT_EQ(m.series.size(), 2U);
    EXPECT_EQ(m.series[0].name, "north");
    EXPECT_FALSE(m.series[0].refusal);
    EXPECT_EQ(m.series[0].values, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m.series[0].period(), 12);
    EXPECT_EQ(formatAxisDate(*m.series[0].dates, 0), "2024-01");
    ASSERT_TRUE(m.series[1].refusal);
    EXPECT_EQ(m.series[1].refusal->series, "south");
    EXPECT_EQ(m.series[1].refusal->fault, TableFault::MissingInside);
    EXPECT_EQ(m.series[1].refusal->line, 10);

    // The same file read with linear filling: the gap that refused "south" above is now
    // interpolated, and the evenly spaced neighbours give back steps of 10.
    TableOptions fill;
    fill.fill = MissingFill::Linear;
    const MultiRead f = readLongTable(importCasePath("long.csv"), {}, fill);
    ASSERT_FALSE(f.series[1].refusal);
    EXPECT_EQ(f.series[1].values, (std::vector<float>{10, 20, 30, 40, 50, 60}));

    // The first name asks for an id column called "series", which the file does not have; the
    // refusal's token is the name that was looked for.
    const MultiRead noId = readLongTable(importCasePath("long.csv"), {"series", "date", "value"}, {});
    ASSERT_TRUE(noId.refusal);
    EXPECT_EQ(noId.refusal->fault, TableFault::NoSuchColumn);
    EXPECT_EQ(noId.refusal->token, "series");

    // Rows of the two ids alternate and have no date column. Values are gathered by id in file
    // order, and the refusal for "b" gives the line in the file, 5, not the row's place within its
    // series.
    writeFile("nodates.csv", "id,value\na,1\nb,5\na,2\nb,x\n");
    const MultiRead n = readLongTable("nodates.csv", {}, {});
    ASSERT_FALSE(n.refusal);
    EXPECT_EQ(n.series[0].values, (std::vector<float>{1, 2}));
    EXPECT_FALSE(n.series[0].dates);
    ASSERT_TRUE(n.series[1].refusal);
    EXPECT_EQ(n.series[1].refusal->line, 5);
    EXPECT_EQ(n.series[1].refusal->token, "x");
}

TEST_F(TableReaderTest, WideTableGivesOneSeriesPerColumn) {
    const MultiRead m = readWideTable(importCasePath("wide.csv"), {});
    ASSERT_FALSE(m.refusal);
    ASSERT_EQ(m.series.size(), 2U);
    EXPECT_EQ(m.series[1].name, "south");
    EXPECT_EQ(m.series[1].values, (std::vector<float>{10, 20, 30, 40, 50, 60}));
    // The series has six values, so index 6 is the first month after its end.
    EXPECT_EQ(formatAxisDate(*m.series[1].dates, 6), "2024-07");

    writeFile("w.txt", "1 5 NA\n2 6 7\n3 7 8\n4 x 9\n");
    const MultiRead w = readWideTable("w.txt", {});
    ASSERT_FALSE(w.refusal);
    ASSERT_EQ(w.series.size(), 2U); // the index column is no series
    EXPECT_EQ(w.series[0].name, "2");
    ASSERT_TRUE(w.series[0].refusal);
    EXPECT_EQ(w.series[0].refusal->line, 4);
    EXPECT_EQ(w.series[1].values, (std::vector<float>{7, 8, 9})); // leading NA trimmed
    EXPECT_EQ(formatAxisDate(DateAxis{}, 0), "1970-01-01");
}

TEST_F(TableReaderTest, StandardInputIsTheDash) {
    const std::string path = std::string(VELTRANA_TEST_DATA) + "/import/monthly.csv";
    // The reader takes "-" as std::cin; swap a file's buffer in for the test.
    std::ifstream in(path);
    // Setting the buffer also clears the state flags of std::cin. The old buffer goes back right
    // after the read and before the assertions, since a failed ASSERT would return with std::cin
    // still pointing at the buffer of the destroyed local stream.
    std::streambuf* old = std::cin.rdbuf(in.rdbuf());
    const TableRead r = readTable("-", {});
    std::cin.rdbuf(old);
    ASSERT_FALSE(r.refusal);
    EXPECT_EQ(r.series.values.size(), 18U);
    EXPECT_EQ(r.series.period(), 12);
}

TEST_F(TableReaderTest, LinesEndAtCrLfOrCrAndChunkBordersDoNotSplitThem) {
    // Lines long enough that CR LF pairs fall across the 64 KiB chunks.
    std::string crlf, cr;
    // The padding makes CR LF lines of 103 to 106 bytes, about 210,000 bytes in all, so the file
    // runs over several chunks. Value k stands on line k, so a break counted twice or a line cut
    // in two would show in the size or in the last line number. The CR file is under 9000 bytes
    // and tests that line break alone.
    const std::string pad(100, ' ');
    for (int k = 1; k <= 2000; ++k) {
        crlf += pad + std::to_string(k) + "\r\n";
        cr += std::to_string(k) + "\r";
    }
    writeFile("crlf.txt", crlf);
    writeFile("cr.txt", cr);
    TableOptions o;
    o.maxValues = 5000;
    for (const char* f : {"crlf.txt", "cr.txt"}) {
        const TableRead r = readTable(f, o);
        ASSERT_FALSE(r.refusal) << f << " " << r.refusal->line;
        ASSERT_EQ(r.series.values.size(), 2000U) << f;
        EXPECT_EQ(r.series.values[1999], 2000.0F);
        EXPECT_EQ(r.series.lines[1999], 2000);
    }
}

// Month k after 2000-01, as a date cell.
std::string monthFrom2000(int k) {
    char b[16];
    // Padding to fixed width keeps the text at seven characters: k = 0 gives "2000-01" and k = 300
    // gives "2025-01". k must not be negative, or the month would fall below 1.
    std::snprintf(b, sizeof b, "%04d-%02d", 2000 + k / 12, k % 12 + 1);
    return b;
}

// Past the lines that settle the layout, rows are read in one pass over each line; every
// kind of row must read there as it does among the first lines, whatever the line breaks
// and wherever a 64 KiB chunk border falls in it.
TEST_F(TableReaderTest, RowsPastTheFirstLinesReadAsTheFirstOnes) {
    constexpr int kFiller = 300; // more rows than the layout is settled on
    struct Format {
        const char* name;
        const char* header;
        std::string (*row)(int k, const std::string& value); // k from 0
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Format. The row number k runs on through filler and tail, so dates and indexes stay
    // regular where the tail begins.
    const std::vector<Format> formats{
        {"one column", "value", [](int, const std::string& v) { return v; }},
        {"dated csv", "date,value", [](int k, const std::string& v) { return monthFrom2000(k) + "," + v; }},
        {"index and value", "t value", [](int k, const std::string& v) { return std::to_string(k + 1) + " " + v; }},
    };
    struct Case {
        int format; // into formats
        std::vector<std::string> tail; // the rows after the filler's 1s, as each format writes its value
        bool fill = false;
        std::vector<float> values; // the tail's values
        const char* fault = nullptr; // or the refusal at the tail's row `row`
        int row = 0;
        long trailing = 0; // missing values trimmed at the end
    };
    // The last filler value, 1, takes part in the filling: between it and 7 two missing rows
    // become 3 and 5. A blank row inside counts as missing, but one at the very end does not, so
    // "nan", "-" and a blank give two trimmed values. "NA" in the tail's first row lies inside the
    // series for the same reason. ShortRow also covers a row with one field too many, such as "1
    // 2" in a one-column table.
    const std::vector<Case> cases{
        {0, {"  2.5 ", "\t3\t", "\"4\"", "1e5", "-0", "+5", "1.", "-.5", "1,5", "0.1", "16777217", "1e-40"}, false,
         {2.5F, 3, 4, 1e5F, -0.0F, 5, 1, -0.5F, 1.5F, 0.1F, 16777216.0F, 1e-40F}},
        {0, {"NA", "", "7", "nan", "-", ""}, true, {3, 5, 7}, nullptr, 0, 2},
        {0, {"2", "7abc", "3"}, false, {}, "NotANumber", 1},
        {0, {"2", "1 2"}, false, {}, "ShortRow", 1},
        {0, {"2", "\"5"}, false, {}, "UnclosedQuote", 1},
        {0, {"2", "1e39"}, false, {}, "OutOfRange", 1},
        {0, {"NA", "2"}, false, {}, "MissingInside", 0},
        {1, {" 2.5 ", "\"3\"", "NA", "7", ""}, true, {2.5F, 3, 5, 7}},
        {1, {"2", "x"}, false, {}, "NotANumber", 1},
        {2, {"2.5", " 3 ", "NA", "7"}, true, {2.5F, 3, 5, 7}},
        {2, {"2", "1 2"}, false, {}, "ShortRow", 1},
    };
    // Counts the reads so that the last check can prove that every case ran with all three line
    // breaks and all 17 shifts.
    int reads = 0;
    for (const Case& c : cases) {
        const Format& f = formats[static_cast<std::size_t>(c.format)];
        for (const char* eol : {"\n", "\r\n", "\r"}) {
            std::vector<std::string> rows;
            for (int k = 0; k < kFiller; ++k) rows.push_back(f.row(k, "1"));
            for (std::size_t k = 0; k < c.tail.size(); ++k)
                rows.push_back(c.tail[k].empty() ? "" : f.row(kFiller + static_cast<int>(k), c.tail[k]));
            // The first tail row starts `shift` bytes before the first chunk border.
            for (std::size_t shift = 0; shift <= 16; ++shift) {
                // Built only to measure how many bytes come before the tail when nothing is
                // padded; the text that is written is put together below.
                std::string head = std::string(f.header) + eol;
                for (int k = 0; k < kFiller; ++k) head += rows[static_cast<std::size_t>(k)] + eol;
                // Places the tail's first byte at 65536 - shift. For the one-column format with LF
                // the header takes 6 bytes and the filler 600, so shift 0 needs 64930 blanks. The
                // subtraction is unsigned, so header and filler must stay smaller than a chunk by
                // at least the shift, or it would wrap.
                const std::size_t pad = (1U << 16) - shift - head.size();
                // Blanks before the first filler row's value, which the reader drops.
                std::string first = rows[0];
                // In the dated format the blanks go after the comma, next to the value; in the
                // other two they open the line. The padded line stays far below the 1 MiB limit on
                // a line.
                first.insert(c.format == 1 ? first.find(',') + 1 : 0, std::string(pad, ' '));
                std::string text = std::string(f.header) + eol + first + eol;
                for (std::size_t k = 1; k < rows.size(); ++k) text += rows[k] + eol;
                writeFile("rows.txt", text);
                TableOptions o;
                if (c.fill) o.fill = MissingFill::Linear;
                const TableRead r = readTable("rows.txt", o);
                SCOPED_TRACE(std::string(f.name) + " tail " + c.tail.back() + " eol " + std::to_string(std::strlen(eol)) +
                             " shift " + std::to_string(shift));
                ++reads;
                if (c.fault != nullptr) {
                    ASSERT_TRUE(r.refusal);
                    EXPECT_STREQ(faultName(r.refusal->fault), c.fault);
                    EXPECT_EQ(r.refusal->line, 2 + kFiller + c.row);
                    continue;
                }
                ASSERT_FALSE(r.refusal) << faultName(r.refusal->fault) << " line " << r.refusal->line;
                const std::vector<float>& v = r.series.values;
                ASSERT_EQ(v.size(), kFiller + c.values.size());
                for (std::size_t k = 0; k < c.values.size(); ++k) {
                    EXPECT_EQ(v[kFiller + k], c.values[k]) << k;
                    // EXPECT_EQ holds -0 and 0 equal, so the sign that "-0" must keep is compared
                    // on its own.
                    EXPECT_EQ(std::signbit(v[kFiller + k]), std::signbit(c.values[k])) << k;
                }
                // Filled values count here as well, since each keeps the line of its missing cell,
                // while trimmed ones add no line. With 3, 5 and 7 in the tail the last line is
                // 304.
                EXPECT_EQ(r.series.lines.back(), 1 + kFiller + static_cast<long>(c.values.size()));
                EXPECT_EQ(r.series.notes.trimmedTrailing, c.trailing);
                if (c.format == 1) { EXPECT_EQ(formatAxisDate(*r.series.dates, 0), "2000-01"); }
            }
        }
    }
    EXPECT_EQ(reads, static_cast<int>(cases.size()) * 3 * 17);
}

// What a file's size could make the reader hold is bounded: a line over 1 MiB is refused
// at its number, and blank lines past the first ones are counted, not kept, yet still
// come before the values, so the lines stay the file's.
TEST_F(TableReaderTest, LongLinesAreRefusedAndManyBlankLinesStillCount) {
    // Three MiB of digits are three times the limit of 1048576 bytes, so the line spans many
    // chunks before it ends. The good line before it shows that the refusal carries the long
    // line's own number.
    writeFile("long-line.txt", "1\n" + std::string(3 << 20, '7') + "\n2\n");
    const TableRead longLine = readTable("long-line.txt", {});
    ASSERT_TRUE(longLine.refusal);
    EXPECT_STREQ(faultName(longLine.refusal->fault), "LongLine");
    EXPECT_EQ(longLine.refusal->line, 2);
    EXPECT_EQ(tableRefusalText(*longLine.refusal, Language::English),
              "long-line.txt, line 2: the line is longer than 1048576 bytes; a table of values has no such lines.");

    for (const char* blank : {"\n", " \r\n"}) {
        std::string text;
        for (int k = 0; k < 9000; ++k) text += blank;
        writeFile("blank-first.csv", text + "date,value\n2024-01,1\n2024-02,2\n\n\n");
        const TableRead r = readTable("blank-first.csv", {});
        ASSERT_FALSE(r.refusal) << faultName(r.refusal->fault) << " " << r.refusal->line;
        EXPECT_EQ(r.series.values, (std::vector<float>{1, 2}));
        EXPECT_EQ(r.series.lines, (std::vector<long>{9002, 9003}));
        EXPECT_EQ(formatAxisDate(*r.series.dates, 0), "2024-01");
    }
}

// Every refusal of the case table, in both languages, names the file and its line and
// token; a multi-series refusal also names the series.
TEST_F(TableReaderTest, RefusalsAreWordedWithFileLineAndToken) {
    for (const ImportCase& c : importCases()) {
        if (!c.refused) continue;
        SCOPED_TRACE(c.label());
        const TableRead r = readTable(importCasePath(c.file), c.table);
        ASSERT_TRUE(r.refusal);
        const std::string en = tableRefusalText(*r.refusal, Language::English);
        const std::string ru = tableRefusalText(*r.refusal, Language::Russian);
        EXPECT_NE(en, ru);
        for (const std::string& text : {en, ru}) {
            EXPECT_NE(text.find(importCasePath(c.file)), std::string::npos) << text;
            if (r.refusal->line > 0) {
                EXPECT_NE(text.find(" " + std::to_string(r.refusal->line)), std::string::npos) << text;
            }
            if (c.keys.count("token")) {
                EXPECT_NE(text.find(c.keys.at("token")), std::string::npos) << text;
            }
            // A percent sign left in the text would point to a placeholder that was never filled
            // in. This also means that no refused case may have a "%" in its path or token.
            EXPECT_EQ(text.find('%'), std::string::npos) << text;
        }
    }
    const MultiRead m = readLongTable(importCasePath("long.csv"), {}, {});
    ASSERT_TRUE(m.series.at(1).refusal);
    EXPECT_EQ(tableRefusalText(*m.series[1].refusal, Language::English),
              importCasePath("long.csv") +
                  ", series \"south\", line 10: missing values inside the series, at lines 10; fill them by "
                  "linear interpolation or mend the file.");
    // A long token is named by its first 80 bytes, never inside a character.
    const TableRefusal longToken{TableFault::NotANumber, "t.txt", {}, 2, std::string(79, 'x') + "яz", {}};
    // In UTF-8 "я" takes two bytes, here the 80th and 81st. A cut at 80 would split it, so the
    // text keeps the 79 bytes before it and then adds the dots.
    EXPECT_EQ(tableRefusalText(longToken, Language::English),
              "t.txt, line 2: \"" + std::string(79, 'x') + "...\" is not a number.");
    // The file name "-" is not printed as it stands but put into words as standard input, in the
    // language of the text.
    TableRefusal stdinFault{TableFault::NotANumber, "-", {}, 4, "x", {}};
    EXPECT_EQ(tableRefusalText(stdinFault, Language::Russian), "стандартный ввод, строка 4: «x» — не число.");
}

} // namespace
} // namespace veltrana::test

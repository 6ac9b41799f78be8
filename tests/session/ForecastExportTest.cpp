// The exported forecast: its bytes, its round trip, its independence of the locale, and
// an unwritable target.
#include "session/ForecastExport.h"
#include "common/TextFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <iostream>
#include <sstream>

namespace veltrana {
namespace {

// Tests write under relative names, which the temporary folder of the base class keeps apart from
// real files.
class ForecastExportTest : public test::TempDirTest {
  protected:
    // Floats as the list holds them, with bounds of every kind of magnitude.
    static ForecastTable sampleTable() {
        ForecastTable t;
        t.origin = 120;
        // Widened floats show digits beyond the short decimal, as 0.1f does with
        // 0.100000001490116, so a writer that shortened them would be noticed.
        t.values = {static_cast<double>(0.1f), static_cast<double>(-1234.5678f), 0.0,
                    static_cast<double>(3e-7f), static_cast<double>(1.5e20f)};
        ForecastBounds b;
        for (double v : t.values) {
            // Thirds have no finite decimal form, so the bounds must be rounded when written.
            // Beside 1.5e20 the offset is below the spacing of doubles and vanishes.
            b.lower80.push_back(v - 1.0 / 3);
            b.upper80.push_back(v + 1.0 / 3);
            b.lower95.push_back(v - 2.0 / 3);
            b.upper95.push_back(v + 2.0 / 3);
        }
        t.bounds = b;
        return t;
    }
};

TEST_F(ForecastExportTest, HeaderAndRowsWithAndWithoutBounds) {
    ForecastTable t;
    t.origin = 9;
    t.values = {static_cast<double>(0.1f), 25.0};
    // Positions start one after the origin, 9 + 1 = 10. Without bounds the four cells stay empty
    // but keep their separators, so every row has six columns.
    EXPECT_EQ(forecastTableText(t, ','), "position,value,lower80,upper80,lower95,upper95\r\n"
                                         "10,0.100000001490116,,,,\r\n"
                                         "11,25,,,,\r\n");
    // The empty first member has no column. The others are written in member order, one entry per
    // row: 20.5, 29.5, 18, 32 for the first step.
    t.bounds = ForecastBounds{{}, {20.5, 21}, {29.5, 29}, {18, 17.25}, {32, 32.75}};
    EXPECT_EQ(forecastTableText(t, '\t'), "position\tvalue\tlower80\tupper80\tlower95\tupper95\r\n"
                                          "10\t0.100000001490116\t20.5\t29.5\t18\t32\r\n"
                                          "11\t25\t21\t29\t17.25\t32.75\r\n");
}

TEST_F(ForecastExportTest, EveryListedValueReadsBackExactly) {
    const ForecastTable t = sampleTable();
    ASSERT_TRUE(exportForecastCsv("out.csv", t, std::cout).written());
    std::istringstream in(readFile("out.csv"));
    in.imbue(std::locale::classic());
    std::string line;
    std::getline(in, line);
    // getline() cuts at the line feed only, so the carriage return of the row ending stays in the
    // string. In the rows below it follows the last number, where extraction has already stopped.
    EXPECT_EQ(line, "position,value,lower80,upper80,lower95,upper95\r");
    for (size_t l = 0; l < t.values.size(); ++l) {
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream cells(line);
        cells.imbue(std::locale::classic());
        int position = 0;
        double value = 0, lo80 = 0, hi80 = 0, lo95 = 0, hi95 = 0;
        char comma = 0;
        cells >> position >> comma >> value >> comma >> lo80 >> comma >> hi80 >> comma >> lo95 >> comma >>
            hi95;
        ASSERT_TRUE(cells) << line;
        EXPECT_EQ(position, 121 + static_cast<int>(l));
        // 15 digits are more than a float needs: the value comes back as the same float.
        EXPECT_EQ(static_cast<float>(value), static_cast<float>(t.values[l])) << line;
        // Rounding to 15 significant digits shifts a value by at most 5e-15 of its size, which the
        // relative tolerance covers; below 1 the tolerance is a fixed 1e-14.
        EXPECT_NEAR(lo80, t.bounds->lower80[l], 1e-14 * std::max(1.0, std::fabs(lo80))) << line;
        EXPECT_NEAR(hi95, t.bounds->upper95[l], 1e-14 * std::max(1.0, std::fabs(hi95))) << line;
    }
    EXPECT_FALSE(std::getline(in, line));
}

TEST_F(ForecastExportTest, SameBytesUnderACommaLocale) {
    const ForecastTable t = sampleTable();
    // The reference text is built before any locale changes.
    const std::string expected = forecastTableText(t, ',');
    // Copied into a string because later setlocale() calls may overwrite the buffer it returns.
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    // The build tree compiles the locale when the system has none.
    if (!std::getenv("LOCPATH")) setenv("LOCPATH", VELTRANA_BINARY_DIR "/locale", 1);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
    // Without a decimal comma in force the comparison would prove nothing.
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    // Streams take the global C++ locale when they are constructed, while printf-like functions
    // follow the C locale, so both are switched.
    const std::locale oldCpp = std::locale::global(std::locale("de_DE.UTF-8"));
    ASSERT_TRUE(exportForecastCsv("comma.csv", t, std::cout).written());
    const std::string written = readFile("comma.csv");
    std::locale::global(oldCpp);
    // Comes last because setting a named global C++ locale also sets the C locale.
    std::setlocale(LC_ALL, oldC.c_str());
    EXPECT_EQ(written, expected);
    // Pins the decimal point in the reference itself; two texts that both used a comma would still
    // be equal.
    EXPECT_NE(expected.find("-1234.56774902344"), std::string::npos) << expected;
}

TEST_F(ForecastExportTest, UnwritableTargetKeepsTheOldFile) {
    const ForecastTable t = sampleTable();
    writeFile("old.csv", "old");
    setAtomicWriteHook([](const std::string&) { return false; }); // a full disk
    EXPECT_FALSE(exportForecastCsv("old.csv", t, std::cout).written());
    // The hook outlives the call, so it is cleared before the next case, which must fail because
    // of its missing folder alone.
    setAtomicWriteHook({});
    EXPECT_EQ(readFile("old.csv"), "old");
    EXPECT_FALSE(exportForecastCsv("no-such-folder/out.csv", t, std::cout).written());
    EXPECT_FALSE(exists("no-such-folder/out.csv"));
}

} // namespace
} // namespace veltrana

#include "common/NumberFormat.h"
#include "common/TokenReader.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>

namespace veltrana {
namespace {

struct RealCase {
    float value;
    const char* file; // %g
    const char* list; // 15 digits, '.'
};

// Expected texts worked out from the float nearest each literal.
const RealCase kRealCases[] = {
    {0.1f, "0.1", "0.100000001490116"},
    {12.3f, "12.3", "12.3000001907349"},
    {1e6f, "1e+06", "1000000"},
    {0.0001f, "0.0001", "9.99999974737875E-5"},
    {1e-5f, "1e-05", "9.99999974737875E-6"},
    {-0.0f, "-0", "0"},
    {0.5f, "0.5", "0.5"},
    {2.3f, "2.3", "2.29999995231628"},
    {66.0f, "66", "66"},
    {123456.0f, "123456", "123456"},
    {1234567.0f, "1.23457e+06", "1234567"},
    {-3.25f, "-3.25", "-3.25"},
    {1.5e20f, "1.5e+20", "1.50000003006132E20"},
    {5e-5f, "5e-05", "4.99999987368938E-5"},
};

TEST(NumberFormat, RealsInFilesAndLists) {
    for (const auto& c : kRealCases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(formatReal(c.value), c.file);
        EXPECT_EQ(formatListNumber(static_cast<double>(c.value)), c.list);
    }
}

TEST(NumberFormat, ListFormOfDoubles) {
    EXPECT_EQ(formatListNumber(5e-5), "5E-5");
    EXPECT_EQ(formatListNumber(0.0001), "0.0001");
    EXPECT_EQ(formatListNumber(1.5e20), "1.5E20");
    EXPECT_EQ(formatListNumber(123456789012345.0), "123456789012345");
    EXPECT_EQ(formatListNumber(1234567890123456.0), "1.23456789012346E15");
    EXPECT_EQ(formatListNumber(0.1, ','), "0,1");
    EXPECT_EQ(formatListNumber(-2.5e-7, ','), "-2,5E-7");
    EXPECT_EQ(formatListNumber(999999999999999.9), "1E15");
}

class TokenReaderTest : public test::TempDirTest {};

TEST_F(TokenReaderTest, FailedReadLeavesTargetUnchanged) {
    writeFile("v.txt", "  12.3\n7 abc 4");
    TokenReader in("v.txt");
    float f = -1;
    int i = -1;
    EXPECT_TRUE(in.readInto(f));
    EXPECT_EQ(f, 12.3f);
    EXPECT_TRUE(in.readInto(i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(in.readInto(f)); // "abc"
    EXPECT_EQ(f, 12.3f);
    EXPECT_FALSE(in.atEnd());
    EXPECT_FALSE(in.readInto(i)); // stays failed: reading stops at the bad token
    EXPECT_EQ(i, 7);
}

// What a formatted read takes whole, and why it would not.
TEST_F(TokenReaderTest, TokensAreTold) {
    const struct {
        const char* token;
        TokenKind real;
        TokenKind integer;
    } cases[] = {
        {"12", TokenKind::Number, TokenKind::Number},
        {"+12", TokenKind::Number, TokenKind::Number},
        {"-0.5", TokenKind::Number, TokenKind::NotANumber},
        {"1e+06", TokenKind::Number, TokenKind::NotANumber},
        {"3.4e38", TokenKind::Number, TokenKind::NotANumber},
        {"1e39", TokenKind::OutOfRange, TokenKind::NotANumber},
        {"-1e400", TokenKind::OutOfRange, TokenKind::NotANumber},
        {"1e-50", TokenKind::Number, TokenKind::NotANumber}, // reads as zero
        {"2147483647", TokenKind::Number, TokenKind::Number},
        {"2147483648", TokenKind::Number, TokenKind::OutOfRange},
        {"nan", TokenKind::NotANumber, TokenKind::NotANumber},
        {"inf", TokenKind::NotANumber, TokenKind::NotANumber},
        {"0x10", TokenKind::NotANumber, TokenKind::NotANumber},
        {"5abc", TokenKind::NotANumber, TokenKind::NotANumber},
        {"++1", TokenKind::NotANumber, TokenKind::NotANumber},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(realToken(c.token), c.real) << c.token;
        EXPECT_EQ(integerToken(c.token), c.integer) << c.token;
    }
    EXPECT_EQ(splitTokens(" 1\t2\r\n\n3 "), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(TokenReaderTest, MissingFileAndEndOfFile) {
    float f = 5;
    TokenReader missing("nothing.txt");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.readInto(f));
    EXPECT_EQ(f, 5);

    writeFile("one.txt", "1e-05\r\n");
    TokenReader in("one.txt");
    EXPECT_EQ(in.readFloat(), 1e-5f);
    EXPECT_FALSE(in.readInto(f));
    EXPECT_EQ(f, 5);
    EXPECT_TRUE(in.atEnd());
}

} // namespace
} // namespace veltrana

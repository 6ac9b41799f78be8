#include "common/TextFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace veltrana {
namespace {

class TextFilesTest : public test::TempDirTest {};

TEST_F(TextFilesTest, LineCopyEndsEveryLineWithCrLf) {
    const struct {
        const char* source;
        const char* copy;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\rc\n", "a\r\nb\r\nc\r\n"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        writeFile("src", c.source);
        ASSERT_TRUE(copyLines("src", "dst"));
        EXPECT_EQ(readFile("dst"), c.copy);
    }
    EXPECT_FALSE(copyLines("missing", "dst2"));
    EXPECT_FALSE(exists("dst2"));
}

TEST_F(TextFilesTest, AtomicReplaceKeepsOldContentOnFailure) {
    writeFile("ans", "old\r\n");
    setAtomicWriteHook([](const std::string&) { return false; });
    EXPECT_FALSE(replaceFileAtomically("ans", "new\r\n"));
    setAtomicWriteHook({});
    EXPECT_EQ(readFile("ans"), "old\r\n");
    EXPECT_TRUE(replaceFileAtomically("ans", "new\r\n"));
    EXPECT_EQ(readFile("ans"), "new\r\n");
    EXPECT_FALSE(replaceFileAtomically("no-such-dir/ans", "x"));
}

TEST_F(TextFilesTest, ExistsAndDelete) {
    EXPECT_FALSE(fileExists("f"));
    deleteFile("f"); // silently skipped
    writeFile("f", "1");
    EXPECT_TRUE(fileExists("f"));
    deleteFile("f");
    EXPECT_FALSE(fileExists("f"));
}

} // namespace
} // namespace veltrana

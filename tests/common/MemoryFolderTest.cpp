// A folder in memory: the file helpers and the token reader work in it on the thread that
// entered it, and neither the disk nor another thread sees its entries.
#include "common/MemoryFolder.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

namespace veltrana {
namespace {

class MemoryFolderTest : public test::TempDirTest {};

TEST_F(MemoryFolderTest, HelpersWorkInTheFolderOfTheirThreadAlone) {
    writeFile("disk.txt", "on disk\n");
    MemoryFolder folder;
    {
        MemoryFolderScope scope(folder);
        EXPECT_FALSE(fileExists("disk.txt")); // the disk is out of sight
        ASSERT_TRUE(writeWholeFile("a.tmp", "1 2.5\n"));
        ASSERT_TRUE(appendToFile("a.tmp", "x\n"));
        ASSERT_TRUE(replaceFileAtomically("b.tmp", "b"));
        ASSERT_TRUE(writeLinesCrLf("c.tmp", {"7"}));
        EXPECT_TRUE(fileExists("a.tmp"));
        EXPECT_EQ(readWholeFile("a.tmp"), "1 2.5\nx\n");
        TokenReader in("a.tmp");
        EXPECT_EQ(in.readInt(), 1);
        EXPECT_EQ(in.readFloat(), 2.5f);
        EXPECT_EQ(in.readFloat(), std::nullopt);
        EXPECT_FALSE(TokenReader("missing.tmp").isOpen());
        int error = 0;
        EXPECT_FALSE(readWholeFileChecked("missing.tmp", &error));
        EXPECT_NE(error, 0);
        EXPECT_TRUE(deleteFile("b.tmp"));
        EXPECT_FALSE(fileExists("b.tmp"));
        // Another thread works on the disk meanwhile.
        bool seen = true;
        std::thread([&seen] { seen = fileExists("a.tmp") || !fileExists("disk.txt"); }).join();
        EXPECT_FALSE(seen);
    }
    EXPECT_EQ(folder.files.size(), 2u);
    EXPECT_EQ(folder.files["c.tmp"], "7\r\n");
    EXPECT_FALSE(fileExists("a.tmp"));
    EXPECT_EQ(test::folderFiles().size(), 1u); // nothing reached the disk
}

} // namespace
} // namespace veltrana

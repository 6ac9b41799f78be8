// The launcher that the desktop entry starts: it makes the workspace folder and starts
// the program installed beside it there.
#include "support/RunProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veltrana {
namespace {

namespace fs = std::filesystem;

class LauncherTest : public test::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directories("bin");
        fs::copy_file(std::string(VELTRANA_SOURCE_DIR) + "/ui/install/veltrana-start", "bin/veltrana-start");
        // A stand-in for the program: tells where it was started and with what.
        writeFile("bin/veltrana", "#!/bin/sh\npwd\necho \"$@\"\n");
        fs::permissions("bin/veltrana", fs::perms::owner_all);
        fs::permissions("bin/veltrana-start", fs::perms::owner_all);
        fs::create_directories("home");
    }
    test::ProcessResult launch(std::vector<std::string> args, const std::string& xdgDataHome) {
        args.insert(args.begin(), dir() + "/bin/veltrana-start");
        return test::runProcess(args, {{"HOME", dir() + "/home"}, {"XDG_DATA_HOME", xdgDataHome}});
    }
};

TEST_F(LauncherTest, StartsTheProgramInTheWorkspaceFolder) {
    struct Case {
        const char* what;
        std::string xdgDataHome;
        std::vector<std::string> args;
        std::string folder;
    };
    const std::string home = dir() + "/home";
    const Case cases[] = {
        {"XDG_DATA_HOME unset", test::kUnset, {}, home + "/.local/share/veltrana"},
        {"XDG_DATA_HOME empty", "", {}, home + "/.local/share/veltrana"},
        {"XDG_DATA_HOME set", dir() + "/data", {}, dir() + "/data/veltrana"},
        {"XDG_DATA_HOME relative, ignored", "rel", {}, home + "/.local/share/veltrana"},
        {"a folder of one's own, with a blank", test::kUnset, {dir() + "/my work"}, dir() + "/my work"},
        {"a folder that looks like an option", test::kUnset, {"-odd"}, dir() + "/-odd"},
    };
    for (const Case& c : cases) {
        const auto r = launch(c.args, c.xdgDataHome);
        EXPECT_EQ(r.exitStatus, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, c.folder + "\n\n") << c.what;
        EXPECT_TRUE(fs::is_directory(c.folder)) << c.what;
    }
}

TEST_F(LauncherTest, PassesFurtherArgumentsOnAndKeepsAnExistingFolder) {
    fs::create_directories("ws");
    writeFile("ws/ans", "abc\r\n");
    const auto r = launch({dir() + "/ws", "one", "two words"}, test::kUnset);
    EXPECT_EQ(r.out, dir() + "/ws\none two words\n");
    EXPECT_EQ(readFile("ws/ans"), "abc\r\n");
}

} // namespace
} // namespace veltrana

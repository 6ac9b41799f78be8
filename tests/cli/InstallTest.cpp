// "make install" into a temporary prefix: the installed programs work from there.
#include "support/RunProcess.h"
#include "support/TempDir.h"
#include "web/PageFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace veltrana {
namespace {

namespace fs = std::filesystem;

class InstallTest : public test::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // A blank in the prefix, as in a home folder of "Jane Doe".
        prefix = dir() + "/the prefix";
        const auto r =
            test::runProcess({VELTRANA_CMAKE_COMMAND, "--install", VELTRANA_BINARY_DIR, "--prefix", prefix});
        ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    }
    std::string prefix;
};

TEST_F(InstallTest, PutsEveryPartInItsPlace) {
    for (const char* program : {"bin/veltrana-cli", "bin/veltrana-start"}) {
        const fs::path p = prefix + "/" + program;
        ASSERT_TRUE(fs::exists(p)) << program;
        EXPECT_NE(fs::status(p).permissions() & fs::perms::owner_exec, fs::perms::none) << program;
    }
    for (const char* icon :
         {"share/icons/hicolor/scalable/apps/veltrana.svg", "share/icons/hicolor/16x16/apps/veltrana.png",
          "share/icons/hicolor/48x48/apps/veltrana.png", "share/icons/hicolor/256x256/apps/veltrana.png"})
        EXPECT_TRUE(fs::exists(prefix + "/" + icon)) << icon;

    // The desktop entry starts the installed launcher, quoted for the blank.
    const std::string entry = readFile(prefix + "/share/applications/veltrana.desktop");
    EXPECT_NE(entry.find("\nExec=\"" + prefix + "/bin/veltrana-start\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=veltrana\n"), std::string::npos);
}

TEST_F(InstallTest, InstalledProgramFindsItsHelpPages) {
    const std::string pages = web::pageFolder(prefix + "/bin/");
    EXPECT_EQ(pages, prefix + "/share/veltrana/");
    for (const char* page : {"help-e.htm", "help.htm", "myblank.htm"})
        EXPECT_TRUE(fs::exists(pages + page)) << page;
    EXPECT_FALSE(fs::exists(prefix + "/bin/help-e.htm"));
}

TEST_F(InstallTest, InstalledRunnerRunsAPlanInAnyFolder) {
    fs::create_directories("work");
    fs::current_path("work");
    const std::string cli = prefix + "/bin/veltrana-cli";
    EXPECT_NE(test::runProcess({cli, "--help"}).out.find("Usage:"), std::string::npos);
    writeFile("s.txt", "2\n4\n8\n16\n32\n64\n128\n256\n");
    const auto r =
        test::runProcess({cli, "run", "s.txt", "--trend", "1-8/8", "--forecast", "8,2", "--save", "p"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
    EXPECT_EQ(test::runProcess({cli, "list"}).out, "p\n");
}

} // namespace
} // namespace veltrana

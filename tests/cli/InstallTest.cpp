// "make install" into a temporary prefix: the installed programs work from there.
#include "support/RunProcess.h"
#include "support/TempDir.h"
#include "workfiles/PageFolder.h"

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
    for (const char* program : {"bin/veltrana-cli", "bin/veltrana-start", "bin/veltrana-chart"}) {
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

    // The picture comes from the chart tool beside the runner: a PNG of the asked size
    // (width and height stand big-endian at bytes 16 and 20).
    const auto c = test::runProcess(
        {cli, "forecast", "p", "--from", "8", "--steps", "3", "--chart", "p.png", "--chart-size", "300x200"});
    ASSERT_EQ(c.exitStatus, 0) << c.err;
    const std::string png = readFile("p.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto word = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(word(16), 300u);
    EXPECT_EQ(word(20), 200u);

    // A runner without the tool beside it does everything but the picture.
    fs::create_directories("alone");
    fs::copy_file(cli, "alone/veltrana-cli");
    const std::string alone = fs::absolute("alone/veltrana-cli").string();
    EXPECT_EQ(test::runProcess({alone, "forecast", "p", "--from", "8", "--steps", "2"}).exitStatus, 0);
    const auto missing =
        test::runProcess({alone, "forecast", "p", "--from", "8", "--steps", "2", "--chart", "q.svg"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("veltrana-chart cannot be started"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists("q.svg"));
}

} // namespace
} // namespace veltrana

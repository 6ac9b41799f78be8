// Every kind of target a user output can be pointed at, made in the test's folder.
#include "workfiles/UserOutput.h"
#include "workfiles/FitMode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace veltrana {
namespace {

namespace fs = std::filesystem;

class UserOutputTest : public test::TempDirTest {
  protected:
    static OutputResult write(const std::string& path, const std::string& content = "new") {
        std::ostringstream unused;
        return writeUserOutput(path, content, unused);
    }
    static bool isCharDevice(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    }
};

TEST_F(UserOutputTest, DashIsStandardOutputAndMakesNoFile) {
    std::ostringstream out;
    EXPECT_TRUE(writeUserOutput("-", "a,b\r\n", out).written());
    EXPECT_EQ(out.str(), "a,b\r\n");
    EXPECT_FALSE(exists("-"));
}

// A link is followed: its regular target gets the content and the link stays a link,
// in this folder or through a folder link; a link to nothing is refused.
TEST_F(UserOutputTest, LinksAreFollowedAndStayLinks) {
    fs::create_directory("elsewhere");
    writeFile("elsewhere/target.csv", "old");
    fs::create_symlink("elsewhere/target.csv", "link.csv");
    fs::create_directory_symlink("elsewhere", "dirlink");
    ASSERT_TRUE(write("link.csv", "one").written());
    EXPECT_TRUE(fs::is_symlink("link.csv"));
    EXPECT_EQ(readFile("elsewhere/target.csv"), "one");
    ASSERT_TRUE(write("dirlink/new.csv", "two").written());
    EXPECT_EQ(readFile("elsewhere/new.csv"), "two");

    fs::create_symlink("elsewhere/nothing.csv", "dangling.csv");
    const OutputResult dangling = write("dangling.csv");
    EXPECT_EQ(dangling.refusal, OutputRefusal::DanglingLink);
    EXPECT_EQ(outputRefusalReason(dangling, Language::English), "it is a link to nothing");
    EXPECT_FALSE(exists("elsewhere/nothing.csv"));
    EXPECT_TRUE(fs::is_symlink("dangling.csv"));
}

// A FIFO is written in place when a program reads it and refused, without waiting,
// when none does; a folder is refused; a device keeps its node and a full one is a
// failed write.
TEST_F(UserOutputTest, SpecialFilesAreWrittenInPlaceOrRefused) {
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    const OutputResult unread = write("fifo");
    EXPECT_EQ(unread.refusal, OutputRefusal::NoReader);
    EXPECT_EQ(outputRefusalReason(unread, Language::Russian), "этот канал никто не читает");
    const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(write("fifo", "piped").written());
    char buffer[16] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer), "piped");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo("fifo"));

    fs::create_directory("folder");
    EXPECT_EQ(write("folder").refusal, OutputRefusal::Folder);

    if (::mknod("null", S_IFCHR | 0666, ::makedev(1, 3)) != 0 || ::mknod("full", S_IFCHR | 0666, ::makedev(1, 7)) != 0)
        GTEST_SKIP() << "no device nodes can be made here";
    EXPECT_TRUE(write("null").written());
    EXPECT_TRUE(isCharDevice("null"));
    const OutputResult full = write("full");
    EXPECT_EQ(full.refusal, OutputRefusal::WriteFailed);
    EXPECT_EQ(outputRefusalReason(full, Language::English), "No space left on device");
    EXPECT_TRUE(isCharDevice("full"));
}

TEST_F(UserOutputTest, ASocketIsWrittenThroughAConnection) {
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string("sock").copy(address.sun_path, 4);
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    EXPECT_TRUE(write("sock", "sent").written());
    const int peer = ::accept(server, nullptr, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(::read(peer, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer), "sent");
    ::close(peer);
    ::close(server);
}

// The program's own files are refused by name, also through a link and before they
// exist, with what they are; nothing changes.
TEST_F(UserOutputTest, OwnFilesAreRefusedNamingWhatTheyAre) {
    writeFile("ans", "a\r\nb c\r\n");
    writeFile("data0.tmp", "1\n");
    fs::create_symlink("ans", "list-link");
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"ans", "it is the list of analyses"},
        {"list-link", "it is the list of analyses"},
        {"a.fln", "it is a file of the analysis a"},
        {"b c.chk", "it is a file of the analysis b c"},
        {"data0.tmp", "it is a working file of the program"},
        {"fitmode.tmp", "it is a working file of the program"},
        {".veltrana-lock", "it is the folder's lock"},
        {".veltrana-journal", "it is the folder's journal"},
        {".veltrana-new-1-1-ans", "it is a temporary file of the program"},
        {"enru", "it is the language file"},
    };
    const auto before = test::folderFiles();
    for (const auto& c : cases) {
        const OutputResult r = write(c.path);
        EXPECT_EQ(r.refusal, OutputRefusal::OwnFile) << c.path;
        EXPECT_EQ(outputRefusalReason(r, Language::English), c.reason) << c.path;
    }
    EXPECT_EQ(test::folderFiles(), before);
    // Another analysis's name with a member's extension is the user's.
    EXPECT_TRUE(write("c.fln").written());
}

} // namespace
} // namespace veltrana

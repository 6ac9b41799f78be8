// Several files replaced together through the folder's journal, and what a killed
// commit leaves for the next command.
#include "common/FolderLock.h"
#include "common/TextFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <sys/stat.h>
#include <cerrno>
#include <filesystem>
#include <map>
#include <random>

namespace veltrana {
namespace {

using Files = std::map<std::string, std::string>;

Files snapshot() {
    return test::folderFiles();
}

class FileJournalTest : public test::TempDirTest {
  protected:
    void TearDown() override {
        setCommitStepHook({});
        setAtomicWriteHook({});
        setFileFaultHook({});
        TempDirTest::TearDown();
    }

    // Old: a, b, c and d. New: a, b and c rewritten, d deleted, e created.
    static const Files& oldFiles() {
        static const Files files{
            {"a", "old a\r\n"}, {"b", "old b\r\n"}, {"c", "old c\r\n"}, {"d", "old d\r\n"}};
        return files;
    }
    static const Files& newFiles() {
        static const Files files{
            {"a", "new a\r\n"}, {"b", "new b\r\n"}, {"c", "new c\r\n"}, {"e", "new e\r\n"}};
        return files;
    }
    void writeOld() {
        for (const auto& [name, content] : oldFiles())
            writeFile(name, content);
    }
    // The batch that turns the old files into the new ones: five steps.
    static bool commitNew() {
        FileBatch batch;
        for (const auto& [name, content] : newFiles())
            if (!batch.stage(name, content)) return false;
        batch.remove("d");
        return batch.commit();
    }
};

TEST_F(FileJournalTest, CommitReplacesEverythingAndLeavesNoHousekeepingFiles) {
    writeOld();
    ASSERT_TRUE(commitNew());
    EXPECT_EQ(snapshot(), newFiles());
}

// A process killed before each step of the commit: the journal is complete by then, so
// the next command carries out the rest, whatever was done already.
TEST_F(FileJournalTest, KilledAtEveryStepIsRolledForward) {
    for (int k = 1; k <= 5; ++k) {
        for (const auto& e : std::filesystem::directory_iterator("."))
            std::filesystem::remove(e.path());
        writeOld();
        int step = 0;
        setCommitStepHook([&](const std::string&) { return ++step < k; });
        EXPECT_FALSE(commitNew()) << k;
        setCommitStepHook({});
        EXPECT_TRUE(exists(kJournalFile)) << k;

        const RecoveryResult r = recoverFolder();
        EXPECT_EQ(r.status, RecoveryStatus::RolledForward) << k;
        EXPECT_EQ(snapshot(), newFiles()) << k;
        // A second recovery finds nothing to do.
        EXPECT_EQ(recoverFolder().status, RecoveryStatus::Clean) << k;
    }
}

// A journal cut short or damaged at any byte was never complete: no rename had begun,
// so the old files stay and the temporaries go.
TEST_F(FileJournalTest, IncompleteOrDamagedJournalKeepsTheOldFiles) {
    writeOld();
    setCommitStepHook([](const std::string&) { return false; });
    ASSERT_FALSE(commitNew());
    setCommitStepHook({});
    const Files left = snapshot(); // old files, journal, temporaries
    const std::string journal = left.at(kJournalFile);
    ASSERT_GT(journal.size(), 40u);
    EXPECT_EQ(left.size(), oldFiles().size() + 1 + newFiles().size());

    const auto restore = [&](const std::string& journalText) {
        for (const auto& e : std::filesystem::directory_iterator("."))
            std::filesystem::remove(e.path());
        for (const auto& [name, content] : left)
            writeFile(name, content);
        writeFile(kJournalFile, journalText);
    };
    std::mt19937 random(13);
    std::vector<std::string> damaged;
    for (std::size_t cut = 0; cut < journal.size(); ++cut)
        damaged.push_back(journal.substr(0, cut));
    for (int i = 0; i < 200; ++i) {
        std::string text = journal;
        const std::size_t at = random() % text.size();
        text[at] = static_cast<char>(text[at] ^ (1 + random() % 255));
        damaged.push_back(text);
    }
    damaged.push_back(journal + "x");
    for (const std::string& text : damaged) {
        restore(text);
        const RecoveryResult r = recoverFolder();
        ASSERT_EQ(r.status, RecoveryStatus::Discarded) << text.size();
        ASSERT_EQ(r.temporariesRemoved, static_cast<int>(newFiles().size()));
        ASSERT_EQ(snapshot(), oldFiles()) << text.size();
    }
    restore(journal);
    EXPECT_EQ(recoverFolder().status, RecoveryStatus::RolledForward);
    EXPECT_EQ(snapshot(), newFiles());
}

// A temporary of a process still running (here the test's parent, a program exporting
// into this folder) is its live file and stays.
TEST_F(FileJournalTest, StrayTemporariesGoAndOtherHiddenFilesStay) {
    const std::string live = std::string(kTemporaryPrefix) + std::to_string(::getppid()) + "-1-out.csv";
    writeFile(std::string(kTemporaryPrefix) + test::goneProcessId() + "-1-ans", "half");
    writeFile(live, "being written");
    writeFile(".veltrana-lock", "");
    writeFile(".ans.tmp-1-1", "not ours");
    const RecoveryResult r = recoverFolder();
    EXPECT_EQ(r.status, RecoveryStatus::Clean);
    EXPECT_EQ(r.temporariesRemoved, 1);
    EXPECT_EQ(snapshot(), (Files{{".veltrana-lock", ""}, {".ans.tmp-1-1", "not ours"}, {live, "being written"}}));
}

// A target that is a folder would make every rename after the journal fail: it is
// found before anything changes.
TEST_F(FileJournalTest, FolderInTheWayChangesNothing) {
    writeOld();
    std::filesystem::create_directory("e");
    EXPECT_FALSE(commitNew());
    std::filesystem::remove("e");
    EXPECT_EQ(snapshot(), oldFiles());

    FileBatch batch;
    std::filesystem::create_directory("x");
    ASSERT_TRUE(batch.stage("a", "1"));
    batch.remove("x");
    EXPECT_FALSE(batch.commit());
    EXPECT_EQ(batch.fault().file, "x");
    EXPECT_EQ(batch.fault().error, EISDIR);
}

TEST_F(FileJournalTest, FailedStagingLeavesNoTemporary) {
    writeOld();
    setAtomicWriteHook([](const std::string& path) { return path != "c"; });
    EXPECT_FALSE(commitNew());
    EXPECT_EQ(snapshot(), oldFiles());
}

TEST_F(FileJournalTest, SecondLockInTheFolderIsRefusedUntilTheFirstLetsGo) {
    FolderLock first;
    ASSERT_EQ(first.acquire(), LockStatus::Held);
    FolderLock second; // another open of the lock file: another program as far as flock goes
    EXPECT_EQ(second.acquire(), LockStatus::Busy);
    EXPECT_FALSE(enterFolder(second, false).ready());
    first.release();
    const FolderEntry entry = enterFolder(second, false);
    EXPECT_TRUE(entry.ready());
    EXPECT_EQ(entry.lock, LockStatus::Held);
    EXPECT_EQ(folderDisplayName(), dir());
}

// A lock file that is a link (to nothing, or to a file elsewhere) or not a regular
// file is not taken and nothing is made for it; the entry names it and goes no further.
TEST_F(FileJournalTest, ALockThatCannotBeTakenIsNamedAndNothingIsTouched) {
    namespace fs = std::filesystem;
    fs::create_directory("outside");
    writeFile(kJournalFile, "veltrana-journal 1\n"); // a live program's, half written
    for (const auto& [make, error] : std::vector<std::pair<std::function<void()>, int>>{
             {[] { fs::create_symlink("outside/lock", kLockFile); }, kErrorSymbolicLink},
             {[] { ASSERT_EQ(::mkfifo(kLockFile, 0600), 0); }, kErrorNotRegular},
             {[] { fs::create_directory(kLockFile); }, EISDIR}}) {
        make();
        FolderLock lock;
        const FolderEntry entry = enterFolder(lock, false);
        EXPECT_EQ(entry.lock, LockStatus::Unavailable) << error;
        EXPECT_EQ(entry.lockFault.error, error);
        EXPECT_EQ(entry.lockFault.file, kLockFile);
        EXPECT_FALSE(entry.readOnly);
        EXPECT_FALSE(entry.ready());
        EXPECT_EQ(readFile(kJournalFile), "veltrana-journal 1\n");
        EXPECT_TRUE(fs::is_empty("outside"));
        fs::remove(kLockFile);
    }
}

// A journal that is a FIFO, a link or unreadable is left alone and named, never waited
// for; a regular one that fails to parse is dropped as before.
TEST_F(FileJournalTest, AJournalThatCannotBeReadIsLeftAloneAndNamed) {
    namespace fs = std::filesystem;
    ASSERT_EQ(::mkfifo(kJournalFile, 0600), 0);
    RecoveryResult r = recoverFolder();
    EXPECT_EQ(r.status, RecoveryStatus::Failed);
    EXPECT_TRUE(r.journalStuck);
    EXPECT_EQ(r.fault.error, kErrorNotRegular);
    EXPECT_TRUE(fs::is_fifo(kJournalFile));
    fs::remove(kJournalFile);

    writeFile("journal-elsewhere", "x");
    fs::create_symlink("journal-elsewhere", kJournalFile);
    EXPECT_EQ(recoverFolder().fault.error, kErrorSymbolicLink);
    EXPECT_TRUE(fs::is_symlink(kJournalFile));
    fs::remove(kJournalFile);

    writeFile(kJournalFile, "garbage");
    setFileFaultHook([](FileOperation op, const std::string&) { return op == FileOperation::Read ? EIO : 0; });
    r = recoverFolder();
    setFileFaultHook({});
    EXPECT_EQ(r.status, RecoveryStatus::Failed);
    EXPECT_EQ(r.fault.error, EIO);
    EXPECT_EQ(readFile(kJournalFile), "garbage");
    EXPECT_EQ(recoverFolder().status, RecoveryStatus::Discarded);
}

// Once the journal is complete a failed rename leaves the change decided: the fault
// says so, and the next recovery completes it.
TEST_F(FileJournalTest, AFailureAfterTheJournalIsMarkedDecided) {
    writeOld();
    setFileFaultHook([](FileOperation op, const std::string& path) {
        return op == FileOperation::Rename && path == "b" ? EIO : 0;
    });
    FileBatch batch;
    for (const auto& [name, content] : newFiles())
        ASSERT_TRUE(batch.stage(name, content));
    batch.remove("d");
    EXPECT_FALSE(batch.commit());
    setFileFaultHook({});
    EXPECT_TRUE(batch.fault().decided);
    EXPECT_EQ(batch.fault().file, "b");
    EXPECT_EQ(recoverFolder().status, RecoveryStatus::RolledForward);
    EXPECT_EQ(snapshot(), newFiles());

    // Before the journal nothing is decided.
    std::filesystem::remove("e");
    writeOld();
    setFileFaultHook([](FileOperation op, const std::string& path) {
        return op == FileOperation::Sync && path == "." ? EIO : 0;
    });
    EXPECT_FALSE(commitNew());
    setFileFaultHook({});
    EXPECT_EQ(snapshot(), oldFiles());
}

} // namespace
} // namespace veltrana

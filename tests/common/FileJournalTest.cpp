// Several files replaced together through the folder's journal, and what a killed
// commit leaves for the next command.
#include "common/FolderLock.h"
#include "common/TextFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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

TEST_F(FileJournalTest, StrayTemporariesGoAndOtherHiddenFilesStay) {
    writeFile(std::string(kTemporaryPrefix) + "123-1-ans", "half");
    writeFile(".veltrana-lock", "");
    writeFile(".ans.tmp-1-1", "not ours");
    const RecoveryResult r = recoverFolder();
    EXPECT_EQ(r.status, RecoveryStatus::Clean);
    EXPECT_EQ(r.temporariesRemoved, 1);
    EXPECT_EQ(snapshot(), (Files{{".veltrana-lock", ""}, {".ans.tmp-1-1", "not ours"}}));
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

} // namespace
} // namespace veltrana

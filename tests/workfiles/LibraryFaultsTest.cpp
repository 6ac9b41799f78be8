// Saved analyses against killed saves, damaged members and folders in the way.
#include "common/TextFiles.h"
#include "session/Forecast.h"
#include "i18n/Language.h"
#include "workfiles/AnalysisLibrary.h"
#include "workfiles/LibraryFiles.h"
#include "session/LibraryTexts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <map>
#include <tuple>

namespace veltrana {
namespace {

using Files = std::map<std::string, std::string>;

// Taken before and after a command, two of these compare in one step, which shows that a refused
// command changed nothing in the folder.
Files snapshot() {
    return test::folderFiles();
}

// The members of `name` only.
Files members(const std::string& name) {
    // Keyed by the extension alone. A member that does not exist gets no entry, so it differs from
    // one that is empty.
    Files set;
    for (const AnalysisMember& m : kAnalysisMembers)
        if (fileExists(name + m.extension)) set[m.extension] = readWholeFile(name + m.extension);
    return set;
}

class LibraryFaultsTest : public test::TempDirTest {
  protected:
    // The hooks are not tied to the fixture object. A failed ASSERT leaves a test before its own
    // reset, and the hook would then act on the next test. They are cleared before the base class
    // tears down, so that step runs without them.
    void TearDown() override {
        setCommitStepHook({});
        setAtomicWriteHook({});
        setFileFaultHook({});
        TempDirTest::TearDown();
    }
};

// An overwrite of "ovr" killed before each of its renames: before the next command the
// old members may still be there; after it, "ovr" is the new analysis, whole.
TEST_F(LibraryFaultsTest, SaveKilledAtEveryRenameEndsWholeAfterTheNextCommand) {
    test::writeSavedAnalysis("ovr", "old.txt");
    writeFile("ans", "ovr\r\n");
    const Files oldSet = members("ovr");
    test::writeRunFiles();
    writeFile("data0.tmp", "5\n6\n7\n8\n");
    writeFile("par.tmp", "0.25\n1\n");
    // "ovr" is already in the list; with this starting value the click saves over it.
    std::int32_t saveState = kSaveConfirmed - 1;
    ASSERT_EQ(saveClick(saveState, "ovr").outcome, SaveClickOutcome::Saved);
    const Files newSet = members("ovr");
    // If both sets were equal, the checks in the loop could not tell the old analysis from the new
    // one.
    ASSERT_NE(newSet, oldSet);

    // Round k stops the save at its k-th rename: the hook lets k - 1 of them pass and then returns
    // false. With k = 1 nothing has been renamed yet, with k = 3 two renames are done.
    for (int k = 1; k <= 8; ++k) {
        // The round before ended with the new members in place, so the old ones are put back
        // first.
        for (const auto& [extension, content] : oldSet)
            writeFile("ovr" + extension, content);
        int renames = 0;
        setCommitStepHook([&](const std::string&) { return ++renames < k; });
        saveState = kSaveAsked;
        EXPECT_EQ(saveClick(saveState, "ovr").outcome, SaveClickOutcome::WriteFailed) << k;
        // The hook has to go before recovery, which must be able to finish the renames the save
        // left undone.
        setCommitStepHook({});
        // The click reported WriteFailed, yet the next command completes the save instead of
        // undoing it. The old members are not to be expected after a failed save that got as far
        // as its renames.
        EXPECT_EQ(recoverFolder().status, RecoveryStatus::RolledForward) << k;
        EXPECT_EQ(members("ovr"), newSet) << k;
        // The name was in the list before, so finishing the save must not add it a second time.
        EXPECT_EQ(readFile("ans"), "ovr\r\n") << k;
        AnalysisState state;
        EXPECT_EQ(openAnalysis(state, std::string("ovr")).status, OpenStatus::Opened) << k;
    }
}

struct Damage {
    const char* member;  // extension
    const char* content; // nullptr: the member is removed
    MemberFault fault;
    // Place of the bad value in the member, counted from 1, with one value a line. 0 means the
    // position is not compared.
    int position;
};

// Each damaged member is refused naming it, and nothing in the folder or the state
// changes. The saved analysis is trend, ARIMA(1, 0, 0) of four values.
TEST_F(LibraryFaultsTest, DamagedMembersAreRefusedAndChangeNothing) {
    // Some rows sit right at a limit. A length must lie between 1 and 999, so 0 and 1000 fail.
    // 1e39 is a well-formed number but above the largest float, about 3.4e38, hence OutOfRange and
    // not NotANumber. In ".ana" a 7 followed by another step is faulted at the 7, and nine steps
    // plus one more are too many. The first short ".tre" row has seven numbers and lacks the
    // eighth.
    const Damage cases[] = {
        {".fln", nullptr, MemberFault::Missing, 0},
        {".fln", "", MemberFault::Empty, 0},
        {".fll", "", MemberFault::Empty, 0},
        {".fll", "four\r\n", MemberFault::NotANumber, 1},
        {".fll", "0\r\n", MemberFault::BadLength, 0},
        {".fll", "1000\r\n", MemberFault::BadLength, 0},
        {".dat", nullptr, MemberFault::Missing, 0},
        {".dat", "", MemberFault::Empty, 0},
        {".dat", "1\r\n2\r\nx\r\n4\r\n", MemberFault::NotANumber, 3},
        {".dat", "1\r\n1e39\r\n3\r\n4\r\n", MemberFault::OutOfRange, 2},
        {".dat", "1\r\n2\r\n3\r\n", MemberFault::TooFewValues, 0},
        {".ana", "", MemberFault::Empty, 0},
        {".ana", "7\r\n1\r\n", MemberFault::BadStep, 1},
        {".ana", "1\r\n3\r\n", MemberFault::BadStep, 2},
        {".ana", "1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n7\r\n", MemberFault::TooManySteps, 0},
        {".arm", nullptr, MemberFault::Missing, 0},
        {".arm", "4\r\n0\r\n0\r\n1\r\n0\r\n", MemberFault::TooFewValues, 0},
        {".arm", "4\r\n0\r\n0\r\n99\r\n0\r\n0.5\r\n2.3\r\n0.0001\r\n2\r\n1e+06\r\n66\r\n",
         MemberFault::BadRecord, 4},
        {".par", nullptr, MemberFault::Missing, 0},
        {".par", "", MemberFault::Empty, 0},
        {".par", "0.5\r\n", MemberFault::TooFewValues, 0},
        {".par", "0.5\r\nnan\r\n", MemberFault::NotANumber, 2},
        {".tre", nullptr, MemberFault::Missing, 0},
        {".tre", "", MemberFault::TooFewBlocks, 0},
        {".tre", "1\r\n4\r\n1\r\n4\r\n4\r\n1\r\n4\r\n", MemberFault::TooFewBlocks, 0},
        {".tre", "1\r\n4\r\nx\r\n", MemberFault::NotANumber, 3},
        {".tre", "5\r\n4\r\n1\r\n4\r\n4\r\n1\r\n4\r\n314159\r\n", MemberFault::BadRecord, 1},
        {".pex", nullptr, MemberFault::Missing, 0},
        {".pex", "0.1\r\n", MemberFault::TooFewValues, 0},
        // The seasonal part and the fit's note, when there.
        {".sea", "", MemberFault::Empty, 0},
        {".sea", "12\r\n1\r\n", MemberFault::TooFewValues, 0},
        {".sea", "12\r\nx\r\n1\r\n0\r\n0.5\r\n", MemberFault::NotANumber, 2},
        {".sea", "12\r\n3\r\n1\r\n0\r\n0.5\r\n", MemberFault::BadRecord, 2},
        {".sea", "12\r\n1\r\n1\r\n0\r\n", MemberFault::TooFewValues, 0},
        {".sea", "12\r\n1\r\n1\r\n0\r\nnan\r\n", MemberFault::NotANumber, 5},
        {".fit", "", MemberFault::Empty, 0},
        {".fit", "garbage\r\n", MemberFault::BadNote, 0},
        {".fit", "method designed\r\npasses 7\r\n", MemberFault::BadNote, 0},
    };
    // The current analysis, which the refused open must leave alone.
    test::writeRunFiles();
    // Data unlike that of "d", so that even a partly restored analysis would show up in the
    // snapshot.
    writeFile("data0.tmp", "9\n9\n9\n9\n");
    writeFile("ans", "d\r\n");
    AnalysisState state;
    state.seriesLength = 4;
    state.resultsReady = 1;
    state.stepCount = 2;
    state.importedFileName = state.currentDataFile = "series.txt";
    for (const Damage& c : cases) {
        const std::string member = std::string("d") + c.member;
        // ".sea" and ".fit" are optional. A row that writes one would otherwise leave its damage
        // behind for the rows after it, and those would fail for the wrong reason.
        deleteFile("d.sea");
        deleteFile("d.fit");
        test::writeSavedAnalysis("d");
        // Null and "" are different cases: a removed member is Missing, an empty one is Empty or,
        // for ".tre", TooFewBlocks.
        if (c.content)
            writeFile(member, c.content);
        else
            deleteFile(member);
        // Taken after the damage is done, so the comparison below covers only what openAnalysis
        // itself does.
        const Files before = snapshot();
        const AnalysisState kept = state;
        const OpenResult r = openAnalysis(state, std::string("d"));
        EXPECT_EQ(r.status, OpenStatus::Damaged) << member << " " << (c.content ? c.content : "(none)");
        EXPECT_EQ(r.check.fault, c.fault) << member;
        EXPECT_EQ(r.check.file, member);
        if (c.position) {
            EXPECT_EQ(r.check.position, c.position) << member;
        }
        EXPECT_EQ(snapshot(), before) << member;
        EXPECT_EQ(std::tie(state.stepCount, state.resultsReady, state.seriesLength, state.currentDataFile),
                  std::tie(kept.stepCount, kept.resultsReady, kept.seriesLength, kept.currentDataFile));
        // The message has to carry the member's file name, as the user has no other way to learn
        // which file is bad.
        EXPECT_NE(libraryTexts::openFailure(r, Language::English).find(member), std::string::npos)
            << libraryTexts::openFailure(r, Language::English);
    }
    // A plan without ARIMA reads no ARIMA members, so their damage does not matter.
    test::writeSavedAnalysis("d");
    // The only step left is a trend, so the unreadable "d.par" and the absent "d.arm" are not
    // looked at.
    writeFile("d.ana", "1\r\n");
    writeFile("d.par", "garbage");
    deleteFile("d.arm");
    EXPECT_EQ(openAnalysis(state, std::string("d")).status, OpenStatus::Opened);
}

// A member that is a folder, a FIFO, a link or unreadable is refused naming it, without
// waiting on the FIFO; a good seasonal part and note open.
TEST_F(LibraryFaultsTest, SpecialMembersAndReadErrorsAreRefused) {
    namespace fs = std::filesystem;
    writeFile("ans", "d\r\n");
    AnalysisState state;
    // Each kind pairs a way to spoil the member with the error expected for it. A folder and a
    // failed read come back as the system's errno values, while the FIFO and the link have codes
    // of the program's own. For the failed read the file is ordinary, and the hook returns EIO for
    // that one path only.
    const std::pair<std::function<void(const std::string&)>, int> kinds[] = {
        {[](const std::string& m) { fs::create_directory(m); }, EISDIR},
        {[](const std::string& m) { ASSERT_EQ(::mkfifo(m.c_str(), 0600), 0); }, kErrorNotRegular},
        {[](const std::string& m) { fs::create_symlink("series.txt", m); }, kErrorSymbolicLink},
        {[](const std::string& m) {
             writeFile(m, "1\r\n");
             setFileFaultHook([m](FileOperation op, const std::string& path) {
                 return op == FileOperation::Read && path == m ? EIO : 0;
             });
         },
         EIO},
    };
    // ".sea" may be absent, but once something of that name is there it must be readable like the
    // required members.
    for (const char* extension : {".fll", ".dat", ".sea"})
        for (const auto& [make, error] : kinds) {
            const std::string member = std::string("d") + extension;
            test::writeSavedAnalysis("d");
            // The good member has to go first, because mkfifo and create_symlink fail on a name
            // that exists.
            fs::remove(member);
            make(member);
            const Files before = snapshot();
            const OpenResult r = openAnalysis(state, std::string("d"));
            setFileFaultHook({});
            EXPECT_EQ(r.status, OpenStatus::Damaged) << member << " " << error;
            EXPECT_EQ(r.check.fault, MemberFault::Unreadable) << member << " " << error;
            EXPECT_EQ(r.check.error, error) << member;
            EXPECT_EQ(r.check.file, member);
            EXPECT_EQ(snapshot(), before) << member;
            fs::remove_all(member);
        }
    test::writeSavedAnalysis("d");
    // The same five lines that the damaged ".sea" rows of the test above vary, here in their valid
    // form.
    writeFile("d.sea", "12\r\n1\r\n1\r\n0\r\n0.5\r\n");
    writeFile("d.fit", "method designed\r\npasses 7\r\nstop converged\r\nreflections 0\r\npar.tmp:\r\n0.5\r\n0\r\n");
    ASSERT_EQ(openAnalysis(state, std::string("d")).status, OpenStatus::Opened);
    EXPECT_EQ(readFile("seasonal.tmp"), "12\r\n1\r\n1\r\n0\r\n0.5\r\n");
}

// A save writes the checksums of its members in the same step; damage that still
// parses is then refused naming the member, and a foreign member too. A working file
// that cannot be read is a refused save, never an empty member.
TEST_F(LibraryFaultsTest, ChecksumsFindDamageThatParses) {
    test::writeRunFiles();
    writeFile("ans", "");
    ASSERT_EQ(writeAnalysisSet("s", true), WriteStatus::Written);
    const std::string sums = readFile("s.chk");
    // The first line is 20 characters plus CR LF, which makes 22 bytes.
    EXPECT_EQ(sums.substr(0, 22), "veltrana-checksums 1\r\n");
    // A member's entry gives its extension and then its size in bytes: "4\r\n" is 3 bytes long.
    EXPECT_NE(sums.find(".fll 3 "), std::string::npos) << sums; // "4\r\n"
    AnalysisState state;
    ASSERT_EQ(openAnalysis(state, std::string("s")).status, OpenStatus::Opened);

    // Most of these contents would pass as members: 3 is a valid length, a plan of one trend step
    // is valid, and five values are more than the four needed. "s.sea" was not part of the save,
    // so its mere presence is a mismatch. In "s.chk" the size is not a number, which faults the
    // checksum file itself, and a removed member is still reported as Missing.
    const struct {
        const char* member;
        const char* content; // nullptr: the member goes
        MemberFault fault;
        const char* file;
    } cases[] = {
        {"s.fll", "3\r\n", MemberFault::ChecksumMismatch, "s.fll"},
        {"s.ana", "1\r\n", MemberFault::ChecksumMismatch, "s.ana"},
        {"s.dat", "1\r\n2\r\n3\r\n4\r\n5\r\n", MemberFault::ChecksumMismatch, "s.dat"},
        {"s.sea", "12\r\n0\r\n0\r\n0\r\n", MemberFault::ChecksumMismatch, "s.sea"},
        {"s.chk", "veltrana-checksums 1\r\n.fll x 0\r\n", MemberFault::ChecksumDamaged, "s.chk"},
        {"s.par", nullptr, MemberFault::Missing, "s.par"},
    };
    const Files saved = snapshot();
    for (const auto& c : cases) {
        if (c.content)
            writeFile(c.member, c.content);
        else
            deleteFile(c.member);
        const Files before = snapshot();
        const OpenResult r = openAnalysis(state, std::string("s"));
        EXPECT_EQ(r.check.fault, c.fault) << c.member;
        EXPECT_EQ(r.check.file, c.file) << c.member;
        EXPECT_EQ(snapshot(), before) << c.member;
        // Writing the saved files back repairs changed and deleted members but removes nothing, so
        // the added "s.sea" needs its own delete.
        for (const auto& [name, content] : saved)
            writeFile(name, content);
        deleteFile("s.sea");
    }
    // The analysis without its checksums is checked as before and opens.
    deleteFile("s.chk");
    EXPECT_EQ(openAnalysis(state, std::string("s")).status, OpenStatus::Opened);

    // Only reading the ARIMA parameters fails; the other working files can be read. The save must
    // still write no member of "t" at all, and the fault names the working file and not the member
    // it would have become.
    setFileFaultHook([](FileOperation op, const std::string& path) {
        return op == FileOperation::Read && path == files::kArimaParams ? EIO : 0;
    });
    const Files before = snapshot();
    FileFault fault;
    EXPECT_EQ(writeAnalysisSet("t", true, &fault), WriteStatus::WriteFailed);
    setFileFaultHook({});
    EXPECT_EQ(fault.file, files::kArimaParams);
    EXPECT_EQ(fault.error, EIO);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(LibraryFaultsTest, DamageIsToldWithTheMemberInBothLanguages) {
    // The message is built from the fault, file, expected and found fields; no file is read for
    // it.
    MemberCheck c;
    c.fault = MemberFault::TooFewValues;
    c.file = "nile.dat";
    c.expected = 100;
    c.found = 0;
    EXPECT_EQ(libraryTexts::damagedAnalysis("nile", c, Language::English),
              "The analysis \"nile\" cannot be opened: nile.dat holds 0 values where 100 are needed");
    EXPECT_EQ(libraryTexts::damagedAnalysis("nile", c, Language::Russian),
              "Анализ \"nile\" не открыт: в nile.dat значений 0, а нужно 100");
}

// "ans" a folder, a working file a folder: refused before anything changes, naming it.
TEST_F(LibraryFaultsTest, FoldersInTheWayAreNamedAndNothingChanges) {
    test::writeRunFiles();
    std::filesystem::create_directory("ans");
    Files before = snapshot();
    std::int32_t saveState = kSaveIdle;
    // "new" is not a saved name, so this click has no overwrite to ask about and goes straight to
    // the write.
    const SaveClickResult saved = saveClick(saveState, "new");
    EXPECT_EQ(saved.outcome, SaveClickOutcome::WriteFailed);
    EXPECT_EQ(saved.fault.file, "ans");
    EXPECT_EQ(snapshot(), before);
    // A list that cannot be read is reported as such, not as an empty list; otherwise a later save
    // could replace it with a single name.
    EXPECT_FALSE(readAnalysisList().readable);
    std::filesystem::remove("ans");

    test::writeSavedAnalysis("s");
    deleteFile("par.tmp");
    // The folder sits where the open has to put the ARIMA parameters. That must be noticed before
    // any other working file is replaced, or the folder would hold a mix of two analyses.
    std::filesystem::create_directory("par.tmp");
    before = snapshot();
    AnalysisState state;
    state.resultsReady = 1;
    const OpenResult opened = openAnalysis(state, std::string("s"));
    EXPECT_EQ(opened.status, OpenStatus::WriteFailed);
    EXPECT_EQ(opened.fault.file, "par.tmp");
    EXPECT_EQ(snapshot(), before);
    // Results that were ready stay ready, because the state still belongs to the working files
    // left in place.
    EXPECT_EQ(state.resultsReady, 1);
    EXPECT_EQ(libraryTexts::openFailure(opened, Language::English),
              "Write failed, the analysis was not opened: par.tmp (Is a directory)");
}

// A trend-only analysis saved over a trend, ARIMA one of the same name leaves the old
// ARIMA members on disk (a save writes only the members it has); opened, it must
// forecast as it did when it was saved, not with the old ARIMA model.
TEST_F(LibraryFaultsTest, OlderMembersTheSavedPlanDoesNotUseAreNotRestored) {
    test::writeSavedAnalysis("x");
    writeFile("ans", "x\r\n");
    test::writeRunFiles();
    // Without these two files and with a plan of step 1 alone, the run is a trend-only one, while
    // the "x" on disk still has its ARIMA members.
    deleteFile("arma.tmp");
    deleteFile("par.tmp");
    writeFile("analysis.tmp", "1\n");
    AnalysisState state;
    state.seriesLength = 4;
    state.resultsReady = 1;
    const ForecastRequest request{3, 4, 1};
    // The forecast is taken before the save and serves as the reference for the one after opening.
    const ForecastOutcome saved = computeForecast(state, request);
    ASSERT_EQ(saved.status, ForecastStatus::Done);
    std::int32_t saveState = kSaveAsked;
    ASSERT_EQ(saveClick(saveState, "x").outcome, SaveClickOutcome::Saved);
    ASSERT_TRUE(exists("x.arm")); // the older member stays, as a save leaves it

    // ARIMA files from another run, with parameters of their own. Opening "x" has to delete them
    // as well as ignore "x.arm"; if either reached the working files, the forecast below could
    // differ.
    writeFile("arma.tmp", test::runFiles().at("arma.tmp"));
    writeFile("par.tmp", "0.9\n5\n");
    ASSERT_EQ(openAnalysis(state, std::string("x")).status, OpenStatus::Opened);
    EXPECT_FALSE(exists("arma.tmp"));
    EXPECT_FALSE(exists("par.tmp"));
    EXPECT_EQ(computeForecast(state, request).listValues, saved.listValues);
}

TEST_F(LibraryFaultsTest, DeleteRemovesEveryLineOfTheName) {
    test::writeSavedAnalysis("a");
    writeFile("ans", "a\r\nb\r\na\r\n");
    // The index counts from 0, so 2 picks the second "a". Both lines of that name go, since they
    // share one set of member files and a line left behind would name an analysis that no longer
    // exists.
    const DeleteResult r = deleteAnalysis(readAnalysisList().names, 2);
    EXPECT_EQ(r.status, DeleteStatus::Deleted);
    EXPECT_EQ(r.remaining, std::vector<std::string>{"b"});
    EXPECT_EQ(readFile("ans"), "b\r\n");
    EXPECT_TRUE(members("a").empty());
}

} // namespace
} // namespace veltrana

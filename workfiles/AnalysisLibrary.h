#pragma once
// The analysis library: an analysis saved under a short name is a set of copies of the
// working files (name + ".fln", ".fll", ".tre", ".arm", ".par", ".pex", ".dat", ".ana",
// see kAnalysisMembers), and the list file "ans" names the saved analyses, one per line.
// Shared by the windows and the command-line runner; the texts of the outcomes live in
// session/LibraryTexts.h.
//
// Nothing here writes a file in place: members, "ans" and the working files an open
// restores are written to temporary files first and renamed over the old ones together
// through the folder's journal (common/TextFiles.h, FileBatch), so a failed write (a full
// disk) or a killed process leaves either every old file or every new one. The caller
// holds the folder's lock (common/FolderLock.h).
#include "common/TextFiles.h"
#include "workfiles/AnalysisState.h"
#include "workfiles/MemberCheck.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// The longest name, in characters (not bytes: names are UTF-8).
constexpr int kMaxAnalysisNameLength = 7;

enum class NameCheck {
    Valid,
    Empty,
    TooLong,          // more than kMaxAnalysisNameLength characters
    Separator,        // holds '/' or '\' and would reach into another folder
    ControlCharacter, // NUL or another control character, or bytes that are not UTF-8
    DotName           // "." or ".."
};

// Whether the name may become the first part of the member file names. Blanks and
// every other printable character are allowed.
NameCheck checkAnalysisName(const std::string& name);

// The list file "ans" as read: its lines are the names. A missing "ans" is an empty
// list; one that exists but cannot be read (or is a folder) is not (readable false).
struct AnalysisList {
    bool readable = true;
    FileFault fault; // readable false: why
    std::vector<std::string> names;
};
AnalysisList readAnalysisList();

// Whether the name is a whole line of "ans": the one rule of save, open, list and
// delete, so "b" is not found inside "a b".
bool analysisListed(const std::string& name);

enum class WriteStatus { Written, WriteFailed };

// Copies every working file that exists line by line (CR LF) into its member of the
// name; a member whose working file is missing is neither written nor deleted. With
// addToList, the name and CR LF are appended to "ans" (created when missing; a last
// line without a break gets one first). All of it lands together or not at all.
// On WriteFailed, fault (when given) says which file and why.
WriteStatus writeAnalysisSet(const std::string& name, bool addToList, FileFault* fault = nullptr);

// ---- The new-analysis dialog ----

// Values of the dialog's saveState.
constexpr std::int32_t kSaveIdle = 0;      // no question pending
constexpr std::int32_t kSaveAsked = 1;     // overwrite question shown, or blocked by an empty name
constexpr std::int32_t kSaveConfirmed = 2; // overwrite confirmed

enum class SaveClickOutcome {
    Saved,        // the set is written (and a new name listed); the dialog closes
    AskOverwrite, // the name is listed: show the overwrite question
    EmptyName,    // nothing typed: add " !" to the prompt
    RefusedName,  // the name is unsafe (see nameCheck); nothing written
    WriteFailed   // nothing of the old members or of "ans" changed
};

struct SaveClickResult {
    SaveClickOutcome outcome = SaveClickOutcome::EmptyName;
    NameCheck nameCheck = NameCheck::Valid;
    FileFault fault; // WriteFailed: the file and the reason
};

// The dialog's "Save"/"Yes" click. An empty name sets saveState to 1. Otherwise the
// name is checked, then looked up in "ans": found while saveState is 0, saveState
// becomes 1 and the question is asked; found while 1, it becomes 2 and the files are
// overwritten ("ans" unchanged). A name not found while 1 asks the question again. A
// name not found while 0 is saved as a new name. A refused name keeps saveState.
SaveClickResult saveClick(std::int32_t& saveState, const std::string& name);

// The save command may show the dialog only when fitted results exist.
bool saveAllowed(const AnalysisState& state);

// ---- Checking a saved analysis ----

// Checks every member an open and a forecast of the name read, without changing
// anything: ".fln" names a readable data file; ".fll" holds a series length N within
// 1 .. 999; the first N values of ".dat" are numbers; ".ana" holds one step code per line
// (1 for a trend, 7 for ARIMA, at most one ARIMA step and only last, at most 9 steps);
// with an ARIMA step, ".arm" holds a complete ARIMA record (orders within the dialog's
// limits) and ".par" its p + q + 1 numbers; with trend steps, ".tre" holds a complete
// block of whole interval records per trend step and ".pex" a pair of numbers per record
// of those blocks; without an ARIMA step, ".cls", when there, holds a closing step (and
// ".ana" may then be missing or empty). Members the plan does not read are not checked. The first fault found
// is returned.
//
// With the checksum member (kChecksumMember) every member it lists must be there with
// its length and CRC, and a member it does not list is foreign; without it the checks
// above are all. A member that is a symbolic link, a FIFO, a device or a folder is
// unreadable. ".sea" (with the ARIMA step): s, D, P, Q within their limits and, for a
// period of 2 or more, the P + Q coefficients; ".fit": a fit's note.
//
// What the checks read, when every check passed, goes to *saved: an open restores those
// bytes, so a member changed after the check cannot mix into it.
struct SavedAnalysis {
    std::map<std::string, std::string> members; // by extension, as read
    std::string dataFile;
    int seriesLength = 0;
    std::vector<int> planCodes;
};
MemberCheck checkSavedAnalysis(const std::string& name, SavedAnalysis* saved = nullptr);

// ---- Open and delete ----

enum class OpenStatus {
    Opened,
    NoSelection, // no analysis chosen
    RefusedName, // the list entry is not a safe name (see nameCheck)
    Damaged,     // a member is missing, unreadable or damaged (see check)
    WriteFailed  // the working files could not be written (see fault); nothing changed
};

struct OpenResult {
    OpenStatus status = OpenStatus::NoSelection;
    NameCheck nameCheck = NameCheck::Valid;
    std::string name;           // the analysis asked for
    MemberCheck check;          // Damaged: what is wrong, and where
    FileFault fault;            // WriteFailed: the file and the reason
    std::string dataFile;       // Opened: the data file's full name, as ".fln" holds it
    std::vector<int> planCodes; // Opened: the method code of each plan step
};

// Opens the saved analysis `selected`. Before anything changes, it checks that the name
// is safe and every member (checkSavedAnalysis); the first fault is returned and the
// state and every file stay as they were. Then, all at once: resetPlan;
// "filename.tmp", "filelenght.tmp", "data0.tmp", "analysis.tmp" and the working files of
// the optional members present that the plan reads (".tre" and ".pex" with a trend step,
// ".arm" and ".par" with the ARIMA step) are replaced by line copies (those of absent or
// unread members stay deleted: an older save of the name may have left them); importedFileName and
// currentDataFile become the data file, seriesLength the first integer of ".fll" (unchanged when there is
// none), resultsReady and alreadyAnalysed 1; the plan is rebuilt from ".ana", one step per line, each reading
// the next integer into methodCode (kept when there is none) and calling appendPlanStep; stepCursor ends at
// the number of steps.
OpenResult openAnalysis(AnalysisState& state, const std::optional<std::string>& selected);

enum class DeleteStatus {
    Deleted,
    NoSelection, // selectedIndex is not an item of the list
    WriteFailed  // "ans" could not be rewritten or a member removed (see fault); nothing deleted
};

struct DeleteResult {
    DeleteStatus status = DeleteStatus::NoSelection;
    std::vector<std::string> remaining; // Deleted: the list without the deleted name
    FileFault fault;                    // WriteFailed: the file and the reason
};

// Deletes item selectedIndex of the analysis list: "ans" is rewritten from the other
// items (CR LF, empty when none is left; every line holding the same name goes, since
// its files go) and the members of the name are deleted (missing ones skipped; none when
// the entry is not a safe name), all at once. The state and the working files stay
// alone.
DeleteResult deleteAnalysis(const std::vector<std::string>& listItems, int selectedIndex);

} // namespace veltrana

#pragma once
// The analysis library: an analysis saved under a short name is a set of copies of the
// working files (name + ".fln", ".fll", ".tre", ".arm", ".par", ".pex", ".dat", ".ana",
// see kAnalysisMembers), and the list file "ans" names the saved analyses, one per line.
// Shared by the windows and the command-line runner; the texts of the outcomes live in
// i18n/LibraryTexts.h.
//
// Nothing here writes a file in place: members, "ans" and the working files an open
// restores are written to temporary files first and renamed over the old ones together,
// so a failed write (a full disk) leaves every old file as it was.
#include "state/AnalysisState.h"

#include <cstdint>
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

// Whether the name is one of the words of "ans" (white space separates words, so a
// name holding a blank is never found). A missing "ans" is an empty list.
bool analysisListed(const std::string& name);

enum class WriteStatus { Written, WriteFailed };

// Copies every working file that exists line by line (CR LF) into its member of the
// name; a member whose working file is missing is neither written nor deleted. With
// addToList, the name and CR LF are appended to "ans" (created when missing; a last
// line without a break gets one first). All of it lands together or not at all.
WriteStatus writeAnalysisSet(const std::string& name, bool addToList);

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
};

// The dialog's "Save"/"Yes" click. An empty name sets saveState to 1. Otherwise the
// name is checked, then looked up in "ans": found while saveState is 0, saveState
// becomes 1 and the question is asked; found while 1, it becomes 2 and the files are
// overwritten ("ans" unchanged). A name not found while 1 asks the question again. A
// name not found while 0 is saved as a new name. A refused name keeps saveState.
SaveClickResult saveClick(std::int32_t& saveState, const std::string& name);

// The save command may show the dialog only when fitted results exist.
bool saveAllowed(const AnalysisState& state);

// ---- Open and delete ----

enum class OpenStatus {
    Opened,
    NoSelection, // no analysis chosen
    RefusedName, // the list entry is not a safe name (see nameCheck)
    MissingFile, // a required member or the data file cannot be read (see missingFile)
    WriteFailed  // the working files could not be written; nothing changed
};

struct OpenResult {
    OpenStatus status = OpenStatus::NoSelection;
    NameCheck nameCheck = NameCheck::Valid;
    std::string missingFile;    // MissingFile: the file that could not be read
    std::string dataFile;       // Opened: the data file's full name, as ".fln" holds it
    std::vector<int> planCodes; // Opened: the method code of each plan step
};

// Opens the saved analysis `selected`. Before anything changes, it checks that the name
// is safe, that ".fln", ".fll", ".dat" and ".ana" can be read (in that order) and that
// the data file named by the first line of ".fln" can be read; the first failure is
// returned and the state and every file stay as they were. Then: resetPlan;
// "filename.tmp", "filelenght.tmp", "data0.tmp", "analysis.tmp" and the working files of
// the optional members present are replaced by line copies (those of absent optional
// members stay deleted); importedFileName and currentDataFile become the data file,
// seriesLength the first integer of ".fll" (unchanged when there is none), resultsReady
// and alreadyAnalysed 1; the plan is rebuilt from ".ana", one step per line, each
// reading the next integer into methodCode (kept when there is none) and calling
// appendPlanStep; stepCursor ends at the number of steps.
OpenResult openAnalysis(AnalysisState& state, const std::optional<std::string>& selected);

enum class DeleteStatus {
    Deleted,
    NoSelection, // selectedIndex is not an item of the list
    WriteFailed  // "ans" could not be rewritten; nothing deleted
};

struct DeleteResult {
    DeleteStatus status = DeleteStatus::NoSelection;
    std::vector<std::string> remaining; // Deleted: the list without the deleted item
};

// Deletes item selectedIndex of the analysis list: "ans" is rewritten atomically from
// the other items (CR LF, empty when none is left) and then the members of the name are
// deleted (missing ones skipped; none when the entry is not a safe name). The state and
// the working files stay alone.
DeleteResult deleteAnalysis(const std::vector<std::string>& listItems, int selectedIndex);

} // namespace veltrana

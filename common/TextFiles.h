#pragma once
// File helpers shared by every part: existence, deletion, line-by-line copies with
// CR LF, whole-file writes and atomic replacement. Paths are plain strings (UTF-8).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrana {

bool fileExists(const std::string& path);

// Deletes the file; a file that does not exist is skipped silently.
void deleteFile(const std::string& path);

// The lines of a text file; a line ends at CR, LF or CR LF. A final line without a
// break is a line; a break at the very end adds no empty line. Missing file: no lines.
std::vector<std::string> readLines(const std::string& path);

// The whole file as bytes; missing file: empty.
std::string readWholeFile(const std::string& path);

// The whole file as bytes, or nothing with *error set to the reason (ENOENT for a
// missing file, EISDIR for a folder, EACCES, ...).
std::optional<std::string> readWholeFileChecked(const std::string& path, int* error);

// The lines of a text, as readLines splits a file.
std::vector<std::string> splitLines(const std::string& text);

// Every line followed by CR LF, the last one included.
std::string joinLinesCrLf(const std::vector<std::string>& lines);

// Writes the lines with CR LF breaks, replacing the file atomically. Returns false when
// the file could not be written (the old content then stays).
[[nodiscard]] bool writeLinesCrLf(const std::string& path, const std::vector<std::string>& lines);

// Line-by-line copy with CR LF breaks (atomic replacement of the target). A missing
// source is skipped silently and returns false.
[[nodiscard]] bool copyLines(const std::string& source, const std::string& target);

// Plain write that creates or empties the file first (not atomic): the working files.
[[nodiscard]] bool writeWholeFile(const std::string& path, const std::string& content);

// Appends to the file, creating it when missing.
[[nodiscard]] bool appendToFile(const std::string& path, const std::string& content);

// Writes a temporary file in the same folder, flushes it to disk, then renames it over
// path, so the old content stays until the new one is complete. Returns false on any
// failure; the temporary file is removed then.
[[nodiscard]] bool replaceFileAtomically(const std::string& path, const std::string& content);

// Why a write, rename or removal failed: the file and the system's error number.
struct FileFault {
    std::string file;
    int error = 0; // errno value; 0 when no fault
};

// The system's text for an error number (English, as the C library gives it).
std::string errorText(int error);

// Several files replaced and removed together, all or nothing even when the process is
// killed. stage() writes each new content to a hidden temporary beside its target
// (".veltrana-new-..."), flushed to disk; remove() plans a deletion. commit() checks that
// no target is a folder, records the planned renames and deletions in the folder's
// journal ".veltrana-journal" (flushed, with the folder), carries them out and removes
// the journal. A process killed before the journal is complete leaves every old file;
// one killed after it leaves a journal that recoverFolder() completes. Every target must
// lie in one folder. A batch destroyed without commit() removes its temporaries.
class FileBatch {
  public:
    FileBatch() = default;
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();

    // Returns false when the temporary file could not be written completely.
    [[nodiscard]] bool stage(const std::string& path, const std::string& content);
    // The file is deleted at commit (a missing one is skipped).
    void remove(const std::string& path);
    // Returns false when nothing could be changed (a target is a folder, the journal
    // could not be written) or a rename failed after the journal was written; in that
    // last case the journal stays and the next recoverFolder() retries it.
    [[nodiscard]] bool commit();
    // The first fault of stage() or commit().
    const FileFault& fault() const { return m_fault; }

  private:
    struct Step {
        std::string temporary; // empty: a deletion
        std::string target;
    };
    bool fail(const std::string& file, int error);
    std::vector<Step> m_steps;
    FileFault m_fault;
    bool m_keepTemporaries = false;
};

// The hidden files a folder's commands use.
inline constexpr const char* kJournalFile = ".veltrana-journal";
inline constexpr const char* kTemporaryPrefix = ".veltrana-new-";

enum class RecoveryStatus {
    Clean,         // no journal
    RolledForward, // a complete journal was carried out and removed
    Discarded,     // an incomplete journal (the command died writing it) was removed
    Failed         // a complete journal could not be carried out (see fault); it stays
};

struct RecoveryResult {
    RecoveryStatus status = RecoveryStatus::Clean;
    FileFault fault;
    int temporariesRemoved = 0;
};

// Completes what an interrupted FileBatch::commit() left in the folder: a complete
// journal is carried out (renames whose temporary is gone were done already), an
// incomplete one is dropped, and temporaries that no journal names are removed. Every
// command calls this first, while it holds the folder's lock.
RecoveryResult recoverFolder(const std::string& folder = ".");

// Test seam: when set, every atomic replacement (and every FileBatch::stage) first asks
// it; returning false makes that write fail as a full disk would (nothing is renamed).
void setAtomicWriteHook(std::function<bool(const std::string& path)> hook);

// Test seam: when set, FileBatch::commit() asks it before each rename or deletion of a
// target; returning false stops the commit right there as if the process had been
// killed: the journal and the temporaries stay for recoverFolder().
void setCommitStepHook(std::function<bool(const std::string& target)> hook);

} // namespace veltrana

#pragma once
// File helpers shared by every part: existence, deletion, line-by-line copies with
// CR LF, whole-file writes and atomic replacement. Paths are plain strings (UTF-8).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrana {

bool fileExists(const std::string& path);

// Deletes the file; a file that does not exist is skipped silently. False (errno set)
// when it is there and could not be removed.
bool deleteFile(const std::string& path);

// The lines of a text file; a line ends at CR, LF or CR LF. A final line without a
// break is a line; a break at the very end adds no empty line. Missing file: no lines.
std::vector<std::string> readLines(const std::string& path);

// Error numbers beside the system's, for the faults a reader finds itself.
inline constexpr int kErrorNotRegular = -1001; // a FIFO, device or socket where a file belongs
inline constexpr int kErrorSymbolicLink = -1002; // a symbolic link where the program's own file belongs

// The most a file read whole may hold: a larger one is refused (EFBIG) before it fills
// the memory. Every working file, member and data file lies far below it.
inline constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;

// The whole file as bytes; missing or unreadable file: empty.
std::string readWholeFile(const std::string& path);

// The whole file as bytes, or nothing with *error set to the reason (ENOENT for a
// missing file, EISDIR for a folder, kErrorNotRegular for a FIFO, device or socket,
// EFBIG beyond maxBytes, EACCES, EIO, ...). Opened without blocking: a FIFO never hangs
// the reader.
std::optional<std::string> readWholeFileChecked(const std::string& path, int* error,
                                                std::size_t maxBytes = kMaxReadBytes);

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
// A symbolic link or a file with other hard links in its place is removed first, so
// the write never reaches a file outside the folder; a FIFO, device or socket there is
// refused (errno kErrorNotRegular).
[[nodiscard]] bool writeWholeFile(const std::string& path, const std::string& content);

// Appends to the file, creating it when missing; the same rule for what is in its place.
[[nodiscard]] bool appendToFile(const std::string& path, const std::string& content);

// Writes a temporary file in the same folder, flushes it to disk, then renames it over
// path, so the old content stays until the new one is complete. Returns false on any
// failure; the temporary file is removed then.
[[nodiscard]] bool replaceFileAtomically(const std::string& path, const std::string& content);

// Why a write, rename or removal failed: the file and the system's error number.
struct FileFault {
    std::string file;
    int error = 0; // errno value; 0 when no fault
    // A batch's journal was complete when it failed: the change is decided and the next
    // command in the folder completes it, so "nothing was saved" would be untrue.
    bool decided = false;
};

// The CRC-32 (IEEE 802.3, as zlib computes it) of the bytes.
std::uint32_t crc32(std::string_view bytes);

// The system's text for an error number (English, as the C library gives it; the
// program's own numbers above get their own words).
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
    bool m_journalWritten = false;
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
    bool journalStuck = false; // Failed, and the journal stays: it is named with how to remove it
    int temporariesRemoved = 0;
};

// Completes what an interrupted FileBatch::commit() left in the folder: a complete
// journal is carried out (renames whose temporary is gone were done already), an
// incomplete one is dropped, and temporaries that no journal names are removed unless
// the process their name gives still runs (a program exporting into this folder). A
// journal that is not a regular file or cannot be read is left alone (Failed). Every
// command calls this first, while it holds the folder's lock.
RecoveryResult recoverFolder(const std::string& folder = ".");

// Test seam: when set, every atomic replacement (and every FileBatch::stage) first asks
// it; returning false makes that write fail as a full disk would (nothing is renamed).
void setAtomicWriteHook(std::function<bool(const std::string& path)> hook);

// Test seam: when set, FileBatch::commit() asks it before each rename or deletion of a
// target; returning false stops the commit right there as if the process had been
// killed: the journal and the temporaries stay for recoverFolder().
void setCommitStepHook(std::function<bool(const std::string& target)> hook);

// Test seam: the operations a test can make fail as the system would, by path.
enum class FileOperation { Read, Write, Sync, Rename, Unlink };
// When set, each such operation asks it first; a nonzero errno makes it fail with it.
void setFileFaultHook(std::function<int(FileOperation, const std::string& path)> hook);

} // namespace veltrana

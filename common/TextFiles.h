#pragma once
// File helpers shared by every part: existence, deletion, line-by-line copies with
// CR LF, whole-file writes and atomic replacement. Paths are plain strings (UTF-8).
#include <functional>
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

// Every line followed by CR LF, the last one included.
std::string joinLinesCrLf(const std::vector<std::string>& lines);

// Writes the lines with CR LF breaks, replacing the file atomically. Returns false when
// the file could not be written (the old content then stays).
bool writeLinesCrLf(const std::string& path, const std::vector<std::string>& lines);

// Line-by-line copy with CR LF breaks (atomic replacement of the target). A missing
// source is skipped silently and returns false.
bool copyLines(const std::string& source, const std::string& target);

// Plain write that creates or empties the file first (not atomic): the working files.
bool writeWholeFile(const std::string& path, const std::string& content);

// Appends to the file, creating it when missing.
bool appendToFile(const std::string& path, const std::string& content);

// Writes a temporary file in the same folder, then renames it over path, so the old
// content stays until the new one is complete. Returns false on any failure; the
// temporary file is removed then.
bool replaceFileAtomically(const std::string& path, const std::string& content);

// Several files replaced together: stage() writes each new content to a temporary file
// beside its target; commit() renames them all over their targets. No target changes
// before commit(), so a failure while staging leaves every old file as it was. A batch
// destroyed without commit() removes its temporary files.
class FileBatch {
  public:
    FileBatch() = default;
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();

    // Returns false when the temporary file could not be written completely.
    bool stage(const std::string& path, const std::string& content);
    // Returns false when a rename failed; the targets renamed before it stay replaced.
    bool commit();

  private:
    struct Staged {
        std::string temporary;
        std::string target;
    };
    std::vector<Staged> m_staged;
};

// Test seam: when set, every atomic replacement (and every FileBatch::stage) first asks
// it; returning false makes that write fail as a full disk would (nothing is renamed).
void setAtomicWriteHook(std::function<bool(const std::string& path)> hook);

} // namespace veltrana

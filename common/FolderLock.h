#pragma once
// One program per folder: every command that reads or writes the working files or the
// library holds an advisory lock (flock) on ".veltrana-lock" in the current directory.
// The kernel drops the lock when the process ends, however it ends, so a crash never
// leaves a folder locked.
#include "common/TextFiles.h"

#include <string>

namespace veltrana {

inline constexpr const char* kLockFile = ".veltrana-lock";

enum class LockStatus {
    Held,       // this process holds the lock
    Busy,       // another program holds it (only without waiting)
    Unavailable // the lock file can be neither created nor opened, or is not a regular file
};

class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // Takes the lock of the folder; with wait, blocks until the other program lets go.
    // Taking it again while held changes nothing.
    LockStatus acquire(const std::string& folder = ".", bool wait = false);
    void release();
    // Unavailable: why (errno, or kErrorSymbolicLink / kErrorNotRegular).
    int error() const { return m_error; }

  private:
    int m_fd = -1;
    int m_error = 0;
};

// What a command does first in its folder: take the lock, then complete or drop what an
// interrupted command left (recoverFolder). Without the lock nothing is touched, not
// even a journal.
struct FolderEntry {
    LockStatus lock = LockStatus::Busy;
    FileFault lockFault;   // Unavailable: the lock file and why
    bool readOnly = false; // Unavailable in a folder where nothing can be written
    RecoveryResult recovery;
    // Whether the command may go on: the lock is held and any left journal was
    // completed. A read-only folder (readOnly) allows the commands that only read.
    bool ready() const { return lock == LockStatus::Held && recovery.status != RecoveryStatus::Failed; }
};

FolderEntry enterFolder(FolderLock& lock, bool wait, const std::string& folder = ".");

// The folder's full name, for messages.
std::string folderDisplayName(const std::string& folder = ".");

} // namespace veltrana

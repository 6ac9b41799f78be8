#include "common/FolderLock.h"

#include "common/MemoryFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace veltrana {

FolderLock::~FolderLock() {
    release();
}

LockStatus FolderLock::acquire(const std::string& folder, bool wait) {
    if (m_fd >= 0) return LockStatus::Held;
    const std::string path = folder == "." ? std::string(kLockFile) : folder + "/" + kLockFile;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // flock works on a descriptor opened for reading too.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return LockStatus::Unavailable;
    while (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? LockStatus::Busy : LockStatus::Unavailable;
    }
    m_fd = fd;
    return LockStatus::Held;
}

void FolderLock::release() {
    if (m_fd < 0) return;
    ::close(m_fd); // closing the last descriptor drops the lock
    m_fd = -1;
}

FolderEntry enterFolder(FolderLock& lock, bool wait, const std::string& folder) {
    FolderEntry entry;
    // A folder in memory is the calling thread's alone.
    if (currentMemoryFolder()) {
        entry.lock = LockStatus::Held;
        return entry;
    }
    entry.lock = lock.acquire(folder, wait);
    if (entry.lock != LockStatus::Busy) entry.recovery = recoverFolder(folder);
    return entry;
}

std::string folderDisplayName(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(folder, ec);
    if (ec) return folder;
    std::string name = full.lexically_normal().string();
    if (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
}

} // namespace veltrana

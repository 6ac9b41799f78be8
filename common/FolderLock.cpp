#include "common/FolderLock.h"


#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrana {

FolderLock::~FolderLock() {
    release();
}

LockStatus FolderLock::acquire(const std::string& folder, bool wait) {
    if (m_fd >= 0) return LockStatus::Held;
    m_error = 0;
    const std::string path = folder == "." ? std::string(kLockFile) : folder + "/" + kLockFile;
    const auto unavailable = [this](int error) {
        m_error = error;
        return LockStatus::Unavailable;
    };
    // A link would put the lock, and a file made for it, outside the folder.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return unavailable(kErrorSymbolicLink);
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    // flock works on a descriptor opened for reading too.
    if (fd < 0 && errno != ELOOP) fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0) return unavailable(errno == ELOOP ? kErrorSymbolicLink : errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return unavailable(S_ISDIR(st.st_mode) ? EISDIR : kErrorNotRegular);
    }
    while (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return LockStatus::Busy;
        return unavailable(error);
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
    entry.lock = lock.acquire(folder, wait);
    if (entry.lock == LockStatus::Unavailable) {
        entry.lockFault = {folder == "." ? std::string(kLockFile) : folder + "/" + kLockFile, lock.error()};
        entry.readOnly = ::access(folder.c_str(), W_OK) != 0;
    }
    if (entry.lock == LockStatus::Held) entry.recovery = recoverFolder(folder);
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

/*
 * Writes content to the place a user names, or refuses with a reason that can be put into words.
 * The path "-" goes straight to the given stream. Other paths are resolved through links to a real
 * folder and name, tested against the program's own files, and only then written: devices, FIFOs
 * and sockets in place, regular or new files through a FileBatch. That order matters, since the
 * test must see the name the write lands on before anything changes. A refusal travels in an
 * OutputResult, which outputRefusalReason words in the chosen language.
 */
#include "workfiles/UserOutput.h"

#include "common/FolderLock.h"
#include "i18n/ErrorText.h"
#include "workfiles/AddressList.h"
#include "workfiles/FitMode.h"
#include "workfiles/WorkingFiles.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace veltrana {
namespace {

constexpr Text kOwnList{"the list of analyses", "список анализов"};
// %1 is the analysis name. The other kOwn texts have no placeholder, and each of them can itself
// fill the one in kReasonOwn.
constexpr Text kOwnMember{"a file of the analysis %1", "файл анализа %1"};
constexpr Text kOwnWorking{"a working file of the program", "рабочий файл программы"};
constexpr Text kOwnLock{"the folder's lock", "блокировка папки"};
constexpr Text kOwnJournal{"the folder's journal", "журнал папки"};
constexpr Text kOwnTemporary{"a temporary file of the program", "временный файл программы"};
constexpr Text kOwnLanguage{"the language file", "файл языка"};
constexpr Text kReasonOwn{"it is %1", "это %1"};
constexpr Text kReasonFolder{"it is a folder", "это папка"};
constexpr Text kReasonDangling{"it is a link to nothing", "это ссылка в никуда"};
constexpr Text kReasonNoReader{"no program reads that FIFO", "этот канал никто не читает"};

} // namespace

OwnFile ownFileKind(const std::string& folder, const std::string& leaf, std::string* analysis) {
    using Own = OwnFile;
    if (leaf == files::kAnalysisList) return Own::List;
    if (leaf == kLockFile) return Own::Lock;
    if (leaf == kJournalFile) return Own::Journal;
    if (leaf.rfind(kTemporaryPrefix, 0) == 0) return Own::Temporary;
    if (leaf == files::kLanguage) return Own::Language;
    for (const char* name : {files::kFileName, files::kFileLength, files::kChecked, files::kData0, files::kAnalysis,
                             files::kTrendBlocks, files::kTrendParams, files::kArimaRecords, files::kArimaParams,
                             files::kSeasonal, files::kFitInfo, files::kFitMode, files::kAddresses})
        if (leaf == name) return Own::Working;
    // A member is a listed name followed directly by a member extension or the checksum one. The
    // search goes on when a name fits but the rest does not, because one name can begin another:
    // with "run" and "run2" listed, a member of "run2" also starts with "run".
    const std::string list = (std::filesystem::path(folder) / files::kAnalysisList).string();
    for (const std::string& name : splitLines(readWholeFile(list))) {
        if (name.empty() || leaf.size() <= name.size() || leaf.compare(0, name.size(), name) != 0) continue;
        const std::string extension = leaf.substr(name.size());
        bool member = extension == kChecksumMember;
        for (const AnalysisMember& m : kAnalysisMembers)
            member = member || extension == m.extension;
        if (member) {
            if (analysis) *analysis = name;
            return Own::Member;
        }
    }
    return Own::None;
}

namespace {

// The real folder and name a path would create or replace; false when its folder does
// not exist (errno set).
bool realPlace(const std::string& path, std::string& folder, std::string& leaf) {
    const std::filesystem::path p(path);
    // A bare name such as "out.csv" has an empty parent, which realpath would refuse, so "."
    // stands for it. Only the parent is resolved, since the file itself may not exist yet.
    const std::string parent = p.parent_path().empty() ? std::string(".") : p.parent_path().string();
    char buffer[PATH_MAX];
    if (!::realpath(parent.c_str(), buffer)) return false;
    folder = buffer;
    leaf = p.filename().string();
    return true;
}

// Gives 0 or an errno value. One write may take only a part: if 4096 of 10000 bytes go, the loop
// carries on with the 5904 left.
int writeAll(int fd, const std::string& content) {
    const char* at = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // Without this, a write that takes nothing would be repeated forever.
        if (n == 0) return EIO;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

// A reader that goes away makes the write fail (EPIPE) instead of ending the program.
class NoBrokenPipeSignal {
  public:
    NoBrokenPipeSignal() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &m_old);
    }
    // The handling of SIGPIPE belongs to the whole process, so the earlier one is put back as soon
    // as the guard's scope ends.
    ~NoBrokenPipeSignal() { ::sigaction(SIGPIPE, &m_old, nullptr); }
    NoBrokenPipeSignal(const NoBrokenPipeSignal&) = delete;
    NoBrokenPipeSignal& operator=(const NoBrokenPipeSignal&) = delete;

  private:
    struct sigaction m_old {};
};

// A device, FIFO or socket keeps its place: the content is written to it.
OutputResult writeInPlace(const std::string& path, const struct stat& st, const std::string& content) {
    OutputResult result;
    NoBrokenPipeSignal guard;
    int fd = -1;
    if (S_ISSOCK(st.st_mode)) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The name must be shorter than sun_path, so that a zero of the cleared address still ends
        // it.
        if (fd >= 0 && path.size() < sizeof address.sun_path) {
            path.copy(address.sun_path, path.size());
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                fd = -1;
            }
        } else if (fd >= 0) {
            ::close(fd);
            fd = -1;
            // Set after close, which may change errno itself.
            errno = ENAMETOOLONG;
        }
    } else {
        // Without blocking: a FIFO nobody reads is refused instead of waited for.
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // Opening a FIFO for writing without blocking gives ENXIO when it has no reader. For other
        // kinds of file the same error stays a plain write failure.
        if (fd < 0 && errno == ENXIO && S_ISFIFO(st.st_mode)) {
            result.refusal = OutputRefusal::NoReader;
            result.fault = {path, ENXIO};
            return result;
        }
        // Blocking again for the write itself; otherwise a full pipe would give EAGAIN, which
        // writeAll returns as an error.
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    int error = fd < 0 ? errno : writeAll(fd, content);
    // close can report a write error late; it counts only if nothing failed before it.
    if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        result.refusal = OutputRefusal::WriteFailed;
        result.fault = {path, error};
    }
    return result;
}

OutputResult refused(OutputRefusal why, const std::string& path, int error) {
    OutputResult result;
    result.refusal = why;
    result.fault = {path, error};
    return result;
}

} // namespace

OutputResult writeUserOutput(const std::string& path, const std::string& content, std::ostream& standardOutput) {
    if (path == "-") {
        standardOutput.write(content.data(), static_cast<std::streamsize>(content.size()));
        standardOutput.flush();
        // Tested after the flush, so that a failure of buffered output counts too. The stream's
        // state holds no errno, hence EIO.
        if (!standardOutput) return refused(OutputRefusal::WriteFailed, path, EIO);
        return {};
    }
    // The name the write lands on: a link's target (the link stays), or the path itself.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char buffer[PATH_MAX];
        if (!::realpath(path.c_str(), buffer))
            return refused(errno == ENOENT ? OutputRefusal::DanglingLink : OutputRefusal::WriteFailed, path, errno);
        target = buffer;
    }
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // ENOENT only means that the file is new; other errors, such as a folder that may not be
    // searched, end here.
    if (!exists && errno != ENOENT) return refused(OutputRefusal::WriteFailed, path, errno);
    if (exists && S_ISDIR(st.st_mode)) return refused(OutputRefusal::Folder, path, EISDIR);

    std::string folder, leaf;
    if (!realPlace(target, folder, leaf)) return refused(OutputRefusal::WriteFailed, path, errno);
    std::string analysis;
    // Works on the resolved folder and name, so a link or a path with ".." that leads to an own
    // file is refused like the file itself.
    if (const OwnFile own = ownFileKind(folder, leaf, &analysis); own != OwnFile::None) {
        OutputResult result = refused(OutputRefusal::OwnFile, path, EPERM);
        result.own = own;
        result.analysis = analysis;
        return result;
    }

    if (exists && !S_ISREG(st.st_mode)) return writeInPlace(target, st, content);
    const std::string real = (std::filesystem::path(folder) / leaf).string();
    FileBatch batch;
    if (!batch.stage(real, content) || !batch.commit()) return refused(OutputRefusal::WriteFailed, path, batch.fault().error);
    return {};
}

std::string outputRefusalReason(const OutputResult& result, Language language) {
    switch (result.refusal) {
    case OutputRefusal::None: return {};
    case OutputRefusal::OwnFile: {
        const Text* what = &kOwnWorking;
        switch (result.own) {
        case OwnFile::List: what = &kOwnList; break;
        case OwnFile::Member: what = &kOwnMember; break;
        case OwnFile::Lock: what = &kOwnLock; break;
        case OwnFile::Journal: what = &kOwnJournal; break;
        case OwnFile::Temporary: what = &kOwnTemporary; break;
        case OwnFile::Language: what = &kOwnLanguage; break;
        case OwnFile::None:
        case OwnFile::Working: break;
        }
        // For a member of the analysis "sales" the inner text is "a file of the analysis sales"
        // and the result "it is a file of the analysis sales".
        return fillText(kReasonOwn, language, {fillText(*what, language, {result.analysis})});
    }
    case OutputRefusal::Folder: return kReasonFolder.pick(language);
    case OutputRefusal::DanglingLink: return kReasonDangling.pick(language);
    case OutputRefusal::NoReader: return kReasonNoReader.pick(language);
    case OutputRefusal::WriteFailed: break;
    }
    // WriteFailed ends here, and its text comes from the errno value kept in the fault.
    return errorReason(result.fault.error, language);
}

} // namespace veltrana

/*
 * Reads, splits, writes and replaces files; atomic replacement goes through a batch that stages
 * temporaries beside their targets and then renames them. A batch of two or more steps first
 * writes a checksummed journal, and recovery parses it and replays the same steps, so both sides
 * must agree on the format and on the order of disk flushes. Shared by the whole process are the
 * test hooks and a locked set of live temporaries, which keeps recovery from deleting files a
 * batch still owns. The low-level helpers return 0 or an error number, and a batch keeps its first
 * fault.
 */
#include "common/TextFiles.h"


#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <csignal>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace veltrana {
namespace {
// The function-local static is built on first use, so a hook can be set or asked during another
// file's static initialisation. An empty function means no hook, and callers test for that before
// the call.
std::function<bool(const std::string&)>& atomicHook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}

std::function<bool(const std::string&)>& commitHook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}

std::function<int(FileOperation, const std::string&)>& faultHook() {
    static std::function<int(FileOperation, const std::string&)> hook;
    return hook;
}
// Zero means carry on. The wrappers ask before the system call it stands for, so an injected
// failure skips that call altogether.
int injectedFault(FileOperation op, const std::string& path) {
    return faultHook() ? faultHook()(op, path) : 0;
}

// Temporaries of batches still alive in this process: recoverFolder() leaves them alone.
std::mutex& liveMutex() {
    static std::mutex m;
    return m;
}
// Use it with liveMutex() held. Paths are compared as plain strings, so a lookup matches just the
// spelling inFolder() gave when the temporary was staged.
std::set<std::string>& liveTemporaries() {
    static std::set<std::string> live;
    return live;
}
void setLive(const std::string& path, bool live) {
    std::lock_guard<std::mutex> guard(liveMutex());
    if (live)
        liveTemporaries().insert(path);
    else
        liveTemporaries().erase(path);
}
bool isLive(const std::string& path) {
    std::lock_guard<std::mutex> guard(liveMutex());
    return liveTemporaries().count(path) != 0;
}

// "data/a.txt" gives "data"; a bare "a.txt" has an empty parent and gives ".", a name that open()
// accepts when the folder is flushed.
std::string folderOf(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Leaves out "." so that a file in the current folder keeps its bare name, "a.txt" and not
// "./a.txt".
std::string inFolder(const std::string& folder, const std::string& name) {
    return folder == "." ? name : (std::filesystem::path(folder) / name).string();
}

// Writes every byte and flushes it to the disk; 0 or the errno of the failure.
int writeDurably(int fd, const std::string& content, const std::string& path) {
    if (const int injected = injectedFault(FileOperation::Write, path)) return injected;
    const char* at = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        // write() may take fewer bytes than asked, so the pointer and the count advance by what it
        // took. An interrupted call that wrote nothing is simply repeated.
        const ssize_t n = ::write(fd, at, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    // The content has to be on the disk before the caller renames the file: otherwise a power cut
    // could keep the new name and lose the bytes behind it.
    if (const int injected = injectedFault(FileOperation::Sync, path)) return injected;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// A rename or deletion reaches the disk only with its folder; 0 or the errno.
int syncFolder(const std::string& folder) {
    if (const int injected = injectedFault(FileOperation::Sync, folder)) return injected;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // The error is taken before close(), which may overwrite errno.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // A folder whose file system cannot sync folders is not a fault.
    return error == EINVAL || error == EROFS ? 0 : error;
}

// The fault hook is asked about the destination, so a test names the real target and need not know
// the temporary's generated name.
int renameFile(const std::string& from, const std::string& to) {
    if (const int injected = injectedFault(FileOperation::Rename, to)) return injected;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int unlinkFile(const std::string& path) {
    if (const int injected = injectedFault(FileOperation::Unlink, path)) return injected;
    // A file already gone counts as deleted, which lets recovery repeat a deletion that was
    // carried out before the interruption.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

// The process a temporary's name gives ("<prefix><pid>-<serial>-<name>") still runs:
// its file is live, whatever folder it was written in.
bool ownerRuns(const std::string& leaf) {
    // The leaf must start with kTemporaryPrefix, as recoverFolder() checks first. From
    // ".veltrana-new-812-3-a.txt" this leaves "812-3-a.txt", and the number parser stops at the
    // dash with pid 812.
    const std::string_view rest = std::string_view(leaf).substr(std::string_view(kTemporaryPrefix).size());
    long pid = 0;
    const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (r.ec != std::errc() || r.ptr == rest.data() || pid <= 0) return false;
    if (pid == static_cast<long>(::getpid())) return false; // this process knows its own (isLive)
    // Signal 0 delivers nothing and just tests whether the process exists. EPERM also means it
    // exists, but may not be signalled by this user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat() looks at the entry itself, so even a dangling symbolic link counts as present, where
// isFolder() would follow it.
bool anyEntry(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// ---- The journal ----
// "veltrana-journal 1\n", then "LENGTH CRC\n" (decimal bytes, 8 hex digits of the CRC-32
// of the body), then the body: "R " temporary " " target "\n" for a rename and
// "D " target "\n" for a deletion, each name written as "LENGTH:BYTES" (names only: every
// file lies in the journal's folder). A file cut short or damaged at any byte fails the
// length or the checksum and reads as no journal.
constexpr std::string_view kJournalHeader = "veltrana-journal 1\n";

// Holds bare names, which inFolder() turns back into paths, so a journal stays usable when its
// folder is reached by another path.
struct JournalStep {
    std::string temporary; // empty: a deletion
    std::string target;
};

// The length in front lets a name contain spaces or line breaks without escaping: "a b" becomes
// "3:a b".
std::string encodeName(const std::string& name) {
    return std::to_string(name.size()) + ":" + name;
}

std::string encodeJournal(const std::vector<JournalStep>& steps) {
    std::string body;
    for (const JournalStep& s : steps)
        body += s.temporary.empty() ? "D " + encodeName(s.target) + "\n"
                                    : "R " + encodeName(s.temporary) + " " + encodeName(s.target) + "\n";
    // to_chars writes no leading zeros, so a checksum of 0x1A2B comes out as "1a2b" and is padded
    // to "00001a2b"; the parser insists on eight digits.
    char crc[9];
    const auto r = std::to_chars(crc, crc + 8, crc32(body), 16);
    const std::string hex(crc, r.ptr);
    return std::string(kJournalHeader) + std::to_string(body.size()) + " " +
           std::string(8 - hex.size(), '0') + hex + "\n" + body;
}

// Walks the text with one cursor, m_at, which stays within the text, so the remaining length never
// wraps below zero. The first mismatch rejects the whole journal, so a partial list of steps is
// never carried out. The cursor is not reset, so one parser serves one parse(), and the viewed
// text must outlive it.
class JournalParser {
  public:
    explicit JournalParser(std::string_view text) : m_text(text) {}

    std::optional<std::vector<JournalStep>> parse() {
        if (!literal(kJournalHeader)) return std::nullopt;
        const std::optional<std::size_t> length = number(10);
        if (!length || !literal(" ")) return std::nullopt;
        const std::optional<std::uint32_t> crc = hex();
        if (!crc || !literal("\n")) return std::nullopt;
        // The length must match exactly, so extra bytes after the body are refused just like
        // missing ones.
        if (m_text.size() - m_at != *length) return std::nullopt;
        if (crc32(m_text.substr(m_at)) != *crc) return std::nullopt;
        std::vector<JournalStep> steps;
        while (m_at < m_text.size()) {
            JournalStep step;
            if (literal("R ")) {
                std::optional<std::string> temporary = name();
                if (!temporary || !literal(" ")) return std::nullopt;
                step.temporary = *temporary;
            } else if (!literal("D ")) {
                return std::nullopt;
            }
            std::optional<std::string> target = name();
            if (!target || !literal("\n") || !safeName(*target) ||
                (!step.temporary.empty() && !safeName(step.temporary)))
                return std::nullopt;
            step.target = *target;
            steps.push_back(std::move(step));
        }
        return steps;
    }

  private:
    // A journal never reaches outside its folder.
    static bool safeName(const std::string& n) {
        return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
               n.find('\0') == std::string::npos;
    }
    // The cursor moves only on a match, which lets parse() try "R " and then "D " at the same
    // place.
    bool literal(std::string_view s) {
        if (m_text.substr(m_at, s.size()) != s) return false;
        m_at += s.size();
        return true;
    }
    // The digit limit keeps the value from overflowing a 64-bit size: ten digits reach at most
    // 9999999999. Digits beyond the limit stay unread and make the next literal() fail.
    std::optional<std::size_t> number(std::size_t maxDigits) {
        std::size_t value = 0, digits = 0;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9' && digits < maxDigits) {
            value = value * 10 + static_cast<std::size_t>(m_text[m_at++] - '0');
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        return value;
    }
    std::optional<std::uint32_t> hex() {
        if (m_text.size() - m_at < 8) return std::nullopt;
        std::uint32_t value = 0;
        const char* first = m_text.data() + m_at;
        const auto r = std::from_chars(first, first + 8, value, 16);
        // from_chars stops quietly at the first character that is not a hex digit, so "1a2b zzz"
        // would pass as 0x1A2B without the test that all eight characters were used.
        if (r.ec != std::errc() || r.ptr != first + 8) return std::nullopt;
        m_at += 8;
        return value;
    }
    std::optional<std::string> name() {
        const std::optional<std::size_t> length = number(6);
        // The length is compared with what remains before anything is copied, so a name that
        // claims more bytes than the journal holds is refused and not shortened.
        if (!length || !literal(":") || m_text.size() - m_at < *length) return std::nullopt;
        std::string n(m_text.substr(m_at, *length));
        m_at += *length;
        return n;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// Carries out the steps in the folder; a rename whose temporary is gone was done.
FileFault applySteps(const std::string& folder, const std::vector<JournalStep>& steps) {
    FileFault fault;
    // A fault does not stop the loop: later steps are still tried and the first fault is the one
    // returned. The caller keeps the journal then, and repeating the finished steps does no harm.
    for (const JournalStep& s : steps) {
        const std::string target = inFolder(folder, s.target);
        if (s.temporary.empty()) {
            if (const int e = unlinkFile(target); e != 0 && fault.error == 0) fault = {target, e};
            continue;
        }
        const std::string temporary = inFolder(folder, s.temporary);
        if (!anyEntry(temporary)) continue;
        if (const int e = renameFile(temporary, target); e != 0 && fault.error == 0) fault = {target, e};
    }
    return fault;
}

} // namespace

bool fileExists(const std::string& path) {
    std::error_code ec;
    // The error_code form makes an unreadable path answer false where the plain form would throw.
    // Symbolic links are followed, so a link to a regular file counts.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool deleteFile(const std::string& path) {
    if (const int injected = injectedFault(FileOperation::Unlink, path)) {
        errno = injected;
        return false;
    }
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    // A folder in a working file's place is not the program's to remove.
    return false;
}

std::string readWholeFile(const std::string& path) {
    return readWholeFileChecked(path, nullptr).value_or(std::string());
}

std::optional<std::string> readWholeFileChecked(const std::string& path, int* error, std::size_t maxBytes) {
    // The error pointer may be null, as readWholeFile() passes it, so it is tested before the
    // reason is stored.
    const auto failure = [error](int e) -> std::optional<std::string> {
        if (error) *error = e;
        return std::nullopt;
    };
    const auto kindFault = [](const struct stat& st) {
        return S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : kErrorNotRegular;
    };
    struct stat st {};
    // A special file is refused by its kind before it is opened at all.
    if (::stat(path.c_str(), &st) != 0) return failure(errno);
    if (const int e = kindFault(st)) return failure(e);
    if (const int injected = injectedFault(FileOperation::Read, path)) return failure(injected);
    // If a FIFO took the file's place after the check above, O_NONBLOCK makes open() return at
    // once and not wait for a writer; the fstat() below then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failure(errno);
    int fault = 0;
    std::string text;
    // What was opened may have replaced what was looked at.
    if (::fstat(fd, &st) != 0)
        fault = errno;
    else if (const int e = kindFault(st))
        fault = e;
    else if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        fault = EFBIG;
    else
        text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    // Reads until read() returns 0 and not up to st_size, which merely sizes the reservation,
    // since the file may grow or shrink meanwhile. The limit is tested before each append, so the
    // text never exceeds maxBytes.
    while (fault == 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fault = errno;
        if (n <= 0) break;
        if (text.size() + static_cast<std::size_t>(n) > maxBytes) fault = EFBIG; // grew while read
        else text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (fault != 0) return failure(fault);
    return text;
}

std::vector<std::string> readLines(const std::string& path) {
    return splitLines(readWholeFile(path));
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    // True while characters have followed the last break. "a\n" therefore gives just "a", while
    // "a\n\nb" gives "a", an empty line and "b".
    bool pending = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            pending = false;
            // Steps over the LF of a CR LF pair, which would otherwise count as a second break and
            // add an empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur.push_back(c);
            pending = true;
        }
    }
    if (pending) lines.push_back(cur);
    return lines;
}

std::string joinLinesCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

bool writeLinesCrLf(const std::string& path, const std::vector<std::string>& lines) {
    return replaceFileAtomically(path, joinLinesCrLf(lines));
}

bool copyLines(const std::string& source, const std::string& target) {
    // readLines() gives no lines for a missing file as well as for an empty one, so without this
    // test a missing source would empty the target.
    if (!fileExists(source)) return false;
    return writeLinesCrLf(target, readLines(source));
}

namespace {
// Opens a working file for writing in the folder: what is in its place must be a
// regular file of its own; a symbolic link or a file with other names is removed first,
// so nothing outside the folder is written through it.
int openOwnFile(const std::string& path, int flags) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        // Only this name is removed; the link's target or the file's other names keep their
        // content. An append then starts from an empty file.
        if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1)) {
            if (::unlink(path.c_str()) != 0) return -1;
        } else if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return -1;
        } else if (!S_ISREG(st.st_mode)) {
            errno = kErrorNotRegular;
            return -1;
        }
    }
    // O_NOFOLLOW makes the call fail if a symbolic link appeared after the lstat() above, and
    // O_NONBLOCK keeps a FIFO that appeared there from stalling it.
    const int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0666);
    if (fd < 0) return -1;
    // The kind is checked again on the open descriptor, because the entry may have been replaced
    // between lstat() and open().
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = kErrorNotRegular;
        return -1;
    }
    return fd;
}

// Nothing is flushed to the disk here, unlike writeDurably(), so success means the system accepted
// the bytes. The first error is kept aside and put back into errno last, because close() may
// change it.
bool writeOwnFile(const std::string& path, const std::string& content, int flags) {
    if (const int injected = injectedFault(FileOperation::Write, path)) {
        errno = injected;
        return false;
    }
    const int fd = openOwnFile(path, flags);
    if (fd < 0) return false;
    const char* at = content.data();
    std::size_t left = content.size();
    int error = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    errno = error;
    return error == 0;
}
} // namespace

bool writeWholeFile(const std::string& path, const std::string& content) {
    return writeOwnFile(path, content, O_TRUNC);
}

bool appendToFile(const std::string& path, const std::string& content) {
    return writeOwnFile(path, content, O_APPEND);
}

// A batch of one step commits without a journal. When stage() fails the commit is skipped, and
// when the commit fails the batch's destructor removes the temporary.
bool replaceFileAtomically(const std::string& path, const std::string& content) {
    FileBatch batch;
    return batch.stage(path, content) && batch.commit();
}

std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        // Each entry is the checksum effect of one byte value, worked out bit by bit once. For 128
        // the single bit needs seven plain shifts to reach the bottom, and the eighth step gives
        // 0xEDB88320.
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starting from all ones makes leading zero bytes affect the result. The final inversion
    // belongs to the same standard, and for no bytes the two cancel to 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string errorText(int error) {
    // The program's own negative numbers are handled first, because the system's table has no text
    // for them.
    if (error == kErrorNotRegular) return "not a regular file (a FIFO, device or socket)";
    if (error == kErrorSymbolicLink) return "a symbolic link";
    return std::generic_category().message(error);
}

FileBatch::~FileBatch() {
    for (const Step& s : m_steps) {
        if (s.temporary.empty()) continue;
        // After a successful rename the temporary no longer exists and this finds nothing. With a
        // journal the files must stay, since recovery needs them to finish the renames. The live
        // mark is dropped only afterwards.
        if (!m_keepTemporaries) ::unlink(s.temporary.c_str());
        setLive(s.temporary, false);
    }
}

// Keeps the first fault, since later ones are often its consequences, and returns false so that
// callers can return its result directly. The third field records whether the journal was already
// complete.
bool FileBatch::fail(const std::string& file, int error) {
    if (m_fault.error == 0) m_fault = {file, error, m_journalWritten};
    return false;
}

bool FileBatch::stage(const std::string& path, const std::string& content) {
    // Shared by all batches of the process, so two batches staging the same target get different
    // temporary names.
    static unsigned serial = 0;
    if (atomicHook() && !atomicHook()(path)) return fail(path, ENOSPC);
    const std::string folder = folderOf(path);
    int fd = -1;
    std::string temporary;
    // A name left by an earlier process of the same number is skipped, never reused.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on chained +.
        std::string leaf = kTemporaryPrefix;
        leaf += std::to_string(::getpid());
        leaf += '-';
        leaf += std::to_string(++serial);
        leaf += '-';
        leaf += baseName(path);
        temporary = inFolder(folder, leaf);
        // O_EXCL refuses whatever already has the name, a symbolic link included, so the content
        // goes to a file created by this call. EEXIST moves on to the next serial; another error
        // would only repeat and ends the loop.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(path, errno);
    setLive(temporary, true);
    // The target's path is passed for the fault hook, although the descriptor belongs to the
    // temporary.
    const int error = writeDurably(fd, content, path);
    if (::close(fd) != 0 && error == 0) {
        ::unlink(temporary.c_str());
        setLive(temporary, false);
        return fail(path, errno);
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        setLive(temporary, false);
        return fail(path, error);
    }
    m_steps.push_back({temporary, path});
    return true;
}

// The empty temporary marks a deletion. Steps run in the order they were added, so removing a path
// after staging it deletes the new file too.
void FileBatch::remove(const std::string& path) {
    m_steps.push_back({std::string(), path});
}

bool FileBatch::commit() {
    if (m_steps.empty()) return true;
    const std::string folder = folderOf(m_steps.front().target);
    for (const Step& s : m_steps) {
        // One folder is required because the journal stores bare names and is itself found through
        // the folder. The comparison is textual, so "a" and "./a" count as different. All targets
        // are checked before the first one is changed.
        if (folderOf(s.target) != folder) return fail(s.target, EXDEV);
        // Renaming over a folder fails, and would fail again at every recovery.
        if (isFolder(s.target)) return fail(s.target, EISDIR);
    }
    std::vector<JournalStep> steps;
    for (const Step& s : m_steps)
        steps.push_back({s.temporary.empty() ? std::string() : baseName(s.temporary), baseName(s.target)});

    // One rename or deletion is atomic by itself; more need the journal.
    const bool journal = m_steps.size() > 1;
    const std::string journalPath = inFolder(folder, kJournalFile);
    if (journal) {
        // An earlier journal is the only record of an interrupted change, and opening ours with
        // O_TRUNC would destroy it, so it is completed first. That recovery also sweeps
        // temporaries, but spares this batch's because stage() marked them live.
        if (anyEntry(journalPath)) {
            const RecoveryResult earlier = recoverFolder(folder);
            if (earlier.status == RecoveryStatus::Failed)
                return fail(earlier.fault.file, earlier.fault.error);
        }
        // The temporaries' names, before the journal that names them.
        if (const int e = syncFolder(folder)) return fail(folder, e);
        const int fd = openOwnFile(journalPath, O_TRUNC);
        if (fd < 0) return fail(journalPath, errno);
        int error = writeDurably(fd, encodeJournal(steps), journalPath);
        if (::close(fd) != 0 && error == 0) error = errno;
        // The folder is flushed as well, so the journal's name is on the disk before the first
        // rename. Otherwise a crash could leave some targets changed and no record of the rest.
        if (error == 0) error = syncFolder(folder);
        if (error != 0) {
            ::unlink(journalPath.c_str());
            return fail(journalPath, error);
        }
    }

    // From here on the change is decided: the temporaries belong to the journal.
    m_keepTemporaries = journal;
    m_journalWritten = journal;
    for (const Step& s : m_steps) {
        // Imitates a killed process, so even a single step keeps its temporary for recoverFolder()
        // to find.
        if (commitHook() && !commitHook()(s.target)) {
            m_keepTemporaries = true;
            return fail(s.target, EINTR);
        }
        const int e = s.temporary.empty() ? unlinkFile(s.target) : renameFile(s.temporary, s.target);
        // The loop goes on after a failure: with a journal the change is decided, so the other
        // targets are brought up to date and the failed step is left for recovery.
        if (e != 0) fail(s.target, e);
    }
    // The renames must reach the disk before the journal is removed below, or a crash could undo
    // some of them with nothing left to repeat them.
    if (const int e = syncFolder(folder); e != 0 && m_fault.error == 0) fail(folder, e);
    if (m_fault.error != 0) {
        // A single rename that failed changed nothing: its temporary goes.
        if (!journal) m_keepTemporaries = false;
        return false;
    }
    if (journal) {
        // Every rename is done and on the disk: a journal that stays (it could not be
        // removed, or its removal did not reach the disk) only repeats them, and the
        // next command in the folder removes it.
        if (unlinkFile(journalPath) == 0) (void)syncFolder(folder);
    }
    return true;
}

// The journal is dealt with before the temporaries are swept, because its renames still need them.
// Each return on a failed journal comes before the sweep, so a later call can try again with the
// files in place.
RecoveryResult recoverFolder(const std::string& folder) {
    RecoveryResult result;
    const std::string journalPath = inFolder(folder, kJournalFile);
    struct stat st {};
    if (::lstat(journalPath.c_str(), &st) == 0) {
        // A journal that cannot be read is never touched: it may be a live program's.
        if (!S_ISREG(st.st_mode)) {
            result.status = RecoveryStatus::Failed;
            result.fault = {journalPath, S_ISLNK(st.st_mode) ? kErrorSymbolicLink : S_ISDIR(st.st_mode) ? EISDIR
                                                                                                         : kErrorNotRegular};
            result.journalStuck = true;
            return result;
        }
        int error = 0;
        const std::optional<std::string> text = readWholeFileChecked(journalPath, &error);
        if (!text) {
            result.status = RecoveryStatus::Failed;
            result.fault = {journalPath, error};
            result.journalStuck = true;
            return result;
        }
        const std::optional<std::vector<JournalStep>> steps = JournalParser(*text).parse();
        // commit() flushes the whole journal before its first rename, so one that does not parse
        // means no target was changed yet. Dropping it keeps the old files, and its temporaries
        // fall to the sweep below.
        if (steps) {
            result.fault = applySteps(folder, *steps);
            // On success this leaves the folder's name in the fault with error 0, so callers have
            // to test the error and not the file name.
            if (result.fault.error == 0) result.fault = {folder, syncFolder(folder)};
            if (result.fault.error != 0) {
                result.status = RecoveryStatus::Failed;
                result.journalStuck = true;
                return result;
            }
            result.status = RecoveryStatus::RolledForward;
        } else {
            result.status = RecoveryStatus::Discarded;
        }
        if (const int e = unlinkFile(journalPath)) {
            result.status = RecoveryStatus::Failed;
            result.fault = {journalPath, e};
            result.journalStuck = true;
            return result;
        }
        // The journal has already been unlinked here, so journalStuck stays false although the
        // status is Failed.
        if (const int e = syncFolder(folder)) {
            result.status = RecoveryStatus::Failed;
            result.fault = {folder, e};
            return result;
        }
    }
    std::error_code ec;
    // The error_code forms end the loop without an exception when the folder cannot be listed; the
    // result then just counts what was removed so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It also meets what ownerRuns() requires of its argument.
        if (name.rfind(kTemporaryPrefix, 0) != 0) continue;
        const std::string path = inFolder(folder, name);
        // isLive() covers batches of this process and ownerRuns() those of others. A leftover from
        // an earlier process that had our number passes both tests and is removed.
        if (isLive(path) || ownerRuns(name)) continue;
        if (::unlink(path.c_str()) == 0) ++result.temporariesRemoved;
    }
    return result;
}

// Passing an empty function switches the hook off again, and the same holds for the two setters
// below.
void setAtomicWriteHook(std::function<bool(const std::string& path)> hook) {
    atomicHook() = std::move(hook);
}

void setFileFaultHook(std::function<int(FileOperation, const std::string& path)> hook) {
    faultHook() = std::move(hook);
}

void setCommitStepHook(std::function<bool(const std::string& target)> hook) {
    commitHook() = std::move(hook);
}

} // namespace veltrana

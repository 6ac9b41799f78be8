#include "common/TextFiles.h"

#include "common/MemoryFolder.h"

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
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace veltrana {
namespace {
std::function<bool(const std::string&)>& atomicHook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}

std::function<bool(const std::string&)>& commitHook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}

// Temporaries of batches still alive in this process: recoverFolder() leaves them alone.
std::mutex& liveMutex() {
    static std::mutex m;
    return m;
}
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

std::string folderOf(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder == "." ? name : (std::filesystem::path(folder) / name).string();
}

// Writes every byte and flushes it to the disk; 0 or the errno of the failure.
int writeDurably(int fd, const std::string& content) {
    const char* at = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// A rename or deletion reaches the disk only with its folder.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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

std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

struct JournalStep {
    std::string temporary; // empty: a deletion
    std::string target;
};

std::string encodeName(const std::string& name) {
    return std::to_string(name.size()) + ":" + name;
}

std::string encodeJournal(const std::vector<JournalStep>& steps) {
    std::string body;
    for (const JournalStep& s : steps)
        body += s.temporary.empty() ? "D " + encodeName(s.target) + "\n"
                                    : "R " + encodeName(s.temporary) + " " + encodeName(s.target) + "\n";
    char crc[9];
    const auto r = std::to_chars(crc, crc + 8, crc32(body), 16);
    const std::string hex(crc, r.ptr);
    return std::string(kJournalHeader) + std::to_string(body.size()) + " " +
           std::string(8 - hex.size(), '0') + hex + "\n" + body;
}

class JournalParser {
  public:
    explicit JournalParser(std::string_view text) : m_text(text) {}

    std::optional<std::vector<JournalStep>> parse() {
        if (!literal(kJournalHeader)) return std::nullopt;
        const std::optional<std::size_t> length = number(10);
        if (!length || !literal(" ")) return std::nullopt;
        const std::optional<std::uint32_t> crc = hex();
        if (!crc || !literal("\n")) return std::nullopt;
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
    bool literal(std::string_view s) {
        if (m_text.substr(m_at, s.size()) != s) return false;
        m_at += s.size();
        return true;
    }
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
        if (r.ec != std::errc() || r.ptr != first + 8) return std::nullopt;
        m_at += 8;
        return value;
    }
    std::optional<std::string> name() {
        const std::optional<std::size_t> length = number(6);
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
    for (const JournalStep& s : steps) {
        const std::string target = inFolder(folder, s.target);
        if (s.temporary.empty()) {
            if (::unlink(target.c_str()) != 0 && errno != ENOENT && fault.error == 0) fault = {target, errno};
            continue;
        }
        const std::string temporary = inFolder(folder, s.temporary);
        if (!anyEntry(temporary)) continue;
        if (::rename(temporary.c_str(), target.c_str()) != 0 && fault.error == 0) fault = {target, errno};
    }
    return fault;
}

} // namespace

bool fileExists(const std::string& path) {
    if (MemoryFolder* m = currentMemoryFolder()) return !path.empty() && m->files.count(path) > 0;
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void deleteFile(const std::string& path) {
    if (MemoryFolder* m = currentMemoryFolder()) {
        m->files.erase(path);
        return;
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

std::string readWholeFile(const std::string& path) {
    if (MemoryFolder* m = currentMemoryFolder()) {
        const auto it = m->files.find(path);
        return it == m->files.end() ? std::string() : it->second;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<std::string> readWholeFileChecked(const std::string& path, int* error) {
    if (MemoryFolder* m = currentMemoryFolder()) {
        const auto it = m->files.find(path);
        if (it != m->files.end()) return it->second;
        if (error) *error = ENOENT;
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int failure = 0;
    std::string text;
    if (fd < 0) {
        failure = errno;
    } else {
        char buffer[65536];
        while (true) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failure = errno;
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }
    if (failure != 0) {
        if (error) *error = failure;
        return std::nullopt;
    }
    return text;
}

std::vector<std::string> readLines(const std::string& path) {
    return splitLines(readWholeFile(path));
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    bool pending = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            pending = false;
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
    if (!fileExists(source)) return false;
    return writeLinesCrLf(target, readLines(source));
}

bool writeWholeFile(const std::string& path, const std::string& content) {
    if (MemoryFolder* m = currentMemoryFolder()) {
        m->files[path] = content;
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << content;
    out.flush();
    return static_cast<bool>(out);
}

bool appendToFile(const std::string& path, const std::string& content) {
    if (MemoryFolder* m = currentMemoryFolder()) {
        m->files[path] += content;
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return false;
    out << content;
    out.flush();
    return static_cast<bool>(out);
}

bool replaceFileAtomically(const std::string& path, const std::string& content) {
    if (MemoryFolder* m = currentMemoryFolder()) {
        m->files[path] = content;
        return true;
    }
    FileBatch batch;
    return batch.stage(path, content) && batch.commit();
}

std::string errorText(int error) {
    return std::generic_category().message(error);
}

FileBatch::~FileBatch() {
    for (const Step& s : m_steps) {
        if (s.temporary.empty()) continue;
        if (!m_keepTemporaries) ::unlink(s.temporary.c_str());
        setLive(s.temporary, false);
    }
}

bool FileBatch::fail(const std::string& file, int error) {
    if (m_fault.error == 0) m_fault = {file, error};
    return false;
}

bool FileBatch::stage(const std::string& path, const std::string& content) {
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
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(path, errno);
    setLive(temporary, true);
    const int error = writeDurably(fd, content);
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

void FileBatch::remove(const std::string& path) {
    m_steps.push_back({std::string(), path});
}

bool FileBatch::commit() {
    if (m_steps.empty()) return true;
    const std::string folder = folderOf(m_steps.front().target);
    for (const Step& s : m_steps) {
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
        if (anyEntry(journalPath)) {
            const RecoveryResult earlier = recoverFolder(folder);
            if (earlier.status == RecoveryStatus::Failed)
                return fail(earlier.fault.file, earlier.fault.error);
        }
        syncFolder(folder); // the temporaries' names, before the journal that names them
        const int fd = ::open(journalPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return fail(journalPath, errno);
        int error = writeDurably(fd, encodeJournal(steps));
        if (::close(fd) != 0 && error == 0) error = errno;
        if (error != 0) {
            ::unlink(journalPath.c_str());
            return fail(journalPath, error);
        }
        syncFolder(folder);
    }

    // From here on the change is decided: the temporaries belong to the journal.
    m_keepTemporaries = journal;
    for (const Step& s : m_steps) {
        if (commitHook() && !commitHook()(s.target)) {
            m_keepTemporaries = true;
            return fail(s.target, EINTR);
        }
        if (s.temporary.empty()) {
            if (::unlink(s.target.c_str()) != 0 && errno != ENOENT) fail(s.target, errno);
        } else if (::rename(s.temporary.c_str(), s.target.c_str()) != 0) {
            fail(s.target, errno);
        }
    }
    syncFolder(folder);
    if (m_fault.error != 0) {
        // A single rename that failed changed nothing: its temporary goes.
        if (!journal) m_keepTemporaries = false;
        return false;
    }
    if (journal) {
        ::unlink(journalPath.c_str());
        syncFolder(folder);
    }
    return true;
}

RecoveryResult recoverFolder(const std::string& folder) {
    RecoveryResult result;
    const std::string journalPath = inFolder(folder, kJournalFile);
    if (anyEntry(journalPath)) {
        const std::string text = readWholeFile(journalPath);
        const std::optional<std::vector<JournalStep>> steps = JournalParser(text).parse();
        if (steps) {
            result.fault = applySteps(folder, *steps);
            if (result.fault.error != 0) {
                result.status = RecoveryStatus::Failed;
                return result;
            }
            syncFolder(folder);
            result.status = RecoveryStatus::RolledForward;
        } else {
            result.status = RecoveryStatus::Discarded;
        }
        if (::unlink(journalPath.c_str()) != 0 && errno != ENOENT) {
            result.status = RecoveryStatus::Failed;
            result.fault = {journalPath, errno};
            return result;
        }
        syncFolder(folder);
    }
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kTemporaryPrefix, 0) != 0) continue;
        const std::string path = inFolder(folder, name);
        if (isLive(path)) continue;
        if (::unlink(path.c_str()) == 0) ++result.temporariesRemoved;
    }
    return result;
}

void setAtomicWriteHook(std::function<bool(const std::string& path)> hook) {
    atomicHook() = std::move(hook);
}

void setCommitStepHook(std::function<bool(const std::string& target)> hook) {
    commitHook() = std::move(hook);
}

} // namespace veltrana

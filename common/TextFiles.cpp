#include "common/TextFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace veltrana {
namespace {
std::function<bool(const std::string&)>& atomicHook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}
} // namespace

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void deleteFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> readLines(const std::string& path) {
    const std::string text = readWholeFile(path);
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
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << content;
    out.flush();
    return static_cast<bool>(out);
}

bool appendToFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return false;
    out << content;
    out.flush();
    return static_cast<bool>(out);
}

bool replaceFileAtomically(const std::string& path, const std::string& content) {
    FileBatch batch;
    return batch.stage(path, content) && batch.commit();
}

FileBatch::~FileBatch() {
    for (const Staged& s : m_staged)
        deleteFile(s.temporary);
}

bool FileBatch::stage(const std::string& path, const std::string& content) {
    namespace fs = std::filesystem;
    static unsigned serial = 0;
    const fs::path target(path);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + string.
    std::string leaf = ".";
    leaf += target.filename().string();
    leaf += ".tmp-";
    leaf += std::to_string(::getpid());
    leaf += '-';
    leaf += std::to_string(++serial);
    const std::string tmpName = (target.parent_path() / leaf).string();
    if (atomicHook() && !atomicHook()(path)) return false;
    {
        std::ofstream out(tmpName, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << content;
        out.flush();
        if (!out) {
            out.close();
            deleteFile(tmpName);
            return false;
        }
    }
    m_staged.push_back({tmpName, path});
    return true;
}

bool FileBatch::commit() {
    bool ok = true;
    for (const Staged& s : m_staged) {
        std::error_code ec;
        if (ok) std::filesystem::rename(s.temporary, s.target, ec);
        if (!ok || ec) {
            ok = false;
            deleteFile(s.temporary);
        }
    }
    m_staged.clear();
    return ok;
}

void setAtomicWriteHook(std::function<bool(const std::string& path)> hook) {
    atomicHook() = std::move(hook);
}

} // namespace veltrana

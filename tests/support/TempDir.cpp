#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrana::test {

void TempDirTest::SetUp() {
    m_oldCwd = std::filesystem::current_path().string();
    std::string tmpl = (std::filesystem::temp_directory_path() / "veltrana-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    m_dir = tmpl;
    std::filesystem::current_path(m_dir);
}

void TempDirTest::TearDown() {
    std::filesystem::current_path(m_oldCwd);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void TempDirTest::writeFile(const std::string& name, const std::string& content) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TempDirTest::readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempDirTest::exists(const std::string& name) { return std::filesystem::exists(name); }

std::map<std::string, std::string> folderFiles() {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[e.path().filename().string()] = bytes.str();
        }
    return files;
}

std::string dataFile(const std::string& name) { return std::string(VELTRANA_TEST_DATA) + "/" + name; }

} // namespace veltrana::test

namespace veltrana::test {
std::string goneProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::to_string(child);
}
} // namespace veltrana::test

#pragma once
// Every test runs in a fresh temporary directory as the current directory.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace veltrana::test {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& dir() const { return m_dir; }
    // Writes a file in the current directory (bytes as given).
    static void writeFile(const std::string& name, const std::string& content);
    static std::string readFile(const std::string& name);
    static bool exists(const std::string& name);

private:
    std::string m_dir;
    std::string m_oldCwd;
};

// Every regular file of the current directory with its bytes.
std::map<std::string, std::string> folderFiles();

// The number of a process that has ended (a child started and reaped): the name of a
// temporary left by a killed program.
std::string goneProcessId();

// A path inside tests/data.
std::string dataFile(const std::string& name);

} // namespace veltrana::test

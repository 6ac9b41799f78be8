#pragma once
// Runs a program as a child process in the current directory, with standard input
// empty and both output streams captured, for tests that drive a program the way a
// script does.
#include <string>
#include <utility>
#include <vector>

namespace veltrana::test {

struct ProcessResult {
    int exitStatus = -1; // the exit status, or -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// argv[0] is the program's path. Each env entry sets NAME to the value, or removes NAME
// from the environment when the value is "\x7f" (kUnset).
inline const std::string kUnset = "\x7f";
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env = {});

// The command-line runner of this build.
ProcessResult runCli(const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env = {});

} // namespace veltrana::test

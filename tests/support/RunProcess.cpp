#include "support/RunProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace veltrana::test {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env) {
    ProcessResult result;
    // The captures live outside the current directory, which the tests inspect.
    std::string tmpl = (std::filesystem::temp_directory_path() / "veltrana-run-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return result;
    const std::string outPath = tmpl + "/out", errPath = tmpl + "/err";

    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) vars[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& [name, value] : env) {
        if (value == kUnset)
            vars.erase(name);
        else
            vars[name] = value;
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : vars)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
        result.out = slurp(outPath);
        result.err = slurp(errPath);
    }
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return result;
}

ProcessResult runCli(const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env) {
    std::vector<std::string> argv{VELTRANA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, env);
}

} // namespace veltrana::test

#include "cli/ChartPicture.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace veltrana::cli {

std::string chartToolPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "veltrana-chart";
    return (self.parent_path() / "veltrana-chart").string();
}

ChartPictureStatus writeChartPicture(const ChartData& data, const std::string& path, int width, int height) {
    const std::string tool = chartToolPath();
    if (access(tool.c_str(), X_OK) != 0) return ChartPictureStatus::ToolMissing;

    // The chart goes through a temporary file rather than a pipe, so a tool that stops
    // early cannot end this program with a broken pipe.
    std::string temp = (std::filesystem::temp_directory_path() / "veltrana-chart-XXXXXX").string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) return ChartPictureStatus::Failed;
    close(fd);
    {
        std::ofstream out(temp, std::ios::binary);
        writeChartData(out, data);
        if (!out) {
            std::remove(temp.c_str());
            return ChartPictureStatus::Failed;
        }
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, temp.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    const std::string w = std::to_string(width), h = std::to_string(height);
    std::string output = path;
    char* argv[] = {const_cast<char*>(tool.c_str()), output.data(), const_cast<char*>(w.c_str()),
                    const_cast<char*>(h.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const bool waited = spawned == 0 && waitpid(pid, &status, 0) == pid;
    std::remove(temp.c_str());
    if (spawned != 0) return ChartPictureStatus::ToolMissing;
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(path, ec))
        return ChartPictureStatus::Failed;
    return ChartPictureStatus::Written;
}

} // namespace veltrana::cli

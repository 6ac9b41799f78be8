/*
 * Draws a chart by running a separate tool and passes the finished picture on to the user's
 * output. writeChartPicture finds the tool through chartToolPath, writes the chart data to one
 * temporary file, lets the tool fill a second, and reads that back once the tool has ended. The
 * status starts pessimistic and becomes Written only at the last step, so each early return
 * already carries the right answer.
 */
#include "cli/ChartPicture.h"

#include "common/TextFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; the tool is given the same environment.
extern char** environ;

namespace veltrana::cli {
namespace {

// A private temporary file, removed when this goes.
struct Temporary {
    // mkstemp replaces the six X's in place, so path must be declared, and thus initialised,
    // before fd.
    std::string path = (std::filesystem::temp_directory_path() / "veltrana-chart-XXXXXX").string();
    int fd = ::mkstemp(path.data());
    ~Temporary() {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
    }
    Temporary() = default;
    // A copy would close the descriptor and remove the file a second time.
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
};

// The picture a 10000 x 10000 chart makes lies far below this.
constexpr std::size_t kMaxPictureBytes = std::size_t{1} << 30;

} // namespace

std::string chartToolPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "veltrana-chart";
    return (self.parent_path() / "veltrana-chart").string();
}

ChartPicture writeChartPicture(const ChartData& data, const std::string& path, int width, int height,
                               std::ostream& standardOutput) {
    ChartPicture result;
    const std::string tool = chartToolPath();
    if (access(tool.c_str(), X_OK) != 0) {
        result.status = ChartPictureStatus::ToolMissing;
        return result;
    }
    result.status = ChartPictureStatus::Failed;
    // The chart goes in and the picture comes out through temporary files rather than
    // pipes, so a tool that stops early cannot end this program with a broken pipe, and
    // the picture is complete before anything at the output changes.
    Temporary input, picture;
    if (input.fd < 0 || picture.fd < 0) return result;
    {
        // The inner block closes the stream before the tool opens the file; flushing first brings
        // write errors to light.
        std::ofstream out(input.path, std::ios::binary);
        writeChartData(out, data);
        out.flush();
        if (!out) return result;
    }
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    // Lowers ASCII letters only, so "Plot.SVG" gives SVG. Other names, "-" among them, give PNG.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::string format = ext == ".svg" ? "--svg" : "--png";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, picture.fd, STDOUT_FILENO);
    const std::string w = std::to_string(width), h = std::to_string(height);
    char* argv[] = {const_cast<char*>(tool.c_str()), format.data(), const_cast<char*>(w.c_str()),
                    const_cast<char*>(h.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const bool waited = spawned == 0 && waitpid(pid, &status, 0) == pid;
    if (spawned != 0) {
        result.status = ChartPictureStatus::ToolMissing;
        return result;
    }
    // A tool ended by a signal counts as failed, just like a nonzero exit status.
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;
    int error = 0;
    const std::optional<std::string> bytes = readWholeFileChecked(picture.path, &error, kMaxPictureBytes);
    if (!bytes || bytes->empty()) return result;
    result.output = writeUserOutput(path, *bytes, standardOutput);
    if (result.output.written()) result.status = ChartPictureStatus::Written;
    return result;
}

} // namespace veltrana::cli

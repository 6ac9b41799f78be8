#pragma once
// `--chart`: the runner hands the chart to the chart tool, veltrana-chart, which is
// installed beside veltrana-cli. The runner itself stays free of Qt, so it runs where
// no Qt library is installed as long as no picture is asked for.
#include "session/ChartData.h"
#include "workfiles/UserOutput.h"

#include <ostream>
#include <string>

namespace veltrana::cli {

enum class ChartPictureStatus { Written, ToolMissing, Failed };

struct ChartPicture {
    ChartPictureStatus status = ChartPictureStatus::Failed;
    OutputResult output; // Failed after the picture was drawn: why it was not written
};

// Starts the tool beside this program with the chart on its standard input and waits
// for it; the picture it draws (PNG, or SVG for a name ending in ".svg") is then written
// to path by the rule of every user output ("-": standardOutput). ToolMissing when the
// tool cannot be started, Failed when it drew nothing or the picture was not written;
// an old picture at path stays then.
ChartPicture writeChartPicture(const ChartData& data, const std::string& path, int width, int height,
                               std::ostream& standardOutput);

// The tool's full name: beside the running program.
std::string chartToolPath();

} // namespace veltrana::cli

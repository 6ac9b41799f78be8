#pragma once
// `--chart`: the runner hands the chart to the chart tool, veltrana-chart, which is
// installed beside veltrana-cli. The runner itself stays free of Qt, so it runs where
// no Qt library is installed as long as no picture is asked for.
#include "session/ChartData.h"

#include <string>

namespace veltrana::cli {

enum class ChartPictureStatus { Written, ToolMissing, Failed };

// Starts the tool beside this program with the chart on its standard input and waits
// for it. ToolMissing when it cannot be started, Failed when it did not write the file.
ChartPictureStatus writeChartPicture(const ChartData& data, const std::string& path, int width, int height);

// The tool's full name: beside the running program.
std::string chartToolPath();

} // namespace veltrana::cli

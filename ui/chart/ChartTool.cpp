// veltrana-chart OUTPUT.png|OUTPUT.svg|--png|--svg [WIDTH HEIGHT]: draws the chart text
// read from standard input (writeChartData) as the chart window draws it, into the file
// or, with --png or --svg, to standard output. veltrana-cli starts it for `--chart`
// (standard output), so the runner itself never loads Qt.
#include "ui/chart/ChartScene.h"

#include <QApplication>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

bool parseSize(const char* text, int& value) {
    const std::string s(text);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size() && value >= 50 && value <= 10000;
}

} // namespace

int main(int argc, char** argv) {
    int width = veltrana::kChartPictureWidth, height = veltrana::kChartPictureHeight;
    if ((argc != 2 && argc != 4) ||
        (argc == 4 && (!parseSize(argv[2], width) || !parseSize(argv[3], height)))) {
        std::fputs("usage: veltrana-chart OUTPUT.png|OUTPUT.svg|--png|--svg [WIDTH HEIGHT] < chart\n", stderr);
        return 2;
    }
    // No window is shown: the offscreen platform works without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const std::optional<veltrana::ChartData> data = veltrana::readChartData(std::cin);
    if (!data) {
        std::fputs("veltrana-chart: the input is not a chart\n", stderr);
        return 2;
    }
    const std::string output = argv[1];
    if (output == "--png" || output == "--svg") {
        const std::optional<QByteArray> bytes = veltrana::chartPictureBytes(
            QString::fromStdString(output.substr(2)), *data, veltrana::ChartKind::Forecast, data->language,
            {width, height});
        if (!bytes) return 1;
        // Every byte reached the output, or the picture counts as not drawn.
        const bool whole = std::fwrite(bytes->constData(), 1, static_cast<std::size_t>(bytes->size()), stdout) ==
                           static_cast<std::size_t>(bytes->size());
        return whole && std::fflush(stdout) == 0 ? 0 : 1;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (const auto refused = veltrana::saveChartPicture(path, *data, veltrana::ChartKind::Forecast,
                                                        data->language, {width, height})) {
        std::fprintf(stderr, "veltrana-chart: %s\n",
                     veltrana::outputRefusalReason(*refused, veltrana::Language::English).c_str());
        return 1;
    }
    return 0;
}

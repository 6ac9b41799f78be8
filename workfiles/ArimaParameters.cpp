/*
 * Turns the parameters of an ARIMA fit into text, keeps that text in the working file and reads it
 * back. The text carries no counts or labels, so position alone tells the values apart, and a
 * reader that wants phi, c0 and theta separately must know p and q.
 */
#include "workfiles/ArimaParameters.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "workfiles/WorkingFiles.h"

namespace veltrana {

// With p = 2 and q = 1 this gives four lines: phi_1, phi_2, c0, theta_1.
std::string formatArimaParameters(const std::vector<double>& phi, double c0, const std::vector<double>& theta) {
    std::string text;
    for (double f : phi)
        text += formatReal(f) + "\n";
    text += formatReal(c0) + "\n";
    for (double t : theta)
        text += formatReal(t) + "\n";
    return text;
}

std::string arimaParametersText(const ArimaFitOutcome& o) {
    return formatArimaParameters(o.phi, o.c0, o.theta);
}

bool writeArimaParameters(const std::string& text) {
    return writeWholeFile(files::kArimaParams, text);
}

bool clearArimaParameters() {
    return writeWholeFile(files::kArimaParams, "");
}

void deleteArimaParameters() {
    deleteFile(files::kArimaParams);
}

std::vector<double> readArimaParameterValues(TokenReader& in) {
    std::vector<double> out;
    while (auto v = in.read<double>())
        out.push_back(*v);
    return out;
}

void readForecastParameters(TokenReader& in, ForecastArimaInput& m) {
    // p and q must be set in the model beforehand; values are appended to what phi and theta
    // already hold.
    for (int k = 1; k <= m.p; ++k)
        if (auto v = in.readFloat()) m.phi.push_back(*v);
    in.readInto(m.c0);
    for (int v = 1; v <= m.q; ++v)
        if (auto t = in.readFloat()) m.theta.push_back(*t);
}

MemberCheck checkArimaParametersText(const std::string& text, int count) {
    return checkNumbers(splitTokens(text), static_cast<std::size_t>(count), false);
}

} // namespace veltrana

#pragma once
// "par.tmp", the fitted ARIMA parameters: phi_1..phi_p, c0, theta_1..theta_q, one "%g"
// real per line. A fit empties it first, so a refused or failed fit leaves nothing that
// could pass for a result.
#include "common/TokenReader.h"
#include "numerics/ArimaFit.h"
#include "numerics/ForecastModel.h"
#include "workfiles/MemberCheck.h"

#include <string>
#include <vector>

namespace veltrana {

// The file's text for the given parameters.
std::string formatArimaParameters(const std::vector<double>& phi, double c0, const std::vector<double>& theta);

// The same for a fitted outcome.
std::string arimaParametersText(const ArimaFitOutcome& outcome);

[[nodiscard]] bool writeArimaParameters(const std::string& text);
// The empty file a fit starts from.
[[nodiscard]] bool clearArimaParameters();
void deleteArimaParameters();

// Every number in double, up to the first that is not one (the fit report's read).
std::vector<double> readArimaParameterValues(TokenReader& in);
// The forecast's read: p floats into phi, c0, q floats into theta; a missing value is
// skipped (phi or theta comes out short) and c0 keeps what it held.
void readForecastParameters(TokenReader& in, ForecastArimaInput& model);

// The saved member: its first `count` (p + q + 1) values are numbers.
MemberCheck checkArimaParametersText(const std::string& text, int count);

} // namespace veltrana

#pragma once
// The seasonal part of the ARIMA step: a period s, D seasonal differences and the
// multiplicative seasonal orders P and Q,
//     phi(B) Phi(B^s) (1 - B)^d (1 - B^s)^D x_t = c0 + theta(B) Theta(B^s) a_t,
// Phi(B^s) = 1 - Phi_1 B^s - ..., Theta(B^s) = 1 - Theta_1 B^s - ... (the recursion's sign).
//
// It lives in a working file of its own, "seasonal.tmp", so "arma.tmp" keeps its eleven
// values and "par.tmp" its format: a copy of the program that knows nothing of the file
// sees the non-seasonal factors and orders. The file, one value per line:
//     s, D, P, Q (integers, written by the ARIMA window or the runner), then after a fit
//     Phi_1..Phi_P and Theta_1..Theta_Q (reals in the "%g" form of every working file).
// A missing file, or a period below 2, means no seasonal part. The saved analysis keeps
// it as member ".sea".
#include "common/TokenReader.h"
#include "numerics/SeasonalModel.h"
#include "workfiles/MemberCheck.h"
#include "workfiles/WorkingFiles.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrana {

// The file's content; nothing when it is missing, short or out of the limits.
std::optional<SeasonalPart> readSeasonalPart(const std::string& path = files::kSeasonal);
// The same from a reader at the file's start.
std::optional<SeasonalPart> readSeasonalPart(TokenReader& in);
// Writes the settings alone (a fit adds the coefficients); an inactive part deletes the
// file, so the plan is non-seasonal as before.
[[nodiscard]] bool writeSeasonalSettings(const SeasonalSettings& s,
                                         const std::string& path = files::kSeasonal);
[[nodiscard]] bool writeSeasonalPart(const SeasonalPart& part, const std::string& path = files::kSeasonal);

// The saved member: s, D, P, Q within their limits and, for a period of 2 or more, the
// P + Q fitted coefficients (a saved analysis is a fitted one).
MemberCheck checkSeasonalPartText(const std::string& text);

} // namespace veltrana

#pragma once
// The sentence that sums up the residual checks, in both languages.
#include "i18n/Language.h"
#include "numerics/ResidualChecks.h"

#include <string>

namespace veltrana {

// Whether the residuals look like white noise at 5%, with Q, its degrees of freedom and
// p; or why there is no test (too few lags for the model's parameters).
std::string whiteNoiseSentence(const ResidualChecks& checks, Language language);

} // namespace veltrana

#pragma once
// The transform of the series before the closing model (numerics/BoxCox.h), its own
// working file "transform.tmp", one line:
//     log | boxcox LAMBDA | auto LAMBDA
// LAMBDA in [-1, 2] as formatReal writes it; "auto" keeps Guerrero's lambda as the run
// chose it, so a reopened analysis forecasts with the same one. Without the file there is
// no transform. The saved analysis keeps it as member ".trf"; a copy that knows only the
// eight members ignores it (and forecasts on the untransformed scale).
#include "numerics/BoxCox.h"
#include "workfiles/WorkingFiles.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltrana {

std::string formatTransform(const SeriesTransform& transform);
// Nothing when the text is not one well-formed line (trailing blank lines allowed).
std::optional<SeriesTransform> parseTransform(std::string_view text);

// The working file; nothing when it is missing or not well-formed.
std::optional<SeriesTransform> readTransform(const std::string& path = files::kTransform);
// Writes the file for an active transform, removes it for none.
[[nodiscard]] bool writeTransform(const SeriesTransform& transform, const std::string& path = files::kTransform);

// The first maxCount values of "data0.tmp" as the closing model fits them: transformed
// when "transform.tmp" asks for it (readWorkingSeries otherwise).
std::optional<std::vector<float>> readModelSeries(int maxCount);
// The values of the working series transformed as "transform.tmp" asks (unchanged without it).
std::vector<float> modelValuesOf(std::vector<float> values, const std::optional<SeriesTransform>& transform);

// lambda as the file gives it back (six significant digits).
double storedLambda(double lambda);

} // namespace veltrana

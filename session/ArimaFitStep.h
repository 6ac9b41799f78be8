#pragma once
// The ARIMA step on the working files: the fit of numerics/ArimaFit.h between the files
// it reads and writes.
#include "numerics/ArimaFit.h"
#include "workfiles/ArimaParameters.h"

namespace veltrana {

// The file step: reads the first record of "arma.tmp" and the first N numbers of
// "data0.tmp"; empties "par.tmp" (and removes "fitinfo.tmp") at the start, writes both
// at the end. c0 = (1 - sum phi) * mu from the refined phi and mu, in the unit of the
// scaled series.
ArimaFitOutcome fitArima(const ArimaFitOptions& options = {}, const ArimaProgress& progress = {});

} // namespace veltrana

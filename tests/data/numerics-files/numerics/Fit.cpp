#include "numerics/Fit.h"
#include <vector>
const char* name = "par.tmp";
int n = files::kData0 ? 1 : 0;
// files::kData0 in a comment is fine

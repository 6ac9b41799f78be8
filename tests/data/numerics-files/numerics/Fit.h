#pragma once
#include "common/TextFiles.h"
// the fit that writes "par.tmp" is elsewhere

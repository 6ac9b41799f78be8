#pragma once
#include "numerics/Fit.h"

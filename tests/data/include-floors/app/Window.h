#pragma once
#include "model/Fit.h"
#include <vector>

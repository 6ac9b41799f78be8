#pragma once
#include "model/Fit.h"

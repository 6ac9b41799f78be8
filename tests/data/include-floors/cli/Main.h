#pragma once
#include "workfiles/Store.h"

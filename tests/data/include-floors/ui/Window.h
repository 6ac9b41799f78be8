#pragma once
#include "ui/forms/Box.h"
#include "workfiles/Store.h"
#include "cli/Main.h"
#include <vector>

#pragma once
#include "common/Base.h"
#include "app/Window.h"

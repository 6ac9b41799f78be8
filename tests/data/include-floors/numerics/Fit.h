#pragma once
#include "common/Base.h"
#include "ui/Window.h"

#include "workfiles/Store.h"
#include "common/Base.h"

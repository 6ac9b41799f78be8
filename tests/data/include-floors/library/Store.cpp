#include "library/Store.h"
#include "web/Page.h"

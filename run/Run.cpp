// STUB
#include "Run.h"

// STUB
#include "ReportFile.h"

#include "DriveMapping.h"

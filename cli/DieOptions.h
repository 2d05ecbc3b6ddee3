// The die and the melt on the command line: --die SHAPE:KEY=VALUE,... read into a die
// element and written back, and the melt's options (--consistency and the temperature
// shift) read into a melt. The reading lives in core (core/DieText.h, core/MeltText.h),
// shared with the study window.
#pragma once

#include "core/DieText.h"
#include "core/MeltText.h"

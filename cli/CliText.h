// Pieces of text that several parts of the batch command build their messages from, each
// written once.
#pragma once

#include "core/Quoted.h"

#include <string>
#include <string_view>

// "kg-h needs --melt-density": what a flow in kg/h lacks without the melt's density; the
// error of --flow-units and its --help line both say it.
std::string MeltDensityNeeded();

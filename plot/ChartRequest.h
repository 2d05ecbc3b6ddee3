// The chart request of a case, one for the batch command's chart and the window's: the
// pressure unit's factor and name, and with a die pressure its line and the depths that
// hold it. So a view given this request writes the command's SVG bytes for the same inputs.
#pragma once

#include "core/Design.h"
#include "core/InputData.h"
#include "core/Units.h"
#include "plot/ChartLayout.h"

#include <optional>

// `diePressure` in kgf/cm2; none, zero or less draws no die pressure. The depths that hold
// it, on the curve of `model` (the exact pump zone's or the closed form's), are given only
// when the model runs to its end for these inputs and finds both.
TChartRequest ChartRequestFor(const TInputData &in, const TUnits &units,
                              std::optional<double> diePressure, TAnswerModel model);

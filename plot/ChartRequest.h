// The chart request of a case, one for the batch command's chart and the window's: the
// pressure unit's factor and name, and with a die pressure its line and the depths that
// hold it. So a view given this request writes the command's SVG bytes for the same inputs.
#pragma once

#include "core/Design.h"
#include "core/InputData.h"
#include "core/Units.h"
#include "plot/ChartLayout.h"

#include <optional>
#include <string>

// `diePressure` in kgf/cm2; none, zero or less draws no die pressure. The depths that hold
// it, on the curve of `model` (the exact pump zone's or the closed form's), are given only
// when the model runs to its end for these inputs and finds both.
TChartRequest ChartRequestFor(const TInputData &in, const TUnits &units,
                              std::optional<double> diePressure, TAnswerModel model);
// The request of a verdict: `verdict.DiePressure` is the die's pressure at the verdict's
// throughput (kgf/cm2; 0: none), its window on the curve of verdict.Model; on the exact pump
// zone at verdict.MeasuredOutput when one is given (the exact curve, its optimum and the given
// depth's mark then at that output, ComputeChart(..., request.MeasuredOutput)), on the
// closed form as core gives its window (DepthWindow(in, res, pressure)).
TChartRequest ChartRequestFor(const TInputData &in, const TUnits &units,
                              const TDesignQuestion &verdict);

// The pressure of the curve the verdict rests on at `depth` (kgf/cm2): the exact pump zone's
// at the request's throughput, or the closed form's; none where the model gives none. What
// the window's read-outs (hover, what-if) give.
std::optional<double> AnswerCurvePressure(const TChartRequest &request, double depth);
// Which curve that is, as words after "on the": "exact curve at the drag flow", "exact curve
// at the measured output of 20 cm3/s", "closed form's curve".
std::string AnswerCurveWords(const TChartRequest &request);

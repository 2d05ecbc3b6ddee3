// The model's side of the chart of the pump zone's maximum pressure against its channel
// depth: the curve and the marked points, every one from the model stages themselves.
//
// Error convention of plot: nothing is thrown and nothing is kept in a global. A fault of the
// model stays inside the chart as a gap: a depth at which a stage faults is missing from the
// curve, a mark or a die-pressure window that the model did not reach is not drawn. A chart
// that cannot be drawn at all (a depth range too narrow or too wide to label, pressures
// beyond the double) is a value that says why: LayoutChart (plot/ChartLayout.h) gives the
// reason in place of the layout, ChartSvgText (plot/ChartSvg.h) an empty text and the reason,
// NiceScale (plot/ChartScale.h) nothing. A label that finds no free place is left out
// (TLabelPlacer::Place says false).
#pragma once

#include "core/Design.h"
#include "core/InputData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TChartPoint {
  double Depth = 0;    // pump-zone channel depth, cm
  double Pressure = 0; // maximum pressure, kgf/cm2
};

struct TChart {
  double From = 0, To = 0; // depth range, cm
  // The curve, depth ascending; a point where the model faults is missing, and the curve
  // is broken there into separate runs.
  std::vector<std::vector<TChartPoint>> Runs;
  std::optional<TChartPoint> User;    // the given PumpDepth and its MaxPressure
  std::optional<TChartPoint> Optimum; // OptimumPumpDepth and PeakMaxPressure, whatever hp
  std::optional<double> Newtonian;    // NewtonianPeakPressure
  // The exact power-law pump zone at the drag flow (or at MeasuredOutput): its curve over the
  // same depths (from the depth on where it starts to build) and its peak; empty where it has
  // no answer.
  std::vector<std::vector<TChartPoint>> ExactRuns;
  std::optional<TChartPoint> ExactOptimum;
  // With a measured output the exact curve and its optimum are at that throughput, and this
  // is the exact pressure at the given depth (the verdict's Pmax); none at the drag flow.
  double MeasuredOutput = 0; // cm3/s; 0: the drag flow
  std::optional<TChartPoint> ExactUser;
  // The closed form's curve, its given depth and optimum at MeasuredOutput as well (the
  // closed form's answers at a measured output), not the report's at the drag flow.
  bool ClosedFormAtOutput = false;
  // A second design pinned beside this one (the study window's pinned case): its exact
  // curve over the same depths, so two designs compare on one chart. Empty for one design.
  std::vector<std::vector<TChartPoint>> PinnedRuns;
};

inline constexpr int ChartSamples = 241;

// The default range: from the metering depth (where the pressure is zero) to twice the
// optimum depth, widened to take in the given depth; [0.5 hp, 2 hp] or [0.1, 1] cm when
// the model gives no optimum.
void DefaultChartRange(const TInputData &in, double &from, double &to);

// The chart for the inputs over [from, to] (to < from is swapped), ChartSamples points.
TChart ComputeChart(const TInputData &in, double from, double to);
// The same with the exact curve at the throughput `measuredOutput` (cm3/s) when it is above 0.
TChart ComputeChart(const TInputData &in, double from, double to, double measuredOutput);
// The same for the answers of `model`: on the closed form, its curve, given depth and optimum
// at the measured output as well (core/Design.h ClosedFormInputsAt).
TChart ComputeChart(const TInputData &in, double from, double to, double measuredOutput,
                    TAnswerModel model);

// The exact curve of `pinned` over the depths of `chart`, as its PinnedRuns; at the pinned
// design's measured output when one above 0 is given.
void AddPinnedCurve(TChart &chart, const TInputData &pinned);
void AddPinnedCurve(TChart &chart, const TInputData &pinned, double measuredOutput);

// Text for XML character data and attribute values.
std::string XmlEscaped(std::string_view text);

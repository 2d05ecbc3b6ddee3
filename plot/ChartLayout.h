// The chart's layout: everything a renderer draws, placed in pixels, from the model's curve
// and marks, and drawn as primitives in paint order (Drawing). The SVG writer of the batch
// command and the window's painter translate the same primitives; neither decides a position,
// a colour, a dash or a text of its own. No Qt here: text is measured through a function that
// the renderer passes in, for the font that it draws with.
#pragma once

#include "core/Design.h"
#include "core/Units.h"
#include "plot/Chart.h"
#include "plot/ChartGeometry.h"
#include "plot/ChartPrimitive.h"
#include "plot/ChartScale.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// A pressure unit as a factor from kgf/cm2 and the name written on the chart.
struct TChartPressureUnit {
  double Factor = 1;
  std::string Name = "kgf/cm2";
};
// The unit of the depths and lengths the chart shows, each the double nearest to its value
// in cm converted exactly (core/Units.h TUnits::ToLength).
struct TChartLengthUnit {
  TLengthUnit Unit = TLengthUnit::luCm;
  std::string Name = "cm";
};

// The colours of the chart's lines, marks and their labels, and of its shaded bands (drawn
// at a light opacity). The batch command's SVG keeps the colours it has always had
// (PrintChartColours); the window draws with ScreenChartColours, in which every label and
// mark stands out at 4.5:1 or better from the white paper and from either band.
struct TChartColours {
  const char *Curve, *Given, *Optimum, *Newtonian, *Flood, *FloodShade, *Die, *Hold, *HoldShade;
};
inline constexpr TChartColours PrintChartColours = {"#1f5fa8", "#c06000", "#207020",
                                                    "#b03030", "#d04040", "#d04040",
                                                    "#6a3d9a", "#2a9d8f", "#2a9d8f"};
inline constexpr TChartColours ScreenChartColours = {"#1f5fa8", "#9c4e00", "#207020",
                                                     "#b03030", "#b22a2a", "#d04040",
                                                     "#6a3d9a", "#1d6e64", "#2a9d8f"};

// What the chart is asked to show beyond the model's curve.
struct TChartRequest {
  TInputData In;
  TChartPressureUnit Unit;
  TChartLengthUnit Length; // the depth axis, the marks and the inputs' line
  TChartColours Colours = PrintChartColours;
  std::optional<double> DiePressure;                  // Pd, kgf/cm2: a horizontal line
  std::optional<std::pair<double, double>> DieWindow; // [h1, h2], cm: depths that hold at Pd
  std::optional<TInputData> Pinned; // a second design, its exact curve beside (TChart::PinnedRuns)
  // The curve the read-outs give (AnswerCurvePressure): a request made by hand reads the
  // report's closed form, ChartRequestFor the one the verdict rests on.
  TAnswerModel Model = TAnswerModel::amClosedForm;
  // The throughput the verdict uses when it is a measured output, cm3/s (0: the drag flow),
  // and its words in the case's flow unit ("20 cm3/s"): the exact curve, its optimum and the
  // given depth's mark are then at that throughput (ComputeChart), and the legend says so.
  double MeasuredOutput = 0;
  std::string MeasuredOutputText;
  double PinnedMeasuredOutput = 0; // the pinned design's, cm3/s; 0: its drag flow
};

struct TTick {
  double Value = 0; // in the axis's unit
  double Pos = 0;   // pixel: x on the depth axis, y on the pressure axis
};

// Nice ticks: Step is 1, 2 or 5 times a power of ten; labels show Value / 10^Exponent.
struct TChartAxis {
  double From = 0, To = 0; // the values at the plot's edges: left/bottom, right/top
  double Step = 0;
  int Exponent = 0;
  std::vector<TTick> Ticks;
};

enum class TMarkShape { msDot, msLeft, msRight, msUp, msDown, msCross };
// No mark reaches further than this from its point, pixels (a triangle's tip).
inline constexpr double MarkReach = 7;

struct TChartMark {
  std::string Id;    // "given", "optimum"
  std::string Title; // the exact values, for a tooltip or <title>
  TPointF At;        // on the curve, or at the plot's edge when off scale
  TMarkShape Shape = TMarkShape::msDot;
  std::string Color;
};

struct TChartLine {
  std::string Id, Title, Color;
  TPointF A, B;
  bool Dashed = false;
  double Width = 1;
};

struct TChartShade {
  std::string Id, Title, Color; // drawn at a light opacity
  TRectF Box;
};

enum class TLegendSample { lsLine, lsDashedLine, lsDot, lsShade };

struct TLegendEntry {
  TLegendSample Sample = TLegendSample::lsLine;
  std::string Color;
  TRectF SampleBox; // where the sample is drawn; its text is among the texts
};

struct TChartLayout {
  double Width = 800, Height = 580;
  std::string Paper = "#ffffff"; // the colour under everything
  std::string Title = "Maximum pressure against pump-zone channel depth";
  TRectF Plot;
  TChartAxis X, Y;
  std::vector<std::vector<TPointF>> Curve; // the closed form's, clipped to the plot, in runs
  std::string CurveColor = "#1f5fa8";
  std::vector<std::vector<TPointF>> ExactCurve; // the exact pump zone's, drawn over it
  std::string ExactCurveColor = "#a0410d";
  std::vector<std::vector<TPointF>> PinnedCurve; // a pinned design's exact curve, over both
  std::string PinnedCurveColor = "#4b4b8f";
  std::vector<TChartShade> Shades;
  std::vector<TChartLine> Lines;
  std::vector<TChartMark> Marks;
  std::vector<TLegendEntry> Legend;
  std::vector<TChartText> Texts;
  // All of the above as a renderer draws it: shades, grid, frame, lines, the closed form's
  // curve then the exact one's, marks, legend samples, texts.
  TChartDrawing Drawing;

  // Depth (cm) to x and back, pressure in the chart's unit to y and back: linear across the
  // plot, and beyond it (y is not cut; YOnPlot cuts it at the plot's edges).
  double XOf(double depth) const;
  double DepthAt(double x) const;
  double YOf(double pressure) const;
  double PressureAt(double y) const;
  // A pressure beyond the axis on the plot's edge, one that is not a number at its bottom.
  double YOnPlot(double pressure) const;
  bool InPlot(TPointF p) const;
};

// The layout, or why the chart cannot be drawn (a depth range too narrow or too wide for
// the double, pressures beyond it). Ticks: at most 20 on each axis.
std::variant<TChartLayout, std::string>
LayoutChart(const TChart &chart, const TChartRequest &request, const TMeasureText &measure);

// The what-if mark of the window: a diamond in a colour no other mark has, at `at` (layout
// pixels), and a dotted line down to the depth axis.
inline constexpr const char *WhatIfColor = "#c2187a";
TChartDrawing WhatIfDrawing(const TChartLayout &layout, TPointF at);

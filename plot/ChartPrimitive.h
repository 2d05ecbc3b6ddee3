// The chart as a renderer sees it: drawing primitives in paint order, each with its own
// stroke and fill, in layout pixels. How the chart looks (outlines, dashes, opacities, widths,
// what covers what) is decided once, where the primitives are made; a renderer translates
// them one by one into its own calls and decides nothing of the picture.
#pragma once

#include "plot/ChartGeometry.h"

#include <string>
#include <vector>

// The size of a text unless it says otherwise, pixels (the SVG's default font size).
inline constexpr double ChartTextSize = 13;

enum class TTextAnchor { taStart, taMiddle, taEnd };
// What a text is for, so that renderers and tests can tell them apart.
enum class TTextRole { trTitle, trTick, trAxisTitle, trLabel, trLegend };

struct TChartText {
  std::string Text; // UTF-8
  TPointF At;       // the anchor point on the baseline
  TTextAnchor Anchor = TTextAnchor::taStart;
  TTextRole Role = TTextRole::trLabel;
  double Size = ChartTextSize;
  bool Bold = false;
  bool Vertical = false; // turned a quarter left about At (the pressure axis title)
  std::string Color = "#000000";
  TRectF Box;            // where the glyphs go, as measured (for the turned title: its turned box)
  std::string Id, Title; // a label that stands for a mark off the scale: its exact values
};

struct TChartStroke {
  std::string Color;        // "#rrggbb"; empty: no stroke
  double Width = 1;         // layout pixels
  std::vector<double> Dash; // dash, gap: layout pixels; empty: solid
};

struct TChartFill {
  std::string Color; // "#rrggbb"; empty: no fill
  double Opacity = 1;
};

enum class TPrimitiveKind { pkRect, pkLine, pkPolyline, pkPolygon, pkCircle, pkText };

// What a primitive is part of. The SVG writes the widths of the chart's lines (die pressure,
// Newtonian peak, metering depth) with two decimals, as it always has.
enum class TPrimitiveRole {
  prShade,
  prGrid,
  prFrame,
  prLine,
  prCurve,
  prExactCurve,
  prPinnedCurve,
  prMark,
  prWhatIf,
  prLegend,
  prText
};

// Consecutive primitives of one group are one item: a mark and its tooltip, or the grid whose
// lines share one stroke (written once, on the group, by the SVG).
struct TChartGroup {
  std::string Id;
  bool Titled = false;
  std::string Title;   // the exact values, for a tooltip or <title>
  TChartStroke Stroke; // shared by every member; empty colour: each member says its own
};

struct TChartPrimitive {
  TPrimitiveKind Kind = TPrimitiveKind::pkLine;
  TPrimitiveRole Role = TPrimitiveRole::prLine;
  // A rect: its top-left and bottom-right corners; a line: its ends; a circle: its centre;
  // a polyline or polygon: its vertices in order.
  std::vector<TPointF> Points;
  double Radius = 0;
  TChartStroke Stroke;
  TChartFill Fill;
  TChartText Text; // a text's own colour, font size and anchor
  int Group = -1;  // in its drawing's Groups; -1: none
};

struct TChartDrawing {
  std::vector<TChartGroup> Groups;
  std::vector<TChartPrimitive> Primitives; // in paint order: each covers those before it
};

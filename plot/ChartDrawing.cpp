/*
 * Turns a finished layout into a flat list of primitives with their strokes and fills, in painting
 * order. DrawingOf passes one TDrawer through the helpers; the drawer collects the primitives and
 * remembers the current group, which every new primitive joins until another group starts or
 * grouping is switched off. WhatIfDrawing uses a drawer of its own to make a small separate
 * drawing for one point, taking from the layout only where the plot ends.
 */
#include "plot/ChartDrawing.h"

#include <utility>

namespace {

// The look of the chart, layout pixels.
constexpr const char *GridColor = "#dddddd";
constexpr double GridOverhang = 5; // the grid's lines reach past the plot onto the tick labels
constexpr const char *FrameColor = "#000000";
constexpr double ShadeOpacity = 0.12, LegendShadeOpacity = 0.25;
constexpr double CurveWidth = 2;
constexpr double DotRadius = 5;
constexpr double CrossReach = 5, CrossWidth = 2;
constexpr double TriangleBack = 3, TriangleHalf = 6; // the tip is MarkReach from the point
constexpr double LegendLineWidth = 2, LegendDashedWidth = 1.5;
constexpr double WhatIfReach = 7, WhatIfLineWidth = 1.5, WhatIfOutlineWidth = 1.5;
const std::vector<double> LineDash = {8, 5}, LegendDash = {6, 4}, WhatIfDash = {3, 3};

// Collects the primitives and groups of one drawing. A primitive refers to its group by index into
// Result.Groups, so groups may only be appended: removing or reordering them would tie primitives
// to the wrong item.
class TDrawer {
public:
  TChartDrawing Result;

  // Starts an item of its own: the primitives added next belong to it.
  void Group(std::string id, std::string title, bool titled, TChartStroke shared = {}) {
    // An item without an id gets no group. Current must be reset here, or its primitives would
    // fall into the group of the item before it.
    if (id.empty()) {
      Current = -1;
      return;
    }
    Result.Groups.push_back({std::move(id), titled, std::move(title), std::move(shared)});
    Current = static_cast<int>(Result.Groups.size()) - 1;
  }
  void Titled(const std::string &id, const std::string &title) { Group(id, title, true); }
  void Ungrouped() { Current = -1; }

  // The returned reference points into Result.Primitives and holds only until the next Add, which
  // may move the vector's storage: finish a primitive's fill, stroke, radius and text before
  // adding another.
  TChartPrimitive &Add(TPrimitiveKind kind, TPrimitiveRole role, std::vector<TPointF> points) {
    TChartPrimitive p;
    p.Kind = kind;
    p.Role = role;
    p.Points = std::move(points);
    p.Group = Current;
    Result.Primitives.push_back(std::move(p));
    return Result.Primitives.back();
  }
  void Line(TPrimitiveRole role, TPointF a, TPointF b, TChartStroke stroke) {
    Add(TPrimitiveKind::pkLine, role, {a, b}).Stroke = std::move(stroke);
  }
  void Rect(TPrimitiveRole role, const TRectF &box, TChartFill fill, TChartStroke stroke = {}) {
    TChartPrimitive &p =
        Add(TPrimitiveKind::pkRect, role, {{box.Left, box.Top}, {box.Right, box.Bottom}});
    p.Fill = std::move(fill);
    p.Stroke = std::move(stroke);
  }
  void Circle(TPrimitiveRole role, TPointF centre, double radius, const std::string &color) {
    TChartPrimitive &p = Add(TPrimitiveKind::pkCircle, role, {centre});
    p.Radius = radius;
    p.Fill = {color};
  }
  void Polygon(TPrimitiveRole role, std::vector<TPointF> points, const std::string &color) {
    Add(TPrimitiveKind::pkPolygon, role, std::move(points)).Fill = {color};
  }

private:
  int Current = -1;
};

void Grid(TDrawer &d, const TChartLayout &l) {
  const TChartStroke stroke{GridColor, 1, {}};
  // The group carries the stroke its lines share, and each line carries the same one, so a line
  // can be painted without looking up its group.
  d.Group("grid", "", false, stroke);
  for (const TTick &t : l.X.Ticks)
    d.Line(TPrimitiveRole::prGrid, {t.Pos, l.Plot.Top}, {t.Pos, l.Plot.Bottom + GridOverhang},
           stroke);
  for (const TTick &t : l.Y.Ticks)
    d.Line(TPrimitiveRole::prGrid, {l.Plot.Left - GridOverhang, t.Pos}, {l.Plot.Right, t.Pos},
           stroke);
  d.Ungrouped();
}

void Curve(TDrawer &d, const TChartLayout &l) {
  // One untitled group holds the runs of all three curves. The order of the list below is the
  // painting order: the exact curve over the closed form's, the pinned one over both.
  d.Group("curve", "", false);
  for (const auto &[runs, color, role] :
       {std::tuple{&l.Curve, &l.CurveColor, TPrimitiveRole::prCurve},
        std::tuple{&l.ExactCurve, &l.ExactCurveColor, TPrimitiveRole::prExactCurve},
        std::tuple{&l.PinnedCurve, &l.PinnedCurveColor, TPrimitiveRole::prPinnedCurve}})
    for (const auto &run : *runs)
      d.Add(TPrimitiveKind::pkPolyline, role, run).Stroke = {*color, CurveWidth, {}};
  d.Ungrouped();
}

// A dot on the curve, a triangle pointing off the chart, a cross where there is no value.
void Mark(TDrawer &d, const TChartMark &m) {
  const double x = m.At.X, y = m.At.Y;
  // A triangle's tip lies MarkReach from the point and its base 3 pixels behind it: for msUp at
  // (100, 200) the base runs from (94, 203) to (106, 203), y growing downwards.
  constexpr double tip = MarkReach, back = TriangleBack, half = TriangleHalf;
  constexpr auto role = TPrimitiveRole::prMark;
  d.Titled(m.Id, m.Title);
  switch (m.Shape) {
  case TMarkShape::msDot:
    return d.Circle(role, m.At, DotRadius, m.Color);
  case TMarkShape::msLeft:
    return d.Polygon(role, {{x - tip, y}, {x + back, y - half}, {x + back, y + half}}, m.Color);
  case TMarkShape::msRight:
    return d.Polygon(role, {{x + tip, y}, {x - back, y - half}, {x - back, y + half}}, m.Color);
  case TMarkShape::msUp:
    return d.Polygon(role, {{x, y - tip}, {x - half, y + back}, {x + half, y + back}}, m.Color);
  case TMarkShape::msDown:
    return d.Polygon(role, {{x, y + tip}, {x - half, y - back}, {x + half, y - back}}, m.Color);
  // A cross takes two lines, so it leaves the switch and is drawn below, both lines in the group
  // opened above.
  case TMarkShape::msCross:
    break;
  }
  constexpr double r = CrossReach;
  d.Line(role, {x - r, y - r}, {x + r, y + r}, {m.Color, CrossWidth, {}});
  d.Line(role, {x - r, y + r}, {x + r, y - r}, {m.Color, CrossWidth, {}});
}

void LegendSample(TDrawer &d, const TLegendEntry &e) {
  const TRectF &b = e.SampleBox;
  const double middle = (b.Top + b.Bottom) / 2;
  constexpr auto role = TPrimitiveRole::prLegend;
  switch (e.Sample) {
  case TLegendSample::lsLine:
    return d.Line(role, {b.Left, middle}, {b.Right, middle}, {e.Color, LegendLineWidth, {}});
  case TLegendSample::lsDashedLine:
    return d.Line(role, {b.Left, middle}, {b.Right, middle},
                  {e.Color, LegendDashedWidth, LegendDash});
  case TLegendSample::lsDot:
    return d.Circle(role, {(b.Left + b.Right) / 2, middle}, DotRadius, e.Color);
  case TLegendSample::lsShade:
    break;
  }
  d.Rect(role, b, {e.Color, LegendShadeOpacity});
}

} // namespace

TChartDrawing DrawingOf(const TChartLayout &l) {
  TDrawer d;
  for (const TChartShade &s : l.Shades) {
    d.Titled(s.Id, s.Title);
    d.Rect(TPrimitiveRole::prShade, s.Box, {s.Color, ShadeOpacity});
  }
  Grid(d, l);
  // Grid has switched grouping off, so the frame belongs to no item.
  d.Rect(TPrimitiveRole::prFrame, l.Plot, {}, {FrameColor, 1, {}});
  for (const TChartLine &line : l.Lines) {
    d.Titled(line.Id, line.Title);
    d.Line(TPrimitiveRole::prLine, line.A, line.B,
           {line.Color, line.Width, line.Dashed ? LineDash : std::vector<double>{}});
  }
  Curve(d, l);
  for (const TChartMark &m : l.Marks)
    Mark(d, m);
  // Without this the legend's samples would join the group of the last mark.
  d.Ungrouped();
  for (const TLegendEntry &e : l.Legend)
    LegendSample(d, e);
  for (const TChartText &t : l.Texts) {
    d.Titled(t.Id, t.Title);
    d.Add(TPrimitiveKind::pkText, TPrimitiveRole::prText, {t.At}).Text = t;
  }
  // Result is a member of d, so a plain return would copy it; the move hands over its vectors
  // instead.
  return std::move(d.Result);
}

// The diamond closes on its top point, outlined in white so that it stands out on the curve.
TChartDrawing WhatIfDrawing(const TChartLayout &layout, TPointF at) {
  TDrawer d;
  constexpr auto role = TPrimitiveRole::prWhatIf;
  // The line goes in before the diamond, which then covers its upper end.
  d.Line(role, at, {at.X, layout.Plot.Bottom}, {WhatIfColor, WhatIfLineWidth, WhatIfDash});
  const double x = at.X, y = at.Y, r = WhatIfReach;
  TChartPrimitive &diamond = d.Add(TPrimitiveKind::pkPolygon, role,
                                   {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}, {x, y - r}});
  diamond.Fill = {WhatIfColor};
  diamond.Stroke = {"#ffffff", WhatIfOutlineWidth, {}};
  return std::move(d.Result);
}

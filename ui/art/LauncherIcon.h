// The launcher's icon as one vector drawing: the extruder of the window's 32 px icon (hopper,
// barrel with heater and cooling bands, screw, outlet arrow) described once as SVG path data,
// so that the PNGs of every size and the scalable SVG come from the same shapes.
#pragma once

#include <QPainterPath>
#include <QRgb>

#include <span>
#include <string_view>

// The drawing is laid out on a square of this many units; the large shapes sit on every
// fourth unit, so that they meet whole pixels at 16 px. Each PNG moves every corner to its
// own size's pixel grid (ui/art/IconExport.h).
inline constexpr int LauncherIconUnits = 64;

struct TIconShape {
  std::string_view Path; // SVG path data: absolute M, L, H, V and Z only, in units
  QRgb Fill;             // alpha 0: not filled
  QRgb Stroke;           // alpha 0: no outline; else a border inside the shape's edge
  double StrokeWidth;    // of the border, in units (rendered as whole pixels, at least one)
  int MinSize;           // drawn from this many pixels across up: detail a small icon drops
};

// In painting order, back to front.
std::span<const TIconShape> LauncherIconShapes();
// The symbolic icon: filled paths in one colour, holes by the even-odd rule.
std::span<const std::string_view> LauncherSymbolicPaths();

// The path data as a QPainterPath (even-odd fill). Empty on anything it does not read.
QPainterPath IconPath(std::string_view data);

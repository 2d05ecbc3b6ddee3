// The chart's plain geometry, in layout pixels (y grows downwards), and the measure of a text:
// what the layout, its label placer, its drawing primitives and the font metrics all share.
#pragma once

#include <functional>
#include <string_view>

struct TPointF {
  double X = 0, Y = 0;
};

struct TRectF {
  double Left = 0, Top = 0, Right = 0, Bottom = 0; // y grows downwards
  bool Overlaps(const TRectF &other) const;
  bool Contains(const TRectF &other) const;
};

struct TTextExtent {
  double Width = 0, Ascent = 0, Descent = 0; // pixels, for UTF-8 text at a pixel size
};
using TMeasureText = std::function<TTextExtent(std::string_view text, double size, bool bold)>;

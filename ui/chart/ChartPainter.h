// The chart's layout drawn with QPainter: the same shapes, colours and texts as the SVG
// writer draws from it. Lines along the axes land on whole device pixels at any device pixel
// ratio, so the frame and the grid stay crisp at 1x, 1.5x and 2x.
#pragma once

#include "plot/ChartLayout.h"

#include <QPointF>
#include <QRectF>

#include <string_view>

class QPainter;

// Text extents of the font the painter draws with (DejaVu Sans, as the SVG names first), in
// pixels at `size` pixels: LayoutChart places the window's texts with these.
TTextExtent MeasureChartText(std::string_view text, double size, bool bold);

// Where the layout goes in an area of the widget: scaled uniformly to fit, centred.
struct TChartPlacement {
  double Scale = 1; // widget pixels per layout pixel
  QPointF Offset;   // where the layout's origin lands
  QPointF ToWidget(TPointF p) const { return Offset + Scale * QPointF(p.X, p.Y); }
  TPointF ToLayout(QPointF p) const {
    return {(p.x() - Offset.x()) / Scale, (p.y() - Offset.y()) / Scale};
  }
  QRectF Paper(const TChartLayout &layout) const {
    return {Offset, QSizeF(Scale * layout.Width, Scale * layout.Height)};
  }
};
TChartPlacement FitChart(const TChartLayout &layout, const QRectF &area);

// Paints the layout on white paper at `placement`, in the painter's logical pixels.
void PaintChart(QPainter &painter, const TChartLayout &layout, const TChartPlacement &placement);

// The what-if mark: a diamond in a colour no other mark has, and a dotted line down to the
// depth axis. `at` is in layout pixels.
inline constexpr const char *WhatIfColor = "#c2187a";
void PaintWhatIfMark(QPainter &painter, const TChartLayout &layout,
                     const TChartPlacement &placement, TPointF at);

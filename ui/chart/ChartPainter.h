// The chart's drawing primitives translated into QPainter calls, one by one, as the SVG writer
// translates them into elements: the look is the layout's. What is the painter's own is how it
// gets there: lines along the axes and outlined rects land on whole device pixels at any
// device pixel ratio, so the frame and the grid stay crisp at 1x, 1.5x and 2x, and texts are
// drawn in the chart's font at whole pixel sizes scaled to the asked ones.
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

// Paints the primitives in their order at `placement`, in the painter's logical pixels.
void PaintDrawing(QPainter &painter, const TChartDrawing &drawing,
                  const TChartPlacement &placement);
// Paints the layout on its paper at `placement`.
void PaintChart(QPainter &painter, const TChartLayout &layout, const TChartPlacement &placement);
// The layout's what-if mark (WhatIfDrawing) at `at`, in layout pixels.
void PaintWhatIfMark(QPainter &painter, const TChartLayout &layout,
                     const TChartPlacement &placement, TPointF at);

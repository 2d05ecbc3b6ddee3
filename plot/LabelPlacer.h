// Finds room for the chart's labels inside the plot: each label's box stays inside the area,
// clear of the boxes placed before it, and where it can, clear of the curve and the lines.
#pragma once

#include "plot/ChartGeometry.h"
#include "plot/ChartPrimitive.h"

#include <vector>

class TLabelPlacer {
public:
  explicit TLabelPlacer(TRectF area) : Area(area) {}
  // Something no label may cover (a mark) and something labels should rather not cross.
  void Block(const TRectF &box) { Taken.push_back(box); }
  void Avoid(TPointF a, TPointF b);
  // Puts the upright text's box beside `near` (right or left: above, level or below), else at the
  // free place nearest to it; false when no place is free (the text is then left out).
  bool Place(TChartText &text, TPointF near, const TMeasureText &measure);

private:
  // The segments that pass through the box, counted up to `enough` (no more are needed).
  int Crossings(const TRectF &box, int enough) const;
  bool Free(const TRectF &box) const;

  struct TSegment {
    TPointF A, B;
    TRectF Bounds; // a box that misses these cannot meet the segment
  };
  TRectF Area;
  std::vector<TRectF> Taken;
  std::vector<TSegment> Segments;
};

// Whether the segment from a to b passes through the box.
bool SegmentCrosses(const TRectF &box, TPointF a, TPointF b);

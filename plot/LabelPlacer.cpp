/*
 * Places labels one at a time by trying candidate boxes. Staying inside the area and off the taken
 * boxes is a must; crossing few segments is only a preference, used to choose among the free
 * places. Each placed label joins the taken boxes, so marks and lines have to be registered before
 * the first Place, and labels placed earlier get the first choice.
 */
#include "plot/LabelPlacer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {

constexpr double Gap = 3;  // clear space around each label, pixels
constexpr double Grid = 6; // spacing of the places tried when the offered ones are taken

TRectF Grown(const TRectF &box, double by) {
  return {box.Left - by, box.Top - by, box.Right + by, box.Bottom + by};
}

} // namespace

// Along the segment t runs from 0 at a to 1 at b. For a box from 0 to 10 both ways and a segment
// from (-10, 5) to (10, 5), x gives t from 0.5 to 1 and y sets no limit, so it crosses.
bool SegmentCrosses(const TRectF &box, TPointF a, TPointF b) {
  // Liang-Barsky: the part of the segment inside each slab, intersected.
  double t0 = 0, t1 = 1;
  const double d[2] = {b.X - a.X, b.Y - a.Y};
  const double lo[2] = {box.Left - a.X, box.Top - a.Y};
  const double hi[2] = {box.Right - a.X, box.Bottom - a.Y};
  for (int k = 0; k < 2; ++k) {
    // Parallel to this slab: it lies within it all along or misses the box, and dividing by 0 is
    // avoided.
    if (d[k] == 0) {
      if (lo[k] > 0 || hi[k] < 0)
        return false;
      continue;
    }
    double enter = lo[k] / d[k], leave = hi[k] / d[k];
    if (enter > leave)
      std::swap(enter, leave);
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
    // Equal values pass, so touching a corner counts as crossing.
    if (t0 > t1)
      return false;
  }
  return true;
}

void TLabelPlacer::Avoid(TPointF a, TPointF b) {
  Segments.push_back(
      {a, b, {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)}});
}

// A result of `enough` means "no better than that", not an exact count.
int TLabelPlacer::Crossings(const TRectF &box, int enough) const {
  int crossings = 0;
  for (const TSegment &s : Segments) {
    if (s.Bounds.Left > box.Right || s.Bounds.Right < box.Left || s.Bounds.Top > box.Bottom ||
        s.Bounds.Bottom < box.Top)
      continue;
    if (SegmentCrosses(box, s.A, s.B) && ++crossings >= enough)
      break;
  }
  return crossings;
}

// Only the new box is grown, so the gap between two labels is counted once.
bool TLabelPlacer::Free(const TRectF &box) const {
  return Area.Contains(Grown(box, Gap)) &&
         std::none_of(Taken.begin(), Taken.end(),
                      [&](const TRectF &t) { return t.Overlaps(Grown(box, Gap)); });
}

// Needs the text, size and weight set; the box, anchor and position are written only on success.
bool TLabelPlacer::Place(TChartText &text, TPointF near, const TMeasureText &measure) {
  const TTextExtent e = measure(text.Text, text.Size, text.Bold);
  const double height = e.Ascent + e.Descent;
  auto boxAt = [&](TPointF topLeft) {
    return TRectF{topLeft.X, topLeft.Y, topLeft.X + e.Width, topLeft.Y + height};
  };
  // With the mark at (100, 100) and a label 12 high, the first box starts at x 109 and spans y 79
  // to 91.
  constexpr double Off = 9; // from a mark's centre to its label's nearest corner
  const TPointF offered[] = {{near.X + Off, near.Y - Off - height},
                             {near.X + Off, near.Y - height / 2},
                             {near.X + Off, near.Y + Off},
                             {near.X - Off - e.Width, near.Y - Off - height},
                             {near.X - Off - e.Width, near.Y - height / 2},
                             {near.X - Off - e.Width, near.Y + Off}};
  // The first free place that crosses nothing, else the free place that crosses least (the
  // first of those): the offered places, then a grid nearest first.
  std::optional<TRectF> best;
  int bestCrossings = 0;
  // True ends the search; a free place with crossings is remembered but gives false. So
  // `bestCrossings` is at least 1 whenever another place is tried.
  auto tryPlace = [&](TPointF place) {
    const TRectF box = boxAt(place);
    if (!Free(box))
      return false;
    const int crossings = Crossings(box, best ? bestCrossings : INT_MAX);
    if (!best || crossings < bestCrossings) {
      best = box;
      bestCrossings = crossings;
    }
    return crossings == 0;
  };
  bool clear = false;
  for (const TPointF &place : offered)
    if ((clear = tryPlace(place)))
      break;
  // The best offered place stays in the running: a grid place must cross fewer segments to replace
  // it.
  if (!clear) { // the grid only when no offered place is clear
    std::vector<std::pair<double, TPointF>> grid;
    for (double y = Area.Top + Gap; y + height + Gap <= Area.Bottom; y += Grid)
      for (double x = Area.Left + Gap; x + e.Width + Gap <= Area.Right; x += Grid) {
        // Squared distance from the label's centre sorts like the distance itself.
        const double dx = x + e.Width / 2 - near.X, dy = y + height / 2 - near.Y;
        grid.push_back({dx * dx + dy * dy, {x, y}});
      }
    // Stable, so that equally near places keep their row order and the same input gives the same
    // chart.
    std::stable_sort(grid.begin(), grid.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &place : grid)
      if (tryPlace(place.second))
        break;
  }
  if (!best)
    return false;
  Taken.push_back(*best);
  text.Box = *best;
  text.Anchor = TTextAnchor::taStart;
  // The position is on the baseline: a box top of 79 and an ascent of 9 give y 88.
  text.At = {best->Left, best->Top + e.Ascent};
  return true;
}

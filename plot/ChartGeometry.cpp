/*
 * Tests on two boxes: a shared edge counts as contained, but not as an overlap.
 */
#include "plot/ChartGeometry.h"

bool TRectF::Overlaps(const TRectF &other) const {
  return Left < other.Right && other.Left < Right && Top < other.Bottom && other.Top < Bottom;
}

bool TRectF::Contains(const TRectF &other) const {
  return other.Left >= Left && other.Right <= Right && other.Top >= Top && other.Bottom <= Bottom;
}

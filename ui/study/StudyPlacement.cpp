#include "ui/study/StudyPlacement.h"

#include <algorithm>
#include <array>

namespace {

// `from` moved so that [from, from + length) stays in [low, high); the start of the range
// when it is too short.
int Clamped(int from, int length, int low, int high) {
  return std::max(low, std::min(from, high - length));
}

long long Cover(const QRect &a, const QRect &b) {
  const QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

// Where the rectangle of `size` overlaps `main` the least. The overlap is the product of the
// overlaps along x and along y, each of which is least at an end of the screen or just clear
// of the main window: trying those positions on both axes finds the least over the screen.
QRect LeastCover(const QRect &screen, const QRect &main, QSize size) {
  const int w = size.width(), h = size.height();
  const int sx = screen.x(), sy = screen.y(), ex = screen.x() + screen.width(),
            ey = screen.y() + screen.height();
  const std::array<int, 4> xs = {main.x() + main.width() + PlacementGap,
                                 main.x() - PlacementGap - w, ex - w, sx};
  const std::array<int, 4> ys = {main.y(), main.y() + main.height() + PlacementGap,
                                 main.y() - PlacementGap - h, ey - h};
  QRect best;
  long long least = -1;
  for (const int y : ys)
    for (const int x : xs) {
      const QRect at(Clamped(x, w, sx, ex), Clamped(y, h, sy, ey), w, h);
      const long long cover = Cover(at, main);
      if (least < 0 || cover < least) {
        least = cover;
        best = at;
      }
    }
  return best;
}

} // namespace

TStudyPlacement PlaceBeside(const QRect &screen, const QRect &main, QSize preferred,
                            QSize minimum) {
  const QSize size = preferred.expandedTo(minimum).boundedTo(screen.size());
  const QSize least = minimum.boundedTo(size);
  const int sx = screen.x(), sy = screen.y(), ex = screen.x() + screen.width(),
            ey = screen.y() + screen.height();
  const int mx = main.x(), my = main.y(), mex = main.x() + main.width(),
            mey = main.y() + main.height();
  const int right = ex - mex - PlacementGap, left = mx - sx - PlacementGap,
            below = ey - mey - PlacementGap, above = my - sy - PlacementGap;
  // The four sides in order, each with the room it offers along its axis. A window narrowed
  // to fit a side takes the whole screen along the other axis, to show what it lost.
  auto at = [&](int side, int room) -> QRect {
    if (side < 2) {
      const int w = std::min(size.width(), room);
      const int h = w < size.width() ? screen.height() : size.height();
      const int y = Clamped(my, h, sy, ey);
      return {side == 0 ? mex + PlacementGap : mx - PlacementGap - w, y, w, h};
    }
    const int h = std::min(size.height(), room);
    const int w = h < size.height() ? screen.width() : size.width();
    const int x = Clamped(mx, w, sx, ex);
    return {x, side == 2 ? mey + PlacementGap : my - PlacementGap - h, w, h};
  };
  const std::array<int, 4> rooms = {right, left, below, above};
  const std::array<int, 4> needs = {size.width(), size.width(), size.height(), size.height()};
  const std::array<int, 4> leastNeeds = {least.width(), least.width(), least.height(),
                                         least.height()};
  for (int side = 0; side < 4; ++side)
    if (rooms[side] >= needs[side])
      return {at(side, rooms[side]), false};
  for (int side = 0; side < 4; ++side)
    if (rooms[side] >= leastNeeds[side])
      return {at(side, rooms[side]), false};
  const QRect frame = LeastCover(screen, main, size);
  return {frame, Cover(frame, main) > 0};
}

TStudyPlacement KeepOrPlace(const QRect &screen, const QRect &main, const QRect &current,
                            QSize minimum) {
  if (screen.contains(current) && !current.intersects(main))
    return {current, false};
  // A few pixels out (a frame larger than the one it was kept with, a smaller screen): moved
  // in, where it stays clear of the main window.
  const QSize size =
      current.size().boundedTo(screen.size()).expandedTo(minimum.boundedTo(screen.size()));
  const QRect inside(Clamped(current.x(), size.width(), screen.x(), screen.x() + screen.width()),
                     Clamped(current.y(), size.height(), screen.y(), screen.y() + screen.height()),
                     size.width(), size.height());
  if (!inside.intersects(main))
    return {inside, false};
  return PlaceBeside(screen, main, current.size(), minimum);
}

QMargins ExpectedFrame(QMargins own, QMargins main) {
  if (!own.isNull())
    return own;
  return main.isNull() ? UnknownFrame : main;
}

TStudyPlacement PlaceStudyWindow(const QRect &screen, const QRect &main, QMargins frame,
                                 QSize preferred, QSize minimum, const QPoint *keptAt) {
  const QSize outerMinimum = minimum.grownBy(frame);
  if (keptAt != nullptr)
    return KeepOrPlace(screen, main, QRect(*keptAt, preferred.grownBy(frame)), outerMinimum);
  return PlaceBeside(screen, main, preferred.grownBy(frame), outerMinimum);
}

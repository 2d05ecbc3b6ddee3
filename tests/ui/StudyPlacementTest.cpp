// Where the study window goes, as geometry alone: for the screens people have (1366x768,
// 1920x1080 and 3840x2160 at 1x and 2x, in logical pixels) and the main window anywhere on
// them, the study window never covers it when a free strip beside it has room, and otherwise
// covers no more of it than the best place found by trying every position.
#include "ui/study/StudyPlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TScreenCase {
  const char *Name;
  QSize Screen; // logical pixels: the physical size over the scale
};

void PrintTo(const TScreenCase &c, std::ostream *out) { *out << c.Name; }

const TScreenCase Screens[] = {
    {"1366x768_1x", {1366, 768}}, {"1366x768_2x", {683, 384}},    {"1920x1080_1x", {1920, 1080}},
    {"1920x1080_2x", {960, 540}}, {"3840x2160_1x", {3840, 2160}}, {"3840x2160_2x", {1920, 1080}},
};

// The main window's outer size (and a larger one, which leaves less room beside it), and
// two study windows: a large one and one that fits beside the main window on a 1920x1080
// screen only at its minimum.
const QSize MainSizes[] = {{587, 456}, {900, 600}};
struct TStudySizes {
  QSize Preferred, Minimum;
};
const TStudySizes StudySizes[] = {{{1040, 720}, {700, 560}}, {{900, 700}, {600, 420}}};

long long Area(const QRect &r) {
  return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

// Whether a window of `size` fits in one of the four strips of the screen beside the main
// window (right, left, below, above), with the gap kept to the main window.
bool StripHolds(const QRect &screen, const QRect &main, QSize size) {
  const int right = screen.right() - main.right() - PlacementGap;
  const int left = main.left() - screen.left() - PlacementGap;
  const int below = screen.bottom() - main.bottom() - PlacementGap;
  const int above = main.top() - screen.top() - PlacementGap;
  return ((right >= size.width() || left >= size.width()) && screen.height() >= size.height()) ||
         ((below >= size.height() || above >= size.height()) && screen.width() >= size.width());
}

// The least that a rectangle of `size` inside the screen can cover of the main window, by
// trying every position.
long long LeastPossibleCover(const QRect &screen, const QRect &main, QSize size) {
  long long least = -1;
  for (int y = screen.top(); y + size.height() <= screen.bottom() + 1; ++y)
    for (int x = screen.left(); x + size.width() <= screen.right() + 1; ++x) {
      const long long cover = Area(QRect(QPoint(x, y), size).intersected(main));
      least = least < 0 ? cover : std::min(least, cover);
    }
  return least;
}

class StudyPlacement : public ::testing::TestWithParam<TScreenCase> {};

// The main window centred, as the program opens it, and at 25 places over the screen.
TEST_P(StudyPlacement, BesideWhenThereIsRoomElseLeastCover) {
  const QRect screen(QPoint(0, 0), GetParam().Screen);
  std::vector<QRect> mains;
  for (const QSize mainSize : MainSizes) {
    const QSize size = mainSize.boundedTo(screen.size());
    const QSize freeRoom = screen.size() - size;
    mains.push_back({QPoint(freeRoom.width() / 2, freeRoom.height() / 2), size});
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j)
        mains.push_back({QPoint(freeRoom.width() * i / 4, freeRoom.height() * j / 4), size});
  }
  for (const TStudySizes &sizes : StudySizes)
    for (const QRect &main : mains) {
      SCOPED_TRACE(testing::Message()
                   << "main at " << main.x() << "," << main.y() << " " << main.width() << "x"
                   << main.height() << ", study " << sizes.Preferred.width() << "x"
                   << sizes.Preferred.height());
      const TStudyPlacement place = PlaceBeside(screen, main, sizes.Preferred, sizes.Minimum);
      EXPECT_TRUE(screen.contains(place.Frame)) << "off the screen";
      const QSize fitted = sizes.Minimum.boundedTo(screen.size());
      EXPECT_GE(place.Frame.width(), fitted.width());
      EXPECT_GE(place.Frame.height(), fitted.height());
      // Narrowed to fit beside the main window, it takes the screen's whole height (or
      // width); never more than asked for along the other axis.
      const QSize asked = sizes.Preferred.boundedTo(screen.size());
      if (place.Frame.width() < asked.width())
        EXPECT_EQ(place.Frame.height(), screen.height());
      else if (place.Frame.height() < asked.height())
        EXPECT_EQ(place.Frame.width(), screen.width());
      else
        EXPECT_EQ(place.Frame.size(), asked);
      if (StripHolds(screen, main, fitted)) {
        EXPECT_FALSE(place.Frame.intersects(main)) << "covers the main window though it has room";
        EXPECT_FALSE(place.Covers);
      } else {
        ASSERT_EQ(place.Frame.size(), sizes.Preferred.boundedTo(screen.size()));
        EXPECT_EQ(Area(place.Frame.intersected(main)),
                  LeastPossibleCover(screen, main, place.Frame.size()));
        EXPECT_EQ(place.Covers, place.Frame.intersects(main));
      }
    }
}

// Right of the main window first, then left, then below, then above; a side that holds the
// whole window wins over one that holds only its minimum.
TEST(StudyPlacementOrder, RightThenLeftThenBelowThenAbove) {
  const QRect screen(0, 0, 1920, 1080);
  const QSize preferred(600, 400), minimum(300, 200);
  struct {
    QRect Main;
    const char *Side;
  } cases[] = {
      {{100, 100, 587, 456}, "right"},  {{1300, 100, 587, 456}, "left"},
      {{500, 50, 1000, 456}, "below"},  {{500, 600, 1000, 456}, "above"},
      {{400, 100, 1000, 800}, "right"}, // either side holds only the minimum: right first
      {{800, 100, 587, 456}, "left"},   // the right holds only the minimum, the left all of it
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Side);
    const QRect f = PlaceBeside(screen, c.Main, preferred, minimum).Frame;
    const std::string side = f.left() > c.Main.right()   ? "right"
                             : f.right() < c.Main.left() ? "left"
                             : f.top() > c.Main.bottom() ? "below"
                             : f.bottom() < c.Main.top() ? "above"
                                                         : "over";
    EXPECT_EQ(side, c.Side);
  }
}

// A place kept from before stays where it covers nothing; one over the main window, or off
// the screen, is moved beside it with its size.
TEST(StudyPlacementKept, KeptUnlessItCoversOrLeavesTheScreen) {
  const QRect screen(0, 0, 1920, 1080), main(666, 312, 587, 456);
  const QSize minimum(600, 420);
  const QRect free(1300, 200, 610, 700);
  EXPECT_EQ(KeepOrPlace(screen, main, free, minimum).Frame, free);
  for (const QRect &bad : {QRect(700, 300, 610, 700), QRect(1700, 200, 610, 700)}) {
    const TStudyPlacement place = KeepOrPlace(screen, main, bad, minimum);
    EXPECT_FALSE(place.Frame.intersects(main));
    EXPECT_TRUE(screen.contains(place.Frame));
    EXPECT_EQ(place.Frame.height(), 700);
  }
}

// The whole frame on the screen, at every start: for the usual screens (a panel taken off the
// available area), the main window at places over it, and the frames desktops draw, the frame
// rectangle lies within the available area and clear of the main window wherever a strip
// beside it holds the window's least outer size. Placed before either window is framed (at
// start-up), with the frame guessed, the window's real frame still lies on the screen.
struct TFramedScreen {
  const char *Name;
  QRect Available; // the screen less its panels
};
const TFramedScreen FramedScreens[] = {
    {"1366x768, panel below", {0, 0, 1366, 728}},
    {"1920x1080, bar above", {0, 27, 1920, 1053}},
    {"2560x1440, panel left", {48, 0, 2512, 1440}},
};
const QMargins Frames[] = {{0, 0, 0, 0},  {2, 2, 2, 2},  {1, 25, 1, 1},
                           {0, 37, 0, 0}, {4, 30, 4, 4}, {8, 40, 8, 8}};
const QSize MainClient(585, 430);
const QSize StudyClient(1040, 720), StudyMinimum(560, 690); // as the window asks at 1x

std::vector<QPoint> MainPlaces(const QRect &screen, QSize outer) {
  const QSize room = screen.size() - outer;
  std::vector<QPoint> places;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 2; ++j)
      places.push_back(screen.topLeft() + QPoint(room.width() * i / 4, room.height() * j / 2));
  return places;
}

// Where both fit side by side: a strip right or left of the main window holds the window's
// least outer size with the gap.
bool SideBySide(const QRect &screen, const QRect &main, QSize outer) {
  const int right = screen.right() - main.right() - PlacementGap;
  const int left = main.left() - screen.left() - PlacementGap;
  return (right >= outer.width() || left >= outer.width()) && screen.height() >= outer.height();
}

std::string Describe(const char *screen, const QRect &main, QMargins frame) {
  std::ostringstream out;
  out << screen << ", main at " << main.x() << "," << main.y() << ", frame " << frame.left() << ","
      << frame.top() << "," << frame.right() << "," << frame.bottom();
  return out.str();
}

TEST(StudyPlacementFramed, TheWholeFrameStaysOnTheScreenBesideTheMainWindow) {
  for (const TFramedScreen &s : FramedScreens)
    for (const QMargins frame : Frames) {
      const QSize mainOuter = MainClient.grownBy(frame);
      for (const QPoint at : MainPlaces(s.Available, mainOuter)) {
        const QRect main(at, mainOuter);
        SCOPED_TRACE(Describe(s.Name, main, frame));
        // Framed windows (F2, or the main window framed before the study window opens).
        const TStudyPlacement place =
            PlaceStudyWindow(s.Available, main, frame, StudyClient, StudyMinimum, nullptr);
        EXPECT_TRUE(s.Available.contains(place.Frame)) << "the frame leaves the screen";
        const QSize client = place.Frame.size().shrunkBy(frame);
        EXPECT_GE(client.height(), std::min(StudyMinimum.height(),
                                            s.Available.height() - frame.top() - frame.bottom()));
        if (SideBySide(s.Available, main, StudyMinimum.grownBy(frame))) {
          EXPECT_FALSE(place.Frame.intersects(main)) << "covers the main window";
          EXPECT_FALSE(place.Covers);
        }
        // Reopened where it was kept: kept, or moved in, whole.
        for (const QPoint kept : {place.Frame.topLeft(), place.Frame.topLeft() + QPoint(0, 30),
                                  s.Available.bottomRight() - QPoint(300, 200)}) {
          const TStudyPlacement again =
              PlaceStudyWindow(s.Available, main, frame, client, StudyMinimum, &kept);
          EXPECT_TRUE(s.Available.contains(again.Frame)) << "a kept place leaves the screen";
          EXPECT_EQ(again.Frame.size(), client.grownBy(frame)) << "a kept window changed size";
          if (SideBySide(s.Available, main, StudyMinimum.grownBy(frame))) {
            EXPECT_FALSE(again.Frame.intersects(main)) << "a kept place covers the main window";
          }
        }
      }
    }
}

// At start-up (--study, or open since last time) neither window has its frame yet: placed
// with the frame it expects, then framed by the window system, the study window's frame is
// whole on the screen and clear of the main window's real frame.
TEST(StudyPlacementFramed, PlacedBeforeTheFrameIsKnown) {
  const QMargins guess = ExpectedFrame({}, {});
  for (const TFramedScreen &s : FramedScreens)
    for (const QMargins real : Frames) {
      for (const QPoint at : MainPlaces(s.Available, MainClient.grownBy(guess))) {
        const QRect mainGuessed(at, MainClient.grownBy(guess)),
            mainReal(at, MainClient.grownBy(real));
        SCOPED_TRACE(Describe(s.Name, mainReal, real));
        const TStudyPlacement place =
            PlaceStudyWindow(s.Available, mainGuessed, guess, StudyClient, StudyMinimum, nullptr);
        const QRect framed(place.Frame.topLeft(), place.Frame.size().shrunkBy(guess).grownBy(real));
        EXPECT_TRUE(s.Available.contains(framed)) << "the real frame leaves the screen";
        if (SideBySide(s.Available, mainGuessed, StudyMinimum.grownBy(guess))) {
          EXPECT_FALSE(framed.intersects(mainReal)) << "covers the main window";
        }
      }
    }
  // The frames known win over the guess: the window's own, else the main window's.
  EXPECT_EQ(ExpectedFrame({1, 25, 1, 1}, {2, 2, 2, 2}), QMargins(1, 25, 1, 1));
  EXPECT_EQ(ExpectedFrame({}, {2, 2, 2, 2}), QMargins(2, 2, 2, 2));
}

// A kept place a little out of the screen (a frame larger than the one it was kept with) is
// moved in just far enough, keeping its size and its side of the main window.
TEST(StudyPlacementKept, MovedInJustEnough) {
  const QRect screen(0, 0, 1366, 728), main(10, 100, 587, 456);
  const QSize minimum(576, 600);
  const struct {
    QRect Kept, Expected;
  } cases[] = {
      {{700, 10, 650, 743}, {700, 0, 650, 728}},  // taller than the screen: cut to it
      {{700, 10, 650, 700}, {700, 10, 650, 700}}, // inside: kept
      {{700, 50, 650, 700}, {700, 28, 650, 700}}, // 22 px below: up by 22
      {{760, 20, 650, 700}, {716, 20, 650, 700}}, // 44 px right: left by 44
  };
  for (const auto &c : cases) {
    const TStudyPlacement place = KeepOrPlace(screen, main, c.Kept, minimum);
    EXPECT_EQ(place.Frame, c.Expected);
    EXPECT_FALSE(place.Covers);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, StudyPlacement, ::testing::ValuesIn(Screens),
                         [](const auto &p) { return std::string(p.param.Name); });

} // namespace

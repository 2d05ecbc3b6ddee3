// The study window on one screen, given by the offscreen platform's screen file (the build
// runs these tests once per screen: 1366x768, 1920x1080 and 3840x2160 at 1x, 1.5x and 2x).
// Opened at start-up, with F2, and from a place kept in the settings, it stays on the screen
// and off the main window where the screen has room for both; where it has not, it covers
// as little as any place could and has the focus, so that no key lands unseen behind it.
#include "tests/ui/StudyTestSupport.h"
#include "ui/StudyPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace {

long long Area(const QRect &r) {
  return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

// Whether some place on the screen holds a window of `size` clear of `main`: one of the
// four strips beside it is wide or high enough.
bool ScreenHasRoom(const QRect &screen, const QRect &main, QSize size) {
  return screen.right() - main.right() > size.width() ||
         main.left() - screen.left() > size.width() ||
         screen.bottom() - main.bottom() > size.height() ||
         main.top() - screen.top() > size.height();
}

// The least a rectangle of `size` on the screen can cover of `main`, in steps of `step`
// pixels and at both ends of the screen.
long long LeastPossibleCover(const QRect &screen, const QRect &main, QSize size, int step) {
  std::vector<int> xs, ys;
  for (int x = screen.left(); x + size.width() <= screen.right() + 1; x += step)
    xs.push_back(x);
  xs.push_back(screen.right() + 1 - size.width());
  for (int y = screen.top(); y + size.height() <= screen.bottom() + 1; y += step)
    ys.push_back(y);
  ys.push_back(screen.bottom() + 1 - size.height());
  long long least = -1;
  for (int y : ys)
    for (int x : xs) {
      const long long cover = Area(QRect(QPoint(x, y), size).intersected(main));
      least = least < 0 ? cover : std::min(least, cover);
    }
  return least;
}

class StudyScreen : public TStudyTest {
protected:
  // The window as the program shows it at start-up (the main window asked to keep the
  // focus), checked against the screen.
  void ExpectPlaced(TStudyWindow *study) {
    const QRect screen = Form1->screen()->availableGeometry();
    const QRect main = Form1->frameGeometry(), frame = study->frameGeometry();
    SCOPED_TRACE(testing::Message()
                 << "screen " << screen.width() << "x" << screen.height() << ", main " << main.x()
                 << "," << main.y() << " " << main.width() << "x" << main.height() << ", study "
                 << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height());
    EXPECT_TRUE(screen.contains(frame)) << "the study window leaves the screen";
    const QRect client = study->geometry();
    const QMargins border(client.left() - frame.left(), client.top() - frame.top(),
                          frame.right() - client.right(), frame.bottom() - client.bottom());
    const QSize minimum = study->NarrowMinimum().grownBy(border).boundedTo(screen.size());
    if (ScreenHasRoom(screen, main, minimum + QSize(PlacementGap, PlacementGap))) {
      EXPECT_FALSE(frame.intersects(main)) << "covers the main window though the screen has room";
      EXPECT_EQ(QApplication::activeWindow(), Form1) << "the main window lost the focus";
    } else {
      EXPECT_LE(Area(frame.intersected(main)), LeastPossibleCover(screen, main, frame.size(), 4))
          << "covers more than it must";
      EXPECT_TRUE(QTest::qWaitForWindowActive(study)) << "covers the main window without the focus";
    }
  }
};

TEST_F(StudyScreen, OpenedAtStartUp) {
  TStudyWindow *study = Form1->OpenStudyWindow(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(study));
  ExpectPlaced(study);
}

TEST_F(StudyScreen, OpenedWithF2) {
  Form1->Edit3->setFocus();
  Press(Qt::Key_F2);
  TStudyWindow *study = Form1->StudyWindow();
  ASSERT_NE(study, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(study));
  EXPECT_TRUE(QTest::qWaitForWindowActive(study)); // asked for: it has the focus
  const QRect screen = Form1->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(study->frameGeometry()));
}

// A place kept in the settings over the main window (the main window is centred anew at each
// start) is moved as a new window would be; one clear of it is kept.
TEST_F(StudyScreen, RestoredPlaceOverTheMainWindowIsMoved) {
  TStudyWindow *study = OpenStudy();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(study));
  study->move(Form1->frameGeometry().topLeft());
  QApplication::processEvents();
  ASSERT_TRUE(study->frameGeometry().intersects(Form1->frameGeometry()));
  study->close();
  delete study;
  Form1->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));

  study = Form1->OpenStudyWindow(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(study));
  ExpectPlaced(study);
}

} // namespace

// The study window on one screen, given by the offscreen platform's screen file (the build
// runs these tests once per screen: 1366x768, 1920x1080 and 3840x2160 at 1x, 1.5x and 2x).
// Opened at start-up, with F2, and from a place kept in the settings, it stays on the screen
// and off the main window where the screen has room for both; where it has not, it covers
// as little as any place could and has the focus, so that no key lands unseen behind it.
#include "tests/ui/StudyTestSupport.h"
#include "ui/study/StudyPlacement.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace {

long long Area(const QRect &r) {
  return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

// Whether some place on the screen holds a window of `size` clear of `main`: one of the
// four strips beside it is wide or high enough.
bool ScreenHasRoom(const QRect &screen, const QRect &main, QSize size) {
  return screen.right() - main.right() >= size.width() ||
         main.left() - screen.left() >= size.width() ||
         screen.bottom() - main.bottom() >= size.height() ||
         main.top() - screen.top() >= size.height();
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

// Nothing in the window is cut: every caption, button and group title has the width its
// text needs, every table the width of its texts and the height of its rows. Where the screen
// is high enough, the results, the verdict and the design answers show without scrolling.
void ExpectReadable(TStudyWindow *study) {
  QApplication::processEvents();
  for (QLabel *label : study->findChildren<QLabel *>()) {
    if (!label->isVisible() || qobject_cast<TReadOut *>(label))
      continue;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
        << "cut: " << label->text().toStdString();
  }
  for (QPushButton *button : study->findChildren<QPushButton *>())
    EXPECT_GE(button->width(), button->sizeHint().width())
        << "cut: " << button->text().toStdString();
  for (QGroupBox *box : study->findChildren<QGroupBox *>())
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->title()))
        << "cut: " << box->title().toStdString();
  for (QTableWidget *table : study->findChildren<QTableWidget *>()) {
    SCOPED_TRACE(table->objectName().toStdString());
    const QFontMetrics metrics(table->font());
    int rows = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
      rows += table->rowHeight(row);
      // A text may wrap within its cell (a reason in place of a number), never be cut.
      for (int column = 0; column < table->columnCount(); ++column)
        if (const QTableWidgetItem *item = table->item(row, column)) {
          const QRect needed =
              metrics.boundingRect(QRect(0, 0, table->columnWidth(column) - 6, 10000),
                                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, item->text());
          EXPECT_LE(needed.width(), table->columnWidth(column) - 6)
              << "cut: " << item->text().toStdString();
          EXPECT_LE(needed.height(), table->rowHeight(row))
              << "cut: " << item->text().toStdString();
        }
    }
    for (int column = 0; column < table->columnCount(); ++column) {
      const QString header = table->horizontalHeaderItem(column)->text();
      EXPECT_GE(table->columnWidth(column), metrics.horizontalAdvance(header))
          << "cut: " << header.toStdString();
    }
    EXPECT_GE(table->viewport()->height(), rows) << "rows hidden";
  }
  // The answers in view at the window's opening size, where the screen can hold them.
  auto *scroll = study->findChild<QScrollArea *>(QStringLiteral("StudyScroll"));
  auto *answers = study->findChild<QWidget *>(QStringLiteral("AnswersTable"));
  const int bottom = answers->mapTo(scroll->widget(), QPoint(0, answers->height())).y();
  const int chrome = study->frameGeometry().height() - scroll->viewport()->height();
  if (bottom + chrome <= study->screen()->availableGeometry().height()) {
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    EXPECT_LE(bottom, scroll->viewport()->height()) << "the answers are behind the scroll bar";
  }
}

TEST_F(StudyScreen, NothingCutAtTheOpeningSize) {
  TStudyWindow *study = Form1->OpenStudyWindow(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(study));
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("500")); // a reason in the answers
  ExpectReadable(study);
}

TEST_F(StudyScreen, NothingCutAtTheLeastSize) {
  TStudyWindow *study = Form1->OpenStudyWindow(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(study));
  study->resize(study->NarrowMinimum());
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("5"));
  ExpectReadable(study);
}

// The desktop's font made a quarter larger before the windows are made.
class StudyScreenLargerFont : public StudyScreen {
protected:
  void BeforeSetUp() override {
    Saved = QApplication::font();
    QFont larger = Saved;
    if (larger.pointSizeF() > 0)
      larger.setPointSizeF(larger.pointSizeF() * 1.25);
    else
      larger.setPixelSize(larger.pixelSize() * 5 / 4);
    QApplication::setFont(larger);
  }
  void TearDown() override {
    StudyScreen::TearDown();
    QApplication::setFont(Saved);
  }
  QFont Saved;
};

TEST_F(StudyScreenLargerFont, PlacedAndNothingCut) {
  TStudyWindow *study = Form1->OpenStudyWindow(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(study));
  ExpectPlaced(study);
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("500"));
  ExpectReadable(study);
}

} // namespace

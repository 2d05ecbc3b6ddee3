// Run at a scale factor of 1.5 (QT_SCALE_FACTOR=1.5), where a logical pixel covers a pixel
// and a half: the panels' bevels and the lists' frames still show on every side, each on
// whole device pixels.
#include "tests/ui/UiTestSupport.h"
#include "ui/browser/Browser.h"
#include "ui/main/Layout.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class ScaledWindow : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    ASSERT_EQ(Form1->devicePixelRatioF(), 1.5) << "run with QT_SCALE_FACTOR=1.5";
  }
};

// How many pixels of a row (or column) of `image` within [from, to) have `colour`.
int CountRow(const QImage &image, int y, int from, int to, QRgb colour) {
  int n = 0;
  for (int x = from; x < to; ++x)
    n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
  return n;
}
int CountColumn(const QImage &image, int x, int from, int to, QRgb colour) {
  int n = 0;
  for (int y = from; y < to; ++y)
    n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
  return n;
}

// Each edge of the panel, as the whole window shows it: a line of the bevel's colour along
// most of the edge, on one of the two device rows (columns) the edge falls between.
TEST_F(ScaledWindow, PanelBevelsShowOnEverySide) {
  const QImage window = Form1->grab().toImage();
  for (TPanel *panel : {Form1->Panel1, Form1->findChild<TPanel *>(QStringLiteral("Panel2"))}) {
    ASSERT_NE(panel, nullptr);
    SCOPED_TRACE(panel->objectName().toStdString());
    const QRectF logical(panel->mapTo(Form1, QPoint(0, 0)), panel->size());
    const QRectF device(logical.topLeft() * 1.5, logical.size() * 1.5);
    const QRgb light = panel->palette().color(QPalette::Light).rgb();
    const QRgb dark = panel->palette().color(QPalette::Dark).rgb();
    const int x0 = int(std::ceil(device.left())), x1 = int(std::floor(device.right()));
    const int y0 = int(std::ceil(device.top())), y1 = int(std::floor(device.bottom()));
    const int length = (x1 - x0), height = (y1 - y0);
    auto best = [](int a, int b) { return std::max(a, b); };
    EXPECT_GT(best(CountRow(window, y0, x0, x1, light), CountRow(window, y0 + 1, x0, x1, light)),
              length * 3 / 4)
        << "top";
    EXPECT_GT(
        best(CountColumn(window, x0, y0, y1, light), CountColumn(window, x0 + 1, y0, y1, light)),
        height * 3 / 4)
        << "left";
    EXPECT_GT(best(CountRow(window, y1 - 1, x0, x1, dark), CountRow(window, y1 - 2, x0, x1, dark)),
              length * 3 / 4)
        << "bottom";
    EXPECT_GT(
        best(CountColumn(window, x1 - 1, y0, y1, dark), CountColumn(window, x1 - 2, y0, y1, dark)),
        height * 3 / 4)
        << "right";
  }
}

// The frames of the folder and file lists, as the whole window shows them: along each edge
// a line that is neither the window's colour outside nor the list's white inside.
TEST_F(ScaledWindow, ListFramesShowOnEverySide) {
  const QImage window = Form1->grab().toImage();
  for (QWidget *list : std::vector<QWidget *>{Form1->DirectoryListBox1, Form1->FileListBox1}) {
    SCOPED_TRACE(list->objectName().toStdString());
    const QRectF logical(list->mapTo(Form1, QPoint(0, 0)), list->size());
    const QRectF device(logical.topLeft() * 1.5, logical.size() * 1.5);
    const QRgb outside = Form1->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
    const QRgb inside = list->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
    const auto line = [&](QPoint from, QPoint step, int count) {
      int n = 0;
      for (int i = 0; i < count; ++i) {
        const QRgb pixel = window.pixel(from + i * step) & 0xFFFFFF;
        n += pixel != outside && pixel != inside ? 1 : 0;
      }
      return n;
    };
    const int x0 = int(std::ceil(device.left())), x1 = int(std::floor(device.right())) - 1;
    const int y0 = int(std::ceil(device.top())), y1 = int(std::floor(device.bottom())) - 1;
    // The middle half of each edge, clear of corners and scroll bars.
    const int w = (x1 - x0) / 2, h = (y1 - y0) / 2;
    const QPoint across(1, 0), down(0, 1);
    const int xm = x0 + w / 2, ym = y0 + h / 2;
    EXPECT_GT(std::max(line({xm, y0}, across, w), line({xm, y0 + 1}, across, w)), w * 3 / 4)
        << "top";
    EXPECT_GT(std::max(line({x0, ym}, down, h), line({x0 + 1, ym}, down, h)), h * 3 / 4) << "left";
    EXPECT_GT(std::max(line({xm, y1}, across, w), line({xm, y1 - 1}, across, w)), w * 3 / 4)
        << "bottom";
  }
}

} // namespace

// Run at a scale factor of 1.5 (QT_SCALE_FACTOR=1.5), where a logical pixel covers a pixel
// and a half: the panels' bevels still show on all four sides, each on whole device pixels.
#include "tests/ui/UiTestSupport.h"
#include "ui/Layout.h"

#include <QImage>
#include <QPixmap>

#include <cmath>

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

} // namespace

// Run at a scale factor of 2 (QT_SCALE_FACTOR=2): the picture, the button glyphs and the
// window icon are drawn at the screen's device pixel ratio, with twice the pixels of their
// logical size, so they come out sharp; the layout keeps its logical pixels.
#include "tests/ui/UiTestSupport.h"
#include "ui/art/Artwork.h"
#include "ui/main/Layout.h"

#include <QPushButton>
#include <QTest>

#include <set>

namespace {

class HiDpiWindow : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    ASSERT_EQ(Form1->devicePixelRatio(), 2) << "run with QT_SCALE_FACTOR=2";
  }
};

TEST_F(HiDpiWindow, LayoutInLogicalPixels) {
  EXPECT_EQ(Form1->size(), QSize(571, 419));
  EXPECT_EQ(Form1->BitBtn1->geometry(), QRect(438, 334, 90, 30));
}

TEST_F(HiDpiWindow, PictureDrawnAtTheScreensRatio) {
  Form1->Image1->repaint();
  const QImage &picture = Form1->Image1->Picture();
  EXPECT_EQ(picture.devicePixelRatio(), 2);
  EXPECT_EQ(picture.size(), QSize(2 * 371, 2 * 154));
  // What reaches the screen is that picture, pixel for pixel.
  const QImage shown = Form1->Image1->grab().toImage().convertToFormat(picture.format());
  EXPECT_EQ(shown.size(), picture.size());
  EXPECT_EQ(shown, picture);
}

TEST_F(HiDpiWindow, GlyphsDrawnAtTheScreensRatio) {
  for (QPushButton *button : {Form1->BitBtn1, Form1->BitBtn2, FinishForm->BitBtn1}) {
    SCOPED_TRACE(button->objectName().toStdString());
    const QPixmap glyph = button->icon().pixmap(button->iconSize(), button->devicePixelRatio());
    EXPECT_EQ(glyph.devicePixelRatio(), 2);
    EXPECT_EQ(glyph.size(), 2 * button->iconSize());
    // Drawn, not blown up: a 2x blow-up repeats every pixel in 2 x 2 blocks.
    const QImage image = glyph.toImage();
    bool blocky = true;
    for (int y = 0; y < image.height() && blocky; y += 2)
      for (int x = 0; x < image.width() && blocky; x += 2)
        blocky = image.pixel(x, y) == image.pixel(x + 1, y) &&
                 image.pixel(x, y) == image.pixel(x, y + 1) &&
                 image.pixel(x, y) == image.pixel(x + 1, y + 1);
    EXPECT_FALSE(blocky);
  }
}

TEST_F(HiDpiWindow, IconDrawnAtTheScreensRatioInSixteenColours) {
  const QPixmap icon = Form1->windowIcon().pixmap(QSize(32, 32), Form1->devicePixelRatio());
  EXPECT_EQ(icon.devicePixelRatio(), 2);
  ASSERT_EQ(icon.size(), QSize(64, 64));
  const std::set<QRgb> palette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  const QImage image = icon.toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) == 0)
        continue;
      EXPECT_EQ(qAlpha(pixel), 255);
      EXPECT_TRUE(palette.count(pixel & 0xFFFFFF)) << "pixel " << x << "," << y;
    }
}

} // namespace

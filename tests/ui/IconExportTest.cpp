// The theme icons made from the window's icon: the PNG sizes and the SVG, read back.
#include "ui/IconExport.h"
#include "ui/Artwork.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(IconExport, WholeMultiplesRepeatEachPixel) {
  const QImage icon = IconImage().convertToFormat(QImage::Format_ARGB32);
  for (const int size : {32, 64, 128, 256}) {
    const QImage scaled = IconImageAt(size);
    ASSERT_EQ(scaled.size(), QSize(size, size));
    const int factor = size / 32;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        ASSERT_EQ(scaled.pixel(x, y), icon.pixel(x / factor, y / factor))
            << size << " px at " << x << "," << y;
  }
}

TEST(IconExport, SmallerSizesKeepTheShape) {
  for (const int size : {16, 24, 48}) {
    const QImage scaled = IconImageAt(size);
    ASSERT_EQ(scaled.size(), QSize(size, size));
    // The drawing leaves the bottom-right corner empty and fills the barrel's middle.
    EXPECT_EQ(qAlpha(scaled.pixel(size - 1, size - 1)), 0) << size;
    EXPECT_EQ(qAlpha(scaled.pixel(size / 2, size / 2)), 255) << size;
  }
}

// Paints the SVG's paths of unit runs back into an image: it must be the drawn icon exactly.
TEST(IconExport, SvgHoldsExactlyThePixels) {
  const QString svg = IconSvg();
  ASSERT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 32 32\""))) << svg.toStdString();
  QImage painted(32, 32, QImage::Format_ARGB32);
  painted.fill(Qt::transparent);
  const QRegularExpression pathPattern(
      QStringLiteral("<path fill=\"(#[0-9a-f]{6})\" d=\"([^\"]*)\"/>"));
  const QRegularExpression runPattern(QStringLiteral("M(\\d+) (\\d+)h(\\d+)v1h-(\\d+)z"));
  int paths = 0;
  for (const QRegularExpressionMatch &path : pathPattern.globalMatch(svg)) {
    ++paths;
    const QColor colour(path.captured(1));
    QString rest = path.captured(2);
    for (const QRegularExpressionMatch &run : runPattern.globalMatch(path.captured(2))) {
      ASSERT_EQ(run.captured(3), run.captured(4)) << "run closes where it began";
      const int x = run.captured(1).toInt(), y = run.captured(2).toInt();
      for (int i = 0; i < run.captured(3).toInt(); ++i)
        painted.setPixel(x + i, y, colour.rgba());
      rest.remove(run.captured(0));
    }
    EXPECT_TRUE(rest.isEmpty()) << "unexpected path data: " << rest.toStdString();
  }
  EXPECT_EQ(paths, svg.count(QStringLiteral("<path")));
  EXPECT_EQ(painted, IconImage().convertToFormat(QImage::Format_ARGB32));
}

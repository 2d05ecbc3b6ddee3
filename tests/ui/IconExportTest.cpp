// The launcher's icon: its path data, the PNGs of every theme size read back by colour at
// known places of the drawing, sharp edges where the drawing's grid meets whole pixels, and
// the scalable and symbolic SVGs carrying the same shapes as the PNGs.
#include "ui/IconExport.h"
#include "ui/LauncherIcon.h"

#include <QPainter>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// The pixel of `image` that holds the point (ux, uy) of the 64-unit drawing.
QColor At(const QImage &image, double ux, double uy) {
  const double scale = image.width() / 64.0;
  return QColor::fromRgba(image.pixel(int(ux * scale), int(uy * scale)));
}

struct TProbe {
  const char *Part;
  double X, Y; // in units of the drawing
  std::function<bool(const QColor &)> Looks;
};

bool Opaque(const QColor &c) { return c.alpha() == 255; }
const std::vector<TProbe> &Probes() {
  static const std::vector<TProbe> probes{
      {"empty corner", 1, 1, [](const QColor &c) { return c.alpha() == 0; }},
      {"empty corner", 62, 62, [](const QColor &c) { return c.alpha() == 0; }},
      {"above the barrel, right", 58, 10, [](const QColor &c) { return c.alpha() == 0; }},
      {"blue pellets in the hopper", 18, 14,
       [](const QColor &c) { return Opaque(c) && c.blue() > 120 && c.red() < 100; }},
      {"dark screw in the bore", 29.5, 38,
       [](const QColor &c) { return Opaque(c) && c.value() < 110 && c.saturation() < 40; }},
      {"red heater band", 28, 24,
       [](const QColor &c) { return Opaque(c) && c.red() > 140 && c.green() < 60; }},
      {"cyan cooling band", 14, 52,
       [](const QColor &c) {
         return Opaque(c) && c.red() < 80 && c.green() > 100 && c.blue() > 120;
       }},
      {"yellow outlet arrow", 56.5, 38,
       [](const QColor &c) {
         return Opaque(c) && c.red() > 150 && c.green() > 120 && c.blue() < 90;
       }},
  };
  return probes;
}

class IconSizes : public testing::TestWithParam<int> {};

// Every part of the extruder keeps its colour at every size, 16 px included.
TEST_P(IconSizes, EachPartShowsInItsColour) {
  const QImage image = IconImageAt(GetParam());
  ASSERT_EQ(image.size(), QSize(GetParam(), GetParam()));
  for (const TProbe &probe : Probes()) {
    const QColor c = At(image, probe.X, probe.Y);
    EXPECT_TRUE(probe.Looks(c)) << probe.Part << " at " << GetParam()
                                << " px: " << c.name(QColor::HexArgb).toStdString();
  }
}

// The barrel's top edge lies on the drawing's grid of four units: a whole pixel at every
// size that is a multiple of 16, nothing half-covered above it (between the heater bands).
TEST_P(IconSizes, GridEdgesFallOnWholePixels) {
  if (GetParam() % 16 != 0)
    GTEST_SKIP() << "four units are no whole number of pixels at " << GetParam() << " px";
  const QImage image = IconImageAt(GetParam());
  const int row = 28 * GetParam() / 64, column = 34 * GetParam() / 64;
  EXPECT_EQ(qAlpha(image.pixel(column, row - 1)), 0);
  EXPECT_EQ(qAlpha(image.pixel(column, row)), 255);
  // The outline is one pixel at least and dark.
  EXPECT_LT(QColor(image.pixel(column, row)).value(), 80);
}

INSTANTIATE_TEST_SUITE_P(ThemeSizes, IconSizes, testing::Values(16, 24, 32, 48, 64, 128, 256));

// At 256 px the slanted edges are smooth (partly covered pixels along the arrow's head), and
// the screw shows its flights: light and dark runs across the bore.
TEST(IconExport, SmoothAndDetailedAt256) {
  const QImage image = IconImageAt(256);
  int partial = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 52 * 4; x < 256; ++x)
      partial += qAlpha(image.pixel(x, y)) > 0 && qAlpha(image.pixel(x, y)) < 255;
  EXPECT_GT(partial, 40);
  int changes = 0;
  for (int x = 8 * 4 + 1; x < 44 * 4; ++x)
    changes += (QColor(image.pixel(x, 38 * 4)).lightness() > 110) !=
               (QColor(image.pixel(x - 1, 38 * 4)).lightness() > 110);
  EXPECT_GE(changes, 9) << "five flights across the bore";
}

TEST(LauncherIcon, PathDataReadsAsItsPolygon) {
  const QPainterPath hopper = IconPath("M4 8H32L24 20V28H12V20Z");
  const QPolygonF expected{QPointF(4, 8),   QPointF(32, 8),  QPointF(24, 20), QPointF(24, 28),
                           QPointF(12, 28), QPointF(12, 20), QPointF(4, 8)};
  ASSERT_EQ(hopper.toSubpathPolygons().size(), 1u);
  EXPECT_EQ(hopper.toSubpathPolygons().front(), expected);
  // Two rings: the inner one is a hole.
  const QPainterPath frame = IconPath("M4 28H48V48H4ZM8 32V44H44V32Z");
  EXPECT_TRUE(frame.contains(QPointF(6, 38)));
  EXPECT_FALSE(frame.contains(QPointF(20, 38)));
  EXPECT_TRUE(IconPath("M4 8Q1 2").isEmpty());
  EXPECT_TRUE(IconPath("M4").isEmpty());
}

// The SVG's elements: each <path> with its attributes, keyed by the clip path it sits in.
struct TSvgPath {
  QString Data, Fill, Stroke, StrokeWidth, Clip, InClip, FillRule;
};
std::vector<TSvgPath> SvgPaths(const QString &svg, QString &viewBox, QString &width) {
  std::vector<TSvgPath> paths;
  QXmlStreamReader xml(svg);
  QString clip;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"svg") {
      viewBox = xml.attributes().value("viewBox").toString();
      width = xml.attributes().value("width").toString();
    } else if (xml.isStartElement() && xml.name() == u"clipPath") {
      clip = xml.attributes().value("id").toString();
    } else if (xml.isEndElement() && xml.name() == u"clipPath") {
      clip.clear();
    } else if (xml.isStartElement() && xml.name() == u"path") {
      const QXmlStreamAttributes a = xml.attributes();
      paths.push_back({a.value("d").toString(), a.value("fill").toString(),
                       a.value("stroke").toString(), a.value("stroke-width").toString(),
                       a.value("clip-path").toString(), clip, a.value("fill-rule").toString()});
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return paths;
}

// Paints the SVG's own shapes as an SVG renderer does (a clipped stroke for a border): the
// result matches the 256 px PNG, so both come from one drawing.
TEST(IconExport, SvgIsTheSameDrawing) {
  QString viewBox, width;
  const std::vector<TSvgPath> paths = SvgPaths(IconSvg(), viewBox, width);
  EXPECT_EQ(viewBox, "0 0 64 64");
  std::map<QString, QString> clips;
  QImage painted(256, 256, QImage::Format_ARGB32);
  painted.fill(Qt::transparent);
  QPainter p(&painted);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(4, 4);
  int shapes = 0;
  for (const TSvgPath &path : paths) {
    if (!path.InClip.isEmpty()) {
      clips[path.InClip] = path.Data;
      continue;
    }
    ++shapes;
    const QPainterPath shape = IconPath(path.Data.toStdString());
    ASSERT_FALSE(shape.isEmpty()) << path.Data.toStdString();
    p.fillPath(shape, QColor(path.Fill));
    if (path.Stroke.isEmpty())
      continue;
    const QString id = path.Clip.mid(5, path.Clip.size() - 6); // url(#id)
    ASSERT_EQ(clips[id], path.Data) << "the border is clipped to its own shape";
    p.save();
    p.setClipPath(shape);
    p.strokePath(shape, QPen(QColor(path.Stroke), path.StrokeWidth.toDouble()));
    p.restore();
  }
  p.end();
  EXPECT_EQ(shapes, int(LauncherIconShapes().size()));
  const QImage png = IconImageAt(256);
  int differing = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const QColor a = QColor::fromRgba(png.pixel(x, y)), b = QColor::fromRgba(painted.pixel(x, y));
      differing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue()) + std::abs(a.alpha() - b.alpha()) >
                   96;
    }
  EXPECT_LT(differing, 256 * 256 / 200) << "pixels that differ clearly";
}

// The symbolic icon: one colour, even-odd holes, a 16 px canvas over the same grid, and the
// barrel drawn as a frame with the screw inside it.
TEST(IconExport, SymbolicIsOneColourSilhouette) {
  QString viewBox, width;
  const std::vector<TSvgPath> paths = SvgPaths(IconSymbolicSvg(), viewBox, width);
  EXPECT_EQ(viewBox, "0 0 64 64");
  EXPECT_EQ(width, "16");
  ASSERT_EQ(paths.size(), LauncherSymbolicPaths().size());
  QImage painted(16, 16, QImage::Format_ARGB32);
  painted.fill(Qt::transparent);
  QPainter p(&painted);
  p.scale(0.25, 0.25);
  for (const TSvgPath &path : paths) {
    EXPECT_EQ(path.Fill, paths.front().Fill);
    EXPECT_EQ(path.FillRule, "evenodd");
    EXPECT_TRUE(path.Stroke.isEmpty());
    p.fillPath(IconPath(path.Data.toStdString()), QColor(path.Fill));
  }
  p.end();
  EXPECT_EQ(qAlpha(painted.pixel(1, 9)), 255) << "barrel wall";
  EXPECT_EQ(qAlpha(painted.pixel(7, 8)), 0) << "inside the barrel";
  EXPECT_EQ(qAlpha(painted.pixel(7, 9)), 255) << "screw";
  EXPECT_EQ(qAlpha(painted.pixel(14, 9)), 255) << "arrow";
  EXPECT_EQ(qAlpha(painted.pixel(15, 0)), 0);
}

} // namespace

// The launcher's icon: its path data, the PNGs of every theme size read back by colour at
// known places of the drawing, sharp edges where the drawing's grid meets whole pixels, and
// the scalable and symbolic SVGs carrying the same shapes as the PNGs.
#include "ui/art/IconExport.h"
#include "ui/art/LauncherIcon.h"

#include <QPainter>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

// Every pixel of a line through the drawing is empty or opaque: level and upright edges
// crossed by it lie on whole pixels.
void ExpectWholePixels(const QImage &image, QPoint from, QPoint step, int count, const char *line) {
  for (QPoint at = from; count-- > 0; at += step) {
    const int alpha = qAlpha(image.pixel(at));
    EXPECT_TRUE(alpha == 0 || alpha == 255) << line << " at " << image.width() << " px, pixel ("
                                            << at.x() << ", " << at.y() << "): alpha " << alpha;
  }
}

// Level and upright edges fall on whole pixels at every size, 22 and 24 px included (where
// four units are no whole number of pixels): down the gap between the heater bands, through
// the barrel's top edge, and across the barrel from its left edge to its right one. The
// barrel's top edge is a dark outline pixel under an empty one.
TEST_P(IconSizes, LevelAndUprightEdgesFallOnWholePixels) {
  const int size = GetParam();
  const QImage image = IconImageAt(size);
  const int column = 34 * size / 64;
  ExpectWholePixels(image, {column, 0}, {0, 1}, size, "down between the heater bands");
  ExpectWholePixels(image, {0, 46 * size / 64}, {1, 0}, 47 * size / 64, "across the barrel");
  int top = 0;
  while (top < size && qAlpha(image.pixel(column, top)) == 0)
    ++top;
  ASSERT_LT(top, size) << "no barrel under the heater bands";
  EXPECT_LT(QColor(image.pixel(column, top)).value(), 80) << "the outline is dark";
}

// The drawing's slanted edges in pixels at `size`, the shapes drawn at that size only.
std::vector<QLineF> SlantedEdges(int size) {
  std::vector<QLineF> edges;
  const double scale = size / 64.0;
  for (const TIconShape &shape : LauncherIconShapes()) {
    if (size < shape.MinSize)
      continue;
    for (const QPolygonF &ring : IconPath(shape.Path).toSubpathPolygons())
      for (qsizetype i = 0; i + 1 < ring.size(); ++i)
        if (ring[i].x() != ring[i + 1].x() && ring[i].y() != ring[i + 1].y())
          edges.emplace_back(ring[i] * scale, ring[i + 1] * scale);
  }
  return edges;
}

double DistanceTo(const QLineF &edge, QPointF point) {
  const QPointF d = edge.p2() - edge.p1();
  const double t =
      std::clamp(QPointF::dotProduct(point - edge.p1(), d) / QPointF::dotProduct(d, d), 0.0, 1.0);
  const QPointF nearest = edge.p1() + t * d;
  return std::hypot(point.x() - nearest.x(), point.y() - nearest.y());
}

// Half-covered pixels, counted: at every size they lie along the slanted edges (the hopper's
// sides, the arrow's head), none along a level or upright edge. A pixel that a slanted edge
// crosses has its centre within 0.71 px of it, and moving the edge's ends to the pixel grid
// shifts it by 0.71 px at most.
TEST_P(IconSizes, HalfCoveredPixelsOnlyAlongSlantedEdges) {
  const int size = GetParam();
  const QImage image = IconImageAt(size);
  const std::vector<QLineF> edges = SlantedEdges(size);
  int halfCovered = 0, offSlanted = 0;
  std::string where;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int alpha = qAlpha(image.pixel(x, y));
      if (alpha == 0 || alpha == 255)
        continue;
      ++halfCovered;
      const QPointF centre(x + 0.5, y + 0.5);
      if (std::none_of(edges.begin(), edges.end(),
                       [&](const QLineF &edge) { return DistanceTo(edge, centre) <= 1.5; })) {
        ++offSlanted;
        where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  EXPECT_EQ(offSlanted, 0) << "of " << halfCovered << " half-covered pixels at " << size
                           << " px, these lie off every slanted edge:" << where;
}

INSTANTIATE_TEST_SUITE_P(ThemeSizes, IconSizes, testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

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

// Drawn at 16 px with antialiasing, the symbolic icon is whole pixels: nothing half covered.
// The arrow's head right of the barrel is a clean stepped shape: in each of its columns one
// run of pixels centred on the screw's row, each run shorter than the one before it.
TEST(IconExport, SymbolicAt16IsWholePixels) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(0.25, 0.25);
  for (const std::string_view path : LauncherSymbolicPaths())
    p.fillPath(IconPath(path), Qt::black);
  p.end();
  int halfCovered = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      halfCovered += qAlpha(image.pixel(x, y)) > 0 && qAlpha(image.pixel(x, y)) < 255;
  EXPECT_EQ(halfCovered, 0);

  // The head's columns: those from the right edge back to the gap after the barrel.
  auto rowsIn = [&image](int x) {
    std::vector<int> rows;
    for (int y = 0; y < 16; ++y)
      if (qAlpha(image.pixel(x, y)) == 255)
        rows.push_back(y);
    return rows;
  };
  int first = 16;
  while (first > 0 && !rowsIn(first - 1).empty())
    --first;
  ASSERT_LT(first, 16) << "no arrow at the right edge";
  const std::vector<int> base = rowsIn(first);
  const int centre2 = base.front() + base.back(); // twice the centre row
  int previous = 17, columns = 0;
  for (int x = first; x < 16; ++x, ++columns) {
    const std::vector<int> rows = rowsIn(x);
    const int run = int(rows.size());
    EXPECT_EQ(rows.back() - rows.front() + 1, run) << "one run in column " << x;
    EXPECT_EQ(rows.front() + rows.back(), centre2) << "one centre row, column " << x;
    EXPECT_LT(run, previous) << "shorter towards the tip, column " << x;
    previous = run;
  }
  // Centred on the screw: its row is opaque inside the barrel, the rows beside it empty.
  ASSERT_EQ(centre2 % 2, 0) << "the head's centre falls between two rows";
  const int screw = centre2 / 2;
  EXPECT_EQ(qAlpha(image.pixel(7, screw)), 255);
  EXPECT_EQ(qAlpha(image.pixel(7, screw - 1)), 0);
  EXPECT_EQ(qAlpha(image.pixel(7, screw + 1)), 0);
  EXPECT_GE(columns, 2) << "an arrow's head, not a line";
}

} // namespace

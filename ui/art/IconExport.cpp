#include "ui/art/IconExport.h"

#include "ui/art/LauncherIcon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace {

QString SvgHead(int pixels) {
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                        "viewBox=\"0 0 %2 %2\">\n")
      .arg(pixels)
      .arg(LauncherIconUnits);
}

QString SvgPaint(QRgb colour) {
  return qAlpha(colour) == 0 ? QStringLiteral("none") : QColor(colour).name();
}

// The path hinted for `scale` pixels per unit: each corner moved to the nearest pixel corner,
// so that level and upright edges lie on whole pixels at every size (at 24 px four units are
// a pixel and a half) and only slanted edges are left partly covering a pixel. The same unit
// lands on the same pixel in every shape, so shapes that meet in the drawing still meet.
QPainterPath OnPixelGrid(QPainterPath path, qreal scale) {
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element corner = path.elementAt(i);
    path.setElementPositionAt(i, std::round(corner.x * scale) / scale,
                              std::round(corner.y * scale) / scale);
  }
  return path;
}

} // namespace

QImage IconImageAt(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal scale = qreal(size) / LauncherIconUnits;
  p.scale(scale, scale);
  for (const TIconShape &shape : LauncherIconShapes()) {
    if (size < shape.MinSize)
      continue;
    const QPainterPath path = OnPixelGrid(IconPath(shape.Path), scale);
    if (qAlpha(shape.Fill))
      p.fillPath(path, QColor(shape.Fill));
    if (qAlpha(shape.Stroke)) {
      // A border of whole pixels inside the edge, so that it stays on the grid too.
      const qreal pixels = std::max<qreal>(1, std::round(shape.StrokeWidth * scale));
      QPainterPathStroker stroker;
      stroker.setWidth(2 * pixels / scale);
      stroker.setJoinStyle(Qt::MiterJoin);
      p.fillPath(stroker.createStroke(path).intersected(path), QColor(shape.Stroke));
    }
  }
  p.end();
  return image;
}

QString IconSvg() {
  QString svg = SvgHead(LauncherIconUnits);
  int clips = 0;
  for (const TIconShape &shape : LauncherIconShapes()) {
    const QString data = QString::fromLatin1(shape.Path.data(), qsizetype(shape.Path.size()));
    if (!qAlpha(shape.Stroke)) {
      svg += QStringLiteral("<path d=\"%1\" fill=\"%2\"/>\n").arg(data, SvgPaint(shape.Fill));
      continue;
    }
    // The border inside the edge: a stroke of twice its width, clipped to the shape.
    const QString clip = QStringLiteral("inside%1").arg(++clips);
    svg += QStringLiteral("<clipPath id=\"%1\"><path d=\"%2\"/></clipPath>\n"
                          "<path d=\"%2\" fill=\"%3\" stroke=\"%4\" stroke-width=\"%5\" "
                          "clip-path=\"url(#%1)\"/>\n")
               .arg(clip, data, SvgPaint(shape.Fill), SvgPaint(shape.Stroke))
               .arg(2 * shape.StrokeWidth);
  }
  return svg + QStringLiteral("</svg>\n");
}

QString IconSymbolicSvg() {
  QString svg = SvgHead(16);
  for (const std::string_view path : LauncherSymbolicPaths())
    svg += QStringLiteral("<path d=\"%1\" fill=\"#2e3436\" fill-rule=\"evenodd\"/>\n")
               .arg(QString::fromLatin1(path.data(), qsizetype(path.size())));
  return svg + QStringLiteral("</svg>\n");
}

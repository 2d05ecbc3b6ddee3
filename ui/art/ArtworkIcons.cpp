// The window's icon and the glyphs of its buttons: small pictures drawn pixel by pixel, and the
// icon engine that draws them anew at every size and device pixel ratio asked for.
#include "ui/art/Artwork.h"

#include "ui/common/DevicePixels.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStyle>

#include <algorithm>

namespace {

// ---------------------------------------------------------------------------------------------
// The icon, in the colours of the standard 16-colour palette, without antialiasing.

QImage DrawIcon(qreal ratio) {
  const QColor black(0, 0, 0), grey(128, 128, 128), silver(192, 192, 192), white(255, 255, 255),
      red(255, 0, 0), maroon(128, 0, 0), navy(0, 0, 128), yellow(255, 255, 0), olive(128, 128, 0),
      cyan(0, 255, 255);
  QImage image(DeviceSize(QSize(IconSize, IconSize), ratio), QImage::Format_ARGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  auto box = [&p](int x, int y, int w, int h, const QColor &fill, const QColor &edge) {
    p.fillRect(x, y, w, h, edge);
    if (w > 2 && h > 2)
      p.fillRect(x + 1, y + 1, w - 2, h - 2, fill);
  };
  // Heater bands above and below the barrel.
  box(12, 9, 6, 4, red, maroon);
  box(19, 9, 6, 4, red, maroon);
  box(12, 23, 6, 4, red, maroon);
  box(19, 23, 6, 4, red, maroon);
  box(5, 23, 7, 4, cyan, black);
  // Barrel with the screw inside.
  box(1, 12, 25, 12, silver, black);
  p.fillRect(2, 15, 23, 6, grey);
  p.setPen(navy);
  for (int x = 3; x < 23; x += 4)
    p.drawLine(x, 13, x + 2, 22);
  // Hopper over the feed opening.
  p.setPen(black);
  p.setBrush(white);
  const QPoint hopper[] = {QPoint(1, 1),   QPoint(15, 1), QPoint(10, 7),
                           QPoint(10, 12), QPoint(6, 12), QPoint(6, 7)};
  p.drawPolygon(hopper, 6);
  p.fillRect(7, 2, 3, 6, navy);
  p.fillRect(6, 8, 5, 1, navy);
  p.fillRect(7, 9, 3, 1, navy);
  p.fillRect(8, 10, 1, 1, navy);
  // Outlet arrow.
  p.fillRect(25, 16, 2, 4, olive);
  const QPoint arrow[] = {QPoint(26, 13), QPoint(31, 18), QPoint(26, 23)};
  p.setPen(olive);
  p.setBrush(yellow);
  p.drawPolygon(arrow, 3);
  p.end();
  return image;
}

QPixmap GlyphPixmap(qreal ratio) {
  QPixmap pixmap(DeviceSize(QSize(GlyphSize, GlyphSize), ratio));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QPixmap DrawTick(qreal ratio) {
  QPixmap pixmap = GlyphPixmap(ratio);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath tick;
  tick.moveTo(2.5, 9.5);
  tick.lineTo(7, 14);
  tick.lineTo(15.5, 3.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 96, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(tick);
  p.setPen(QPen(QColor(40, 200, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(tick);
  return pixmap;
}

QPixmap DrawDoor(qreal ratio) {
  QPixmap pixmap = GlyphPixmap(ratio);
  QPainter p(&pixmap);
  // Exit sign.
  p.fillRect(3, 0, 12, 4, QColor(0, 128, 0));
  p.fillRect(5, 1, 5, 2, Qt::white);
  p.fillRect(11, 1, 2, 2, Qt::white);
  // Frame with the dark doorway.
  p.fillRect(4, 5, 10, 13, QColor(96, 64, 32));
  p.fillRect(5, 6, 8, 12, QColor(24, 24, 24));
  // The leaf, swung open towards us on hinges at the left.
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF leaf;
  leaf << QPointF(5, 6) << QPointF(9, 7.5) << QPointF(9, 18) << QPointF(5, 17);
  p.setPen(QPen(QColor(96, 64, 32), 1));
  p.setBrush(QColor(205, 145, 75));
  p.drawPolygon(leaf);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 220, 80));
  p.drawEllipse(QPointF(8, 12.5), 0.8, 0.8);
  // Light through the doorway.
  p.fillRect(QRectF(11, 8, 1.5, 9), QColor(255, 240, 170));
  return pixmap;
}

// An icon of one square picture, drawn for each pixel size asked; the last one is kept, since
// a button asks for the same size at every paint.
class TDrawnIconEngine : public QIconEngine {
public:
  using TDraw = QPixmap (*)(qreal ratio);
  TDrawnIconEngine(TDraw draw, int logicalSize) : Draw(draw), LogicalSize(logicalSize) {}

  QIconEngine *clone() const override { return new TDrawnIconEngine(Draw, LogicalSize); }
  QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    return {QSize(LogicalSize, LogicalSize), QSize(2 * LogicalSize, 2 * LogicalSize)};
  }
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override {
    return Render(size, mode);
  }
  // QIcon passes the size in device pixels already.
  QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal) override {
    return Render(size, mode);
  }
  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1;
    QPixmap drawn = Render(rect.size() * ratio, mode);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect.topLeft(), drawn);
  }

private:
  // The picture filling `pixels`, drawn at the ratio that takes it there.
  QPixmap Render(QSize pixels, QIcon::Mode mode) {
    if (Cached.isNull() || Cached.size() != pixels || CachedMode != mode) {
      const qreal ratio = qreal(std::min(pixels.width(), pixels.height())) / LogicalSize;
      QPixmap drawn = ratio > 0 ? Draw(ratio) : QPixmap();
      drawn.setDevicePixelRatio(1); // QIcon marks what it returns with the ratio it wants
      if (mode == QIcon::Disabled && !drawn.isNull())
        drawn = QApplication::style()->generatedIconPixmap(mode, drawn, nullptr);
      Cached = drawn;
      CachedMode = mode;
    }
    return Cached;
  }

  TDraw Draw;
  int LogicalSize;
  QPixmap Cached;
  QIcon::Mode CachedMode = QIcon::Normal;
};

QPixmap IconPixmap(qreal ratio) { return QPixmap::fromImage(DrawIcon(ratio)); }

} // namespace

QImage IconImage(qreal ratio) { return DrawIcon(ratio); }
QPixmap TickGlyph(qreal ratio) { return DrawTick(ratio); }
QPixmap DoorGlyph(qreal ratio) { return DrawDoor(ratio); }

QIcon ApplicationIcon() { return QIcon(new TDrawnIconEngine(&IconPixmap, IconSize)); }
QIcon TickIcon() { return QIcon(new TDrawnIconEngine(&DrawTick, GlyphSize)); }
QIcon DoorIcon() { return QIcon(new TDrawnIconEngine(&DrawDoor, GlyphSize)); }

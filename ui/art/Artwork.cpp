#include "ui/art/Artwork.h"

#include "ui/common/DevicePixels.h"
#include "ui/main/Layout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// ---------------------------------------------------------------------------------------------
// The schematic. The screw axis runs along y = AxisY; x grows towards the die.

constexpr double AxisY = 62;
constexpr double BoreR = 14; // inside radius of the barrel
constexpr double WallT = 6;  // barrel wall
constexpr double BandT = 7;  // heater bands
constexpr double ScrewX0 = 30, ScrewX1 = 316;
constexpr double BarrelX1 = 318; // die end of the barrel, where the breaker plate sits
constexpr double Pitch = 16, FlightW = 3.5;

// Zone limits along the screw, left to right.
constexpr double FeedEnd = 100, CompEnd = 160, MeterEnd = 220, VentEnd = 244;
constexpr double FeedX0 = 46, FeedX1 = 70; // feed opening in the top of the barrel
constexpr double VentX0 = 224, VentX1 = 240;

constexpr double BoreTop = AxisY - BoreR, BoreBottom = AxisY + BoreR;
constexpr double BarrelTop = BoreTop - WallT, BarrelBottom = BoreBottom + WallT;

const QColor Ink(20, 20, 20);
const QColor SteelLight(232, 234, 238), SteelMid(168, 174, 184), SteelDark(98, 104, 114);
const QColor Section(210, 210, 210);
const QColor Heater(214, 84, 44), HeaterDark(140, 42, 20);
const QColor Cooling(0, 204, 230);
const QColor FeedArrow(30, 40, 90);
const QColor VentArrow(120, 190, 255);
const QColor OutletArrow(255, 214, 0);
const QColor Melt(255, 246, 220);

// Root radius of the screw at x: deep in the feed zone, compressing to the shallow metering
// channel, deep again under the vent for decompression, then the pump zone's channel.
double RootRadius(double x) {
  constexpr double Deep = 6, Meter = 11, Pump = 9.5;
  if (x < FeedEnd)
    return Deep;
  if (x < CompEnd)
    return Deep + (Meter - Deep) * (x - FeedEnd) / (CompEnd - FeedEnd);
  if (x < MeterEnd)
    return Meter;
  if (x < MeterEnd + 5)
    return Meter - (Meter - Deep) * (x - MeterEnd) / 5;
  if (x < VentEnd)
    return Deep;
  if (x < VentEnd + 6)
    return Deep + (Pump - Deep) * (x - VentEnd) / 6;
  return Pump;
}

// The window's own face: one font file less to load at start-up.
QFont PictureFont(int px, bool bold = true) {
  QFont font = WindowFont(px);
  font.setBold(bold);
  font.setStretch(QFont::SemiCondensed);
  return font;
}

void Hatch(QPainter &p, const QPainterPath &area, double spacing = 3.5) {
  p.save();
  p.setClipPath(area);
  p.fillPath(area, Section);
  p.setPen(QPen(QColor(60, 60, 60), 0.9));
  const QRectF r = area.boundingRect();
  for (double x = r.left() - r.height(); x < r.right(); x += spacing)
    p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
  p.restore();
  p.setPen(QPen(Ink, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(area);
}

// Filled arrow from `from` to `to`, shaft of the given width, outlined.
void BlockArrow(QPainter &p, QPointF from, QPointF to, double shaft, double head,
                const QColor &fill, const QColor &outline) {
  const QLineF line(from, to);
  const double len = line.length();
  const QPointF u = (to - from) / len;
  const QPointF n(-u.y(), u.x());
  const double headLen = head * 1.1;
  const QPointF base = to - u * headLen;
  QPolygonF arrow;
  arrow << from + n * shaft / 2 << base + n * shaft / 2 << base + n * head << to << base - n * head
        << base - n * shaft / 2 << from - n * shaft / 2;
  p.setPen(QPen(outline, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(fill);
  p.drawPolygon(arrow);
}

void ArrowHead(QPainter &p, QPointF tip, QPointF direction, double size) {
  const QPointF n(-direction.y(), direction.x());
  QPolygonF head;
  head << tip << tip - direction * size + n * size * 0.35
       << tip - direction * size - n * size * 0.35;
  p.setPen(Qt::NoPen);
  p.setBrush(Ink);
  p.drawPolygon(head);
}

void DrawScrew(QPainter &p) {
  // Drive shaft out of the feed end.
  QLinearGradient shaftShade(0, AxisY - 5, 0, AxisY + 5);
  shaftShade.setColorAt(0, SteelLight);
  shaftShade.setColorAt(1, SteelDark);
  p.setPen(QPen(Ink, 1));
  p.setBrush(shaftShade);
  p.drawRect(QRectF(6, AxisY - 5, ScrewX0 - 6, 10));

  // Melt in the channels once the pellets have melted, from the compression zone on.
  p.fillRect(QRectF(FeedEnd, BoreTop, ScrewX1 - FeedEnd, 2 * BoreR), Melt);

  // Root of the screw as a turned body whose radius follows the zones.
  QPainterPath root;
  root.moveTo(ScrewX0, AxisY - RootRadius(ScrewX0));
  for (double x = ScrewX0; x <= ScrewX1; x += 1)
    root.lineTo(x, AxisY - RootRadius(x));
  root.lineTo(ScrewX1 + 3, AxisY - RootRadius(ScrewX1) + 3); // chamfered tip
  root.lineTo(ScrewX1 + 3, AxisY + RootRadius(ScrewX1) - 3);
  for (double x = ScrewX1; x >= ScrewX0; x -= 1)
    root.lineTo(x, AxisY + RootRadius(x));
  root.closeSubpath();
  QLinearGradient rootShade(0, AxisY - 11, 0, AxisY + 11);
  rootShade.setColorAt(0, SteelLight);
  rootShade.setColorAt(0.45, SteelMid);
  rootShade.setColorAt(1, SteelDark);
  p.setBrush(rootShade);
  p.setPen(QPen(Ink, 0.9));
  p.drawPath(root);

  // Flights: the near half of each turn of the helix, a slanted land across the bore.
  const double clearance = 0.8;
  const double top = BoreTop + clearance, bottom = BoreBottom - clearance;
  const double slant = Pitch / 2;
  QLinearGradient landShade(0, top, 0, bottom);
  landShade.setColorAt(0, QColor(246, 247, 250));
  landShade.setColorAt(0.5, SteelMid);
  landShade.setColorAt(1, SteelDark);
  p.save();
  p.setClipRect(QRectF(ScrewX0, BoreTop, ScrewX1 - ScrewX0, 2 * BoreR));
  for (double x = ScrewX0 + 2; x < ScrewX1 - 2; x += Pitch) {
    QPolygonF land;
    land << QPointF(x, top) << QPointF(x + FlightW, top) << QPointF(x + FlightW + slant, bottom)
         << QPointF(x + slant, bottom);
    p.setBrush(landShade);
    p.setPen(QPen(Ink, 0.8));
    p.drawPolygon(land);
  }
  p.restore();
}

void DrawBarrel(QPainter &p) {
  // Top wall with the feed and vent openings, bottom wall whole; both cut, so hatched.
  QPainterPath top;
  top.addRect(QRectF(ScrewX0 - 2, BarrelTop, FeedX0 - ScrewX0 + 2, WallT));
  top.addRect(QRectF(FeedX1, BarrelTop, VentX0 - FeedX1, WallT));
  top.addRect(QRectF(VentX1, BarrelTop, BarrelX1 - VentX1, WallT));
  Hatch(p, top);
  QPainterPath bottom;
  bottom.addRect(QRectF(ScrewX0 - 2, BoreBottom, BarrelX1 - ScrewX0 + 2, WallT));
  Hatch(p, bottom);
  // End flange at the die end.
  QPainterPath flange;
  flange.addRect(QRectF(BarrelX1 - 5, BarrelTop - 6, 5, WallT + 6));
  flange.addRect(QRectF(BarrelX1 - 5, BoreBottom, 5, WallT + 6));
  Hatch(p, flange, 3);
  // Rear flange where the drive enters.
  QPainterPath rear;
  rear.addRect(QRectF(ScrewX0 - 6, BarrelTop - 2, 4, AxisY - 5 - BarrelTop + 2));
  rear.addRect(QRectF(ScrewX0 - 6, AxisY + 5, 4, BarrelBottom + 2 - AxisY - 5));
  Hatch(p, rear, 3);
}

void DrawHeaters(QPainter &p) {
  auto bands = [&p](double x0, double x1, double y) {
    const double gap = 3;
    const int count = std::max(1, static_cast<int>(std::lround((x1 - x0) / 30)));
    const double w = (x1 - x0 - gap * (count - 1)) / count;
    for (int i = 0; i < count; ++i) {
      const QRectF band(x0 + i * (w + gap), y, w, BandT);
      p.setBrush(Heater);
      p.setPen(QPen(HeaterDark, 1));
      p.drawRect(band);
      p.setPen(QPen(Heater.lighter(130), 1));
      p.drawLine(QPointF(band.left() + 1, band.top() + 1.5),
                 QPointF(band.right() - 1, band.top() + 1.5));
      // Clamping ribs of the band.
      p.setPen(QPen(HeaterDark, 0.7));
      for (double rx = band.left() + 4; rx < band.right() - 2; rx += 6)
        p.drawLine(QPointF(rx, band.top() + 1.5), QPointF(rx, band.bottom() - 1.5));
    }
  };
  bands(FeedX1 + 10, VentX0 - 6, BarrelTop - BandT);
  bands(VentX1 + 6, BarrelX1 - 7, BarrelTop - BandT);
  bands(FeedX1 + 10, BarrelX1 - 7, BarrelBottom);

  // Cooled block under the feed opening keeps the pellets from sticking in the throat.
  const QRectF block(FeedX0 - 2, BarrelBottom, FeedX1 - FeedX0 + 4, BandT + 3);
  p.setBrush(Cooling);
  p.setPen(QPen(Ink, 1));
  p.drawRect(block);
  p.setPen(QPen(QColor(0, 110, 130), 1));
  for (double y = block.top() + 3; y < block.bottom() - 1; y += 3)
    p.drawLine(QPointF(block.left() + 3, y), QPointF(block.right() - 3, y));
}

void DrawHopper(QPainter &p) {
  QPolygonF hopper;
  hopper << QPointF(FeedX0 - 16, 5) << QPointF(FeedX1 + 16, 5) << QPointF(FeedX1, 26)
         << QPointF(FeedX1, BarrelTop - BandT) << QPointF(FeedX0, BarrelTop - BandT)
         << QPointF(FeedX0, 26);
  p.setBrush(QColor(226, 229, 234));
  p.setPen(QPen(Ink, 1.2));
  p.drawPolygon(hopper);
  // Throat down to the feed opening.
  p.setBrush(Qt::white);
  p.setPen(QPen(Ink, 1));
  p.drawRect(QRectF(FeedX0, BarrelTop - BandT, FeedX1 - FeedX0, BandT));
  p.setPen(QPen(Ink, 1));
  p.drawLine(QPointF(FeedX0, BarrelTop), QPointF(FeedX0, BoreTop));
  p.drawLine(QPointF(FeedX1, BarrelTop), QPointF(FeedX1, BoreTop));
  // Pellets in the hopper.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 150, 150));
  const std::array<QPointF, 9> pellets = {QPointF(36, 11), QPointF(42, 14), QPointF(48, 18),
                                          QPointF(68, 12), QPointF(74, 15), QPointF(80, 10),
                                          QPointF(66, 20), QPointF(50, 23), QPointF(72, 24)};
  for (const QPointF &c : pellets)
    p.drawEllipse(c, 1.6, 1.3);
  const double mid = (FeedX0 + FeedX1) / 2;
  BlockArrow(p, QPointF(mid, 3), QPointF(mid, BoreTop - 1), 5, 6.5, FeedArrow, FeedArrow);
}

void DrawDriveEnd(QPainter &p) {
  // Rotation mark: an arc round the shaft with an arrowhead.
  const QRectF ring(11, AxisY - 11, 9, 22);
  p.setPen(QPen(Ink, 1.3));
  p.setBrush(Qt::NoBrush);
  p.drawArc(ring, 35 * 16, 290 * 16);
  const double a = 35 * M_PI / 180;
  const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(a),
                    ring.center().y() - ring.height() / 2 * std::sin(a));
  ArrowHead(p, tip + QPointF(0.5, 0.8), QPointF(0.35, -0.94), 6);
}

void DrawVent(QPainter &p) {
  // Vent stack over the opening.
  p.setBrush(Qt::white);
  p.setPen(QPen(Ink, 1));
  QPainterPath walls;
  walls.addRect(QRectF(VentX0 - 3, BarrelTop - 12, 3, 12));
  walls.addRect(QRectF(VentX1, BarrelTop - 12, 3, 12));
  Hatch(p, walls, 3);
  p.setPen(QPen(Ink, 1));
  p.drawLine(QPointF(VentX0, BarrelTop), QPointF(VentX0, BoreTop));
  p.drawLine(QPointF(VentX1, BarrelTop), QPointF(VentX1, BoreTop));
  const double mid = (VentX0 + VentX1) / 2;
  BlockArrow(p, QPointF(mid, BoreTop - 2), QPointF(mid, 6), 5, 6.5, VentArrow,
             QColor(40, 100, 170));
  p.setPen(Ink);
  p.setFont(PictureFont(9));
  p.drawText(QRectF(VentX1 + 7, 4, 40, 12), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("VENT"));
}

void DrawDieEnd(QPainter &p) {
  // Breaker plate: a perforated disc across the bore.
  const QRectF plate(BarrelX1, BoreTop - 3, 4, 2 * BoreR + 6);
  p.setBrush(QColor(140, 146, 156));
  p.setPen(QPen(Ink, 1));
  p.drawRect(plate);
  p.setPen(QPen(Qt::white, 1));
  for (double y = BoreTop + 1; y < BoreBottom - 1; y += 4)
    p.drawLine(QPointF(plate.left() + 1, y), QPointF(plate.right() - 1, y + 1));

  // Adapter, cut: a flange bolted to the barrel, then a cone that narrows the bore to the
  // outlet.
  const double x0 = BarrelX1 + 4, xf = x0 + 6, x1 = 347, outR = 4;
  auto half = [&](double sign) {
    QPainterPath path;
    path.moveTo(x0, AxisY + sign * (BoreR + WallT + 6));
    path.lineTo(xf, AxisY + sign * (BoreR + WallT + 6));
    path.lineTo(xf, AxisY + sign * (BoreR + WallT + 1));
    path.lineTo(x1, AxisY + sign * (outR + 5));
    path.lineTo(x1, AxisY + sign * outR);
    path.lineTo(xf, AxisY + sign * BoreR);
    path.lineTo(x0, AxisY + sign * BoreR);
    path.closeSubpath();
    return path;
  };
  QPolygonF channel;
  channel << QPointF(x0, BoreTop) << QPointF(xf, BoreTop) << QPointF(x1, AxisY - outR)
          << QPointF(x1, AxisY + outR) << QPointF(xf, BoreBottom) << QPointF(x0, BoreBottom);
  p.setPen(Qt::NoPen);
  p.setBrush(Melt);
  p.drawPolygon(channel);
  Hatch(p, half(-1), 3);
  Hatch(p, half(+1), 3);
  BlockArrow(p, QPointF(x1 + 2, AxisY), QPointF(369, AxisY), 5, 6.5, OutletArrow,
             QColor(150, 110, 0));
}

void DrawDimensions(QPainter &p) {
  struct Zone {
    double x0, x1;
    const char *name;
  };
  const std::array<Zone, 5> zones = {{{ScrewX0, FeedEnd, "FEED ZONE"},
                                      {FeedEnd, CompEnd, "COMP. ZONE"},
                                      {CompEnd, MeterEnd, "METER ZONE"},
                                      {MeterEnd, VentEnd, "VENT ZONE"},
                                      {VentEnd, ScrewX1, "PUMP ZONE"}}};
  constexpr double lineY = 109, extTop = BarrelBottom + BandT + 3, extBottom = lineY + 4;
  p.setPen(QPen(Ink, 0.8));
  for (const Zone &z : zones) {
    p.drawLine(QPointF(z.x0, extTop), QPointF(z.x0, extBottom));
    p.drawLine(QPointF(z.x1, extTop), QPointF(z.x1, extBottom));
  }
  p.setFont(PictureFont(8));
  for (const Zone &z : zones) {
    p.setPen(QPen(Ink, 0.8));
    p.drawLine(QPointF(z.x0 + 1, lineY), QPointF(z.x1 - 1, lineY));
    ArrowHead(p, QPointF(z.x0 + 0.5, lineY), QPointF(-1, 0), 5);
    ArrowHead(p, QPointF(z.x1 - 0.5, lineY), QPointF(1, 0), 5);
    const QString name = QString::fromLatin1(z.name);
    const double mid = (z.x0 + z.x1) / 2;
    p.setPen(Ink);
    if (z.x1 - z.x0 > 40) {
      p.drawText(QRectF(mid - 40, lineY - 13, 80, 11), Qt::AlignCenter, name);
    } else {
      // Too short for its name: the label hangs below on a leader.
      const double labelY = 130;
      p.setPen(QPen(Ink, 0.8));
      p.drawLine(QPointF(mid, lineY + 2), QPointF(mid, labelY - 1));
      p.setBrush(Ink);
      p.drawEllipse(QPointF(mid, lineY), 1.2, 1.2);
      p.drawText(QRectF(mid - 40, labelY, 80, 11), Qt::AlignCenter, name);
    }
  }
}

QImage DrawPicture(qreal ratio) {
  QImage image(DeviceSize(QSize(PictureWidth, PictureHeight), ratio), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  QPainter p(&image);
  PaintExtruderPicture(p);
  p.end();
  return image;
}

} // namespace

void PaintExtruderPicture(QPainter &p) {
  p.save();
  p.fillRect(QRectF(0, 0, PictureWidth, PictureHeight), Qt::white);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  DrawHeaters(p);
  DrawScrew(p);
  DrawBarrel(p);
  DrawHopper(p);
  DrawVent(p);
  DrawDriveEnd(p);
  DrawDieEnd(p);
  DrawDimensions(p);
  p.restore();
}

QImage ExtruderPicture(qreal ratio) { return DrawPicture(ratio); }

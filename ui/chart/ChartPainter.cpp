#include "ui/chart/ChartPainter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Qt takes whole pixel sizes only: a fractional size is the nearest whole one scaled by the
// painter. Hinting is off, so that widths grow in proportion to the scale and a label
// measured at the layout's size takes the same room at 1.5x.
struct TChartFont {
  QFont Font;
  double Extra = 1; // the scale that takes the whole pixel size to the asked one
};

TChartFont ChartFont(double size, bool bold) {
  const int pixels = std::max(1, static_cast<int>(std::lround(size)));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  return {font, size / pixels};
}

// The layout measures every label several times over; the metrics are kept per font. Never
// freed: font metrics must not outlive the application's font database at exit.
const QFontMetricsF &Metrics(const QFont &font) {
  static auto *const cache = new std::map<std::pair<int, bool>, QFontMetricsF>;
  const std::pair<int, bool> key{font.pixelSize(), font.bold()};
  auto found = cache->find(key);
  if (found == cache->end())
    found = cache->emplace(key, QFontMetricsF(font)).first;
  return found->second;
}

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor Color(const std::string &name, double opacity = 1) {
  QColor color(Utf8(name));
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

// A line `width` device pixels wide along an axis covers whole pixels when its middle sits
// on a pixel's middle (odd widths) or on a pixel's edge (even widths).
double Snapped(double coordinate, double width) {
  return static_cast<long>(width) % 2 == 1 ? std::floor(coordinate) + 0.5 : std::round(coordinate);
}

double WholePixels(double width) { return std::max(1.0, std::round(width)); }

// Layout pixels to device pixels. While it lives, the painter draws in device pixels.
class TDeviceMap {
public:
  TDeviceMap(QPainter &painter, const TChartPlacement &placement)
      : Painter(painter), Device(painter.deviceTransform()) {
    Map = QTransform::fromTranslate(placement.Offset.x(), placement.Offset.y());
    Map.scale(placement.Scale, placement.Scale);
    Map = Map * Device;
    K = Map.m11();
    Painter.save();
    Painter.setWorldTransform(Device.inverted());
    Painter.setRenderHint(QPainter::Antialiasing);
  }
  ~TDeviceMap() { Painter.restore(); }
  TDeviceMap(const TDeviceMap &) = delete;
  TDeviceMap &operator=(const TDeviceMap &) = delete;

  QPointF operator()(TPointF p) const { return Map.map(QPointF(p.X, p.Y)); }
  // For texts: the painter in layout pixels.
  void DrawInLayoutPixels() { Painter.setWorldTransform(Map * Device.inverted()); }

  QPainter &Painter;
  double K = 1; // device pixels per layout pixel

private:
  QTransform Device, Map;
};

QPen Pen(const QColor &color, double width) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// A line of `width` layout pixels; along an axis it is moved onto whole device pixels.
void Line(TDeviceMap &map, TPointF a, TPointF b, const QPen &layoutPen) {
  QPointF from = map(a), to = map(b);
  QPen pen = layoutPen;
  if (a.X == b.X || a.Y == b.Y) {
    const double width = WholePixels(pen.widthF());
    if (pen.style() == Qt::CustomDashLine) {
      QList<qreal> pattern = pen.dashPattern();
      for (qreal &length : pattern)
        length = length * layoutPen.widthF() / width;
      pen.setWidthF(width);
      pen.setDashPattern(pattern);
    } else {
      pen.setWidthF(width);
    }
    if (a.Y == b.Y)
      from.ry() = to.ry() = Snapped(from.y(), width);
    else
      from.rx() = to.rx() = Snapped(from.x(), width);
  }
  map.Painter.setPen(pen);
  map.Painter.drawLine(from, to);
}

void Fill(TDeviceMap &map, const TRectF &box, const QColor &color) {
  const QPointF a = map({box.Left, box.Top}), b = map({box.Right, box.Bottom});
  map.Painter.fillRect(QRectF(a, b), color);
}

// An outline along the axes: its edges on whole device pixels, as the lines along the axes.
void Frame(TDeviceMap &map, const TRectF &box, const QColor &color, double layoutWidth) {
  const double width = WholePixels(layoutWidth * map.K);
  const QPointF a = map({box.Left, box.Top}), b = map({box.Right, box.Bottom});
  const QPointF topLeft(Snapped(a.x(), width), Snapped(a.y(), width));
  const QPointF bottomRight(Snapped(b.x(), width), Snapped(b.y(), width));
  map.Painter.setPen(Pen(color, width));
  map.Painter.setBrush(Qt::NoBrush);
  map.Painter.drawRect(QRectF(topLeft, bottomRight));
}

// The primitive's stroke in device pixels; dashes given in layout pixels, as the SVG's dash
// array, so in widths of the pen.
QPen StrokePen(const TChartStroke &s, double k) {
  if (s.Color.empty())
    return Qt::NoPen;
  QPen pen = Pen(Color(s.Color), s.Width * k);
  if (s.Dash.size() >= 2) {
    QList<qreal> pattern;
    for (const double length : s.Dash)
      pattern << length * k / (s.Width * k);
    pen.setDashPattern(pattern);
  }
  return pen;
}

QBrush FillBrush(const TChartFill &f) {
  return f.Color.empty() ? QBrush(Qt::NoBrush) : QBrush(Color(f.Color, f.Opacity));
}

QPolygonF Mapped(const TDeviceMap &map, const std::vector<TPointF> &points) {
  QPolygonF mapped;
  mapped.reserve(static_cast<qsizetype>(points.size()));
  for (const TPointF &p : points)
    mapped << map(p);
  return mapped;
}

// A text in layout pixels, anchored on its baseline as the SVG's text-anchor does.
void Text(TDeviceMap &map, const TChartText &t) {
  QPainter &painter = map.Painter;
  const TChartFont font = ChartFont(t.Size, t.Bold);
  const QString text = Utf8(t.Text);
  const double width = Metrics(font.Font).horizontalAdvance(text);
  const double shift = t.Anchor == TTextAnchor::taStart    ? 0
                       : t.Anchor == TTextAnchor::taMiddle ? -width / 2
                                                           : -width;
  painter.save();
  map.DrawInLayoutPixels();
  painter.translate(t.At.X, t.At.Y);
  if (t.Vertical)
    painter.rotate(-90);
  painter.scale(font.Extra, font.Extra);
  painter.setFont(font.Font);
  painter.setPen(Color(t.Color));
  painter.drawText(QPointF(shift, 0), text);
  painter.restore();
}

void Rect(TDeviceMap &map, const TChartPrimitive &p) {
  const TRectF box{p.Points[0].X, p.Points[0].Y, p.Points[1].X, p.Points[1].Y};
  if (!p.Fill.Color.empty())
    Fill(map, box, Color(p.Fill.Color, p.Fill.Opacity));
  if (!p.Stroke.Color.empty())
    Frame(map, box, Color(p.Stroke.Color), p.Stroke.Width);
}

// One primitive as QPainter calls; the look is the primitive's own.
void Primitive(TDeviceMap &map, const TChartPrimitive &p) {
  QPainter &painter = map.Painter;
  switch (p.Kind) {
  case TPrimitiveKind::pkRect:
    return Rect(map, p);
  case TPrimitiveKind::pkLine:
    return Line(map, p.Points[0], p.Points[1], StrokePen(p.Stroke, map.K));
  case TPrimitiveKind::pkPolyline:
    painter.setPen(StrokePen(p.Stroke, map.K));
    painter.setBrush(Qt::NoBrush);
    return painter.drawPolyline(Mapped(map, p.Points));
  case TPrimitiveKind::pkPolygon:
    painter.setPen(StrokePen(p.Stroke, map.K));
    painter.setBrush(FillBrush(p.Fill));
    return painter.drawPolygon(Mapped(map, p.Points));
  case TPrimitiveKind::pkCircle:
    painter.setPen(StrokePen(p.Stroke, map.K));
    painter.setBrush(FillBrush(p.Fill));
    return painter.drawEllipse(map(p.Points[0]), p.Radius * map.K, p.Radius * map.K);
  case TPrimitiveKind::pkText:
    return Text(map, p.Text);
  }
}

} // namespace

TTextExtent MeasureChartText(std::string_view text, double size, bool bold) {
  const TChartFont font = ChartFont(size, bold);
  const QFontMetricsF &metrics = Metrics(font.Font);
  return {metrics.horizontalAdvance(Utf8(text)) * font.Extra, metrics.ascent() * font.Extra,
          metrics.descent() * font.Extra};
}

TChartPlacement FitChart(const TChartLayout &layout, const QRectF &area) {
  TChartPlacement placement;
  placement.Scale = std::min(area.width() / layout.Width, area.height() / layout.Height);
  placement.Offset = area.center() - placement.Scale * QPointF(layout.Width, layout.Height) / 2;
  return placement;
}

void PaintDrawing(QPainter &painter, const TChartDrawing &drawing,
                  const TChartPlacement &placement) {
  TDeviceMap map(painter, placement);
  for (const TChartPrimitive &p : drawing.Primitives)
    Primitive(map, p);
}

void PaintChart(QPainter &painter, const TChartLayout &layout, const TChartPlacement &placement) {
  painter.fillRect(placement.Paper(layout), Color(layout.Paper));
  PaintDrawing(painter, layout.Drawing, placement);
}

void PaintWhatIfMark(QPainter &painter, const TChartLayout &layout,
                     const TChartPlacement &placement, TPointF at) {
  PaintDrawing(painter, WhatIfDrawing(layout, at), placement);
}

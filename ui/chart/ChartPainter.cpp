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

// Dashes given in layout pixels, as the SVG's dash array.
QPen DashedPen(const QColor &color, double width, double dash, double gap, double k) {
  QPen pen = Pen(color, width);
  pen.setDashPattern({dash * k / width, gap * k / width});
  return pen;
}

// A line of `width` layout pixels; along an axis it is moved onto whole device pixels.
void Line(TDeviceMap &map, TPointF a, TPointF b, const QPen &layoutPen) {
  QPointF from = map(a), to = map(b);
  QPen pen = layoutPen;
  if (a.X == b.X || a.Y == b.Y) {
    const double width = WholePixels(pen.widthF());
    if (pen.style() == Qt::CustomDashLine) {
      const auto pattern = pen.dashPattern();
      pen.setWidthF(width);
      pen.setDashPattern(
          {pattern[0] * layoutPen.widthF() / width, pattern[1] * layoutPen.widthF() / width});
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

void Grid(TDeviceMap &map, const TChartLayout &l) {
  const QPen pen = Pen(QColor(0xdd, 0xdd, 0xdd), map.K);
  for (const TTick &t : l.X.Ticks)
    Line(map, {t.Pos, l.Plot.Top}, {t.Pos, l.Plot.Bottom + 5}, pen);
  for (const TTick &t : l.Y.Ticks)
    Line(map, {l.Plot.Left - 5, t.Pos}, {l.Plot.Right, t.Pos}, pen);
}

void Frame(TDeviceMap &map, const TRectF &plot) {
  const double width = WholePixels(map.K);
  const QPointF a = map({plot.Left, plot.Top}), b = map({plot.Right, plot.Bottom});
  const QPointF topLeft(Snapped(a.x(), width), Snapped(a.y(), width));
  const QPointF bottomRight(Snapped(b.x(), width), Snapped(b.y(), width));
  map.Painter.setPen(Pen(Qt::black, width));
  map.Painter.setBrush(Qt::NoBrush);
  map.Painter.drawRect(QRectF(topLeft, bottomRight));
}

void Lines(TDeviceMap &map, const TChartLayout &l) {
  for (const TChartLine &line : l.Lines) {
    const QColor color = Color(line.Color);
    const double width = line.Width * map.K;
    Line(map, line.A, line.B,
         line.Dashed ? DashedPen(color, width, 8, 5, map.K) : Pen(color, width));
  }
}

void Runs(TDeviceMap &map, const std::vector<std::vector<TPointF>> &runs,
          const std::string &color) {
  map.Painter.setPen(Pen(Color(color), 2 * map.K));
  map.Painter.setBrush(Qt::NoBrush);
  for (const auto &run : runs) {
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(run.size()));
    for (const TPointF &p : run)
      points << map(p);
    map.Painter.drawPolyline(points);
  }
}

// The closed form's curve, then the exact pump zone's over it, as the SVG writer orders them.
void Curve(TDeviceMap &map, const TChartLayout &l) {
  Runs(map, l.Curve, l.CurveColor);
  Runs(map, l.ExactCurve, l.ExactCurveColor);
}

void Dot(TDeviceMap &map, TPointF at, const QColor &color) {
  map.Painter.setPen(Qt::NoPen);
  map.Painter.setBrush(color);
  map.Painter.drawEllipse(map(at), 5 * map.K, 5 * map.K);
}

// A dot on the curve, a triangle pointing off the chart, a cross where there is no value:
// the SVG writer's shapes, point for point.
void Mark(TDeviceMap &map, const TChartMark &m) {
  const double x = m.At.X, y = m.At.Y;
  const QColor color = Color(m.Color);
  auto triangle = [&](TPointF a, TPointF b, TPointF c) {
    map.Painter.setPen(Qt::NoPen);
    map.Painter.setBrush(color);
    map.Painter.drawPolygon(QPolygonF({map(a), map(b), map(c)}));
  };
  switch (m.Shape) {
  case TMarkShape::msDot:
    return Dot(map, m.At, color);
  case TMarkShape::msLeft:
    return triangle({x - 7, y}, {x + 3, y - 6}, {x + 3, y + 6});
  case TMarkShape::msRight:
    return triangle({x + 7, y}, {x - 3, y - 6}, {x - 3, y + 6});
  case TMarkShape::msUp:
    return triangle({x, y - 7}, {x - 6, y + 3}, {x + 6, y + 3});
  case TMarkShape::msDown:
    return triangle({x, y + 7}, {x - 6, y - 3}, {x + 6, y - 3});
  case TMarkShape::msCross:
    break;
  }
  const QPen pen = Pen(color, 2 * map.K);
  Line(map, {x - 5, y - 5}, {x + 5, y + 5}, pen);
  Line(map, {x - 5, y + 5}, {x + 5, y - 5}, pen);
}

void LegendSample(TDeviceMap &map, const TLegendEntry &e) {
  const TRectF &b = e.SampleBox;
  const double middle = (b.Top + b.Bottom) / 2;
  const QColor color = Color(e.Color);
  switch (e.Sample) {
  case TLegendSample::lsLine:
    return Line(map, {b.Left, middle}, {b.Right, middle}, Pen(color, 2 * map.K));
  case TLegendSample::lsDashedLine:
    return Line(map, {b.Left, middle}, {b.Right, middle},
                DashedPen(color, 1.5 * map.K, 6, 4, map.K));
  case TLegendSample::lsDot:
    return Dot(map, {(b.Left + b.Right) / 2, middle}, color);
  case TLegendSample::lsShade:
    break;
  }
  Fill(map, b, Color(e.Color, 0.25));
}

// Texts in layout pixels, anchored on their baseline as the SVG's text-anchor does.
void Texts(TDeviceMap &map, const TChartLayout &l) {
  map.DrawInLayoutPixels();
  QPainter &painter = map.Painter;
  for (const TChartText &t : l.Texts) {
    const TChartFont font = ChartFont(t.Size, t.Bold);
    const QString text = Utf8(t.Text);
    const double width = Metrics(font.Font).horizontalAdvance(text);
    const double shift = t.Anchor == TTextAnchor::taStart    ? 0
                         : t.Anchor == TTextAnchor::taMiddle ? -width / 2
                                                             : -width;
    painter.save();
    painter.translate(t.At.X, t.At.Y);
    if (t.Vertical)
      painter.rotate(-90);
    painter.scale(font.Extra, font.Extra);
    painter.setFont(font.Font);
    painter.setPen(Color(t.Color));
    painter.drawText(QPointF(shift, 0), text);
    painter.restore();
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

void PaintChart(QPainter &painter, const TChartLayout &layout, const TChartPlacement &placement) {
  painter.fillRect(placement.Paper(layout), Qt::white);
  TDeviceMap map(painter, placement);
  for (const TChartShade &s : layout.Shades)
    Fill(map, s.Box, Color(s.Color, 0.12));
  Grid(map, layout);
  Frame(map, layout.Plot);
  Lines(map, layout);
  Curve(map, layout);
  for (const TChartMark &m : layout.Marks)
    Mark(map, m);
  for (const TLegendEntry &e : layout.Legend)
    LegendSample(map, e);
  Texts(map, layout);
}

void PaintWhatIfMark(QPainter &painter, const TChartLayout &layout,
                     const TChartPlacement &placement, TPointF at) {
  TDeviceMap map(painter, placement);
  const QColor color = Color(WhatIfColor);
  Line(map, {at.X, at.Y}, {at.X, layout.Plot.Bottom}, DashedPen(color, 1.5 * map.K, 3, 3, map.K));
  const QPointF c = map(at);
  const double r = 7 * map.K;
  map.Painter.setPen(Pen(Qt::white, 1.5 * map.K));
  map.Painter.setBrush(color);
  map.Painter.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r),
                                     c + QPointF(-r, 0), c + QPointF(0, -r)}));
}

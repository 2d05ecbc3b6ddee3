#include "plot/ChartSvg.h"

#include "plot/ChartNumbers.h"
#include "plot/FontMetrics.h"

namespace {

// Two decimals are plenty for coordinates in a 800-pixel view box.
std::string C(double value) { return FixedText(value, 2); }

std::string Attr(const char *name, double value) {
  return std::string(" ") + name + "=\"" + C(value) + "\"";
}

std::string Attr(const char *name, const std::string &value) {
  return std::string(" ") + name + "=\"" + XmlEscaped(value) + "\"";
}

std::string Titled(const std::string &id, const std::string &title, const std::string &body) {
  if (id.empty())
    return body;
  return "<g" + Attr("id", id) + "><title>" + XmlEscaped(title) + "</title>\n" + body + "</g>\n";
}

std::string Text(const TChartText &t) {
  static const char *const Anchors[] = {"start", "middle", "end"};
  std::string svg = "<text";
  if (t.Vertical)
    svg += " transform=\"translate(" + C(t.At.X) + " " + C(t.At.Y) + ") rotate(-90)\"";
  else
    svg += Attr("x", t.At.X) + Attr("y", t.At.Y);
  svg += std::string(" text-anchor=\"") + Anchors[static_cast<int>(t.Anchor)] + "\"";
  if (t.Size != 13)
    svg += Attr("font-size", t.Size);
  if (t.Bold)
    svg += " font-weight=\"bold\"";
  svg += Attr("fill", t.Color) + ">" + XmlEscaped(t.Text) + "</text>\n";
  return Titled(t.Id, t.Title, svg);
}

std::string Rect(const TRectF &r, const std::string &attributes) {
  return "<rect" + Attr("x", r.Left) + Attr("y", r.Top) + Attr("width", r.Right - r.Left) +
         Attr("height", r.Bottom - r.Top) + attributes + "/>\n";
}

std::string Line(TPointF a, TPointF b, const std::string &attributes) {
  return "<line" + Attr("x1", a.X) + Attr("y1", a.Y) + Attr("x2", b.X) + Attr("y2", b.Y) +
         attributes + "/>\n";
}

// A dot on the curve, a triangle pointing off the chart, a cross where there is no value.
std::string MarkShape(const TChartMark &m) {
  const double x = m.At.X, y = m.At.Y;
  const std::string fill = Attr("fill", m.Color);
  auto triangle = [&](TPointF a, TPointF b, TPointF c) {
    return "<polygon points=\"" + C(a.X) + "," + C(a.Y) + " " + C(b.X) + "," + C(b.Y) + " " +
           C(c.X) + "," + C(c.Y) + "\"" + fill + "/>\n";
  };
  switch (m.Shape) {
  case TMarkShape::msDot:
    return "<circle" + Attr("cx", x) + Attr("cy", y) + " r=\"5\"" + fill + "/>\n";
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
  const std::string stroke = Attr("stroke", m.Color) + " stroke-width=\"2\"";
  return Line({x - 5, y - 5}, {x + 5, y + 5}, stroke) +
         Line({x - 5, y + 5}, {x + 5, y - 5}, stroke);
}

std::string Polyline(const std::vector<TPointF> &points, const std::string &attributes) {
  std::string svg = "<polyline points=\"";
  for (std::size_t i = 0; i < points.size(); ++i)
    svg += (i > 0 ? " " : "") + C(points[i].X) + "," + C(points[i].Y);
  return svg + "\" fill=\"none\"" + attributes + "/>\n";
}

std::string Grid(const TChartLayout &l) {
  std::string svg = "<g id=\"grid\" stroke=\"#dddddd\" stroke-width=\"1\">\n";
  for (const TTick &t : l.X.Ticks)
    svg += Line({t.Pos, l.Plot.Top}, {t.Pos, l.Plot.Bottom + 5}, "");
  for (const TTick &t : l.Y.Ticks)
    svg += Line({l.Plot.Left - 5, t.Pos}, {l.Plot.Right, t.Pos}, "");
  return svg + "</g>\n";
}

std::string LegendSample(const TLegendEntry &e) {
  const TRectF &b = e.SampleBox;
  const double middle = (b.Top + b.Bottom) / 2;
  switch (e.Sample) {
  case TLegendSample::lsLine:
    return Line({b.Left, middle}, {b.Right, middle},
                Attr("stroke", e.Color) + " stroke-width=\"2\"");
  case TLegendSample::lsDashedLine:
    return Line({b.Left, middle}, {b.Right, middle},
                Attr("stroke", e.Color) + " stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  case TLegendSample::lsDot:
    return "<circle" + Attr("cx", (b.Left + b.Right) / 2) + Attr("cy", middle) + " r=\"5\"" +
           Attr("fill", e.Color) + "/>\n";
  case TLegendSample::lsShade:
    break;
  }
  return Rect(b, Attr("fill", e.Color) + " fill-opacity=\"0.25\" stroke=\"none\"");
}

std::string Drawing(const TChartLayout &l) {
  std::string svg;
  for (const TChartShade &s : l.Shades)
    svg += Titled(s.Id, s.Title,
                  Rect(s.Box, Attr("fill", s.Color) + " fill-opacity=\"0.12\" stroke=\"none\""));
  svg += Grid(l);
  svg += Rect(l.Plot, " fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"");
  for (const TChartLine &line : l.Lines)
    svg += Titled(line.Id, line.Title,
                  Line(line.A, line.B,
                       Attr("stroke", line.Color) + Attr("stroke-width", line.Width) +
                           (line.Dashed ? " stroke-dasharray=\"8 5\"" : "")));
  svg += "<g id=\"curve\">\n";
  for (const auto &run : l.Curve)
    svg += Polyline(run, Attr("stroke", l.CurveColor) + " stroke-width=\"2\"");
  for (const auto &run : l.ExactCurve)
    svg += Polyline(run, Attr("stroke", l.ExactCurveColor) + " stroke-width=\"2\"");
  svg += "</g>\n";
  for (const TChartMark &m : l.Marks)
    svg += Titled(m.Id, m.Title, MarkShape(m));
  for (const TLegendEntry &e : l.Legend)
    svg += LegendSample(e);
  for (const TChartText &t : l.Texts)
    svg += Text(t);
  return svg;
}

} // namespace

std::string ChartSvg(const TChartLayout &layout) {
  const std::string title = "Maximum pressure against pump-zone channel depth";
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"" + Attr("width", layout.Width) +
         Attr("height", layout.Height) + " viewBox=\"0 0 " + C(layout.Width) + " " +
         C(layout.Height) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"13\">\n";
  svg += "<title>" + title + "</title>\n";
  svg += Rect({0, 0, layout.Width, layout.Height}, " fill=\"#ffffff\"");
  svg += Drawing(layout);
  return svg + "</svg>\n";
}

TChartSvgResult ChartSvgText(const TChart &chart, const TChartRequest &request) {
  const auto layout = LayoutChart(chart, request, DejaVuSansExtent);
  if (const auto *error = std::get_if<std::string>(&layout))
    return {"", *error};
  return {ChartSvg(std::get<TChartLayout>(layout)), ""};
}

/*
 * Turns a finished chart layout into SVG text by joining strings. ChartSvgText lays the chart out
 * and hands the result to ChartSvg, which writes the head, the title and the paper; Drawing then
 * walks the primitives in their order, which is also the painting order, so later ones cover
 * earlier ones. A group's stroke travels down to each of its elements, so that an element repeats
 * only what differs from it.
 */
#include "plot/ChartSvg.h"

#include "plot/ChartNumbers.h"
#include "plot/FontMetrics.h"

namespace {

// Two decimals are plenty for coordinates in a 800-pixel view box.
std::string C(double value) { return FixedText(value, 2); }
// Widths, radii, dashes and opacities as short as they read: "2", "1.5", "0.12".
std::string N(double value) { return ExactText(value); }

// Coordinates and sizes: 12.5 becomes "12.50".
std::string Attr(const char *name, double value) {
  return std::string(" ") + name + "=\"" + C(value) + "\"";
}

// Only the value is escaped, so `name` must be a plain attribute name.
std::string Attr(const char *name, const std::string &value) {
  return std::string(" ") + name + "=\"" + XmlEscaped(value) + "\"";
}

std::string Text(const TChartText &t) {
  // The enum's value is the index, so this order must follow that of TTextAnchor.
  static const char *const Anchors[] = {"start", "middle", "end"};
  std::string svg = "<text";
  // The origin moves to the text's point and the text turns about it to read upwards; x and y then
  // stay at their default of 0.
  if (t.Vertical)
    svg += " transform=\"translate(" + C(t.At.X) + " " + C(t.At.Y) + ") rotate(-90)\"";
  else
    svg += Attr("x", t.At.X) + Attr("y", t.At.Y);
  svg += std::string(" text-anchor=\"") + Anchors[static_cast<int>(t.Anchor)] + "\"";
  // The root element sets ChartTextSize, which texts inherit.
  if (t.Size != ChartTextSize)
    svg += Attr("font-size", t.Size);
  if (t.Bold)
    svg += " font-weight=\"bold\"";
  return svg + Attr("fill", t.Color) + ">" + XmlEscaped(t.Text) + "</text>\n";
}

// The stroke's attributes; none where the group it is in says them already. A chart line's
// width has two decimals, as the batch command has always written it.
std::string Stroke(const TChartPrimitive &p, const TChartStroke *shared) {
  const TChartStroke &s = p.Stroke;
  // A rectangle says "none" outright, which also overrides the stroke of a group around it.
  if (s.Color.empty())
    return p.Kind == TPrimitiveKind::pkRect ? " stroke=\"none\"" : "";
  if (shared && shared->Color == s.Color && shared->Width == s.Width && shared->Dash == s.Dash)
    return "";
  // A width of 1.5 reads "1.50" on a chart line and "1.5" elsewhere.
  std::string svg = Attr("stroke", s.Color) + " stroke-width=\"" +
                    (p.Role == TPrimitiveRole::prLine ? C(s.Width) : N(s.Width)) + "\"";
  if (!s.Dash.empty()) {
    svg += " stroke-dasharray=\"";
    for (std::size_t i = 0; i < s.Dash.size(); ++i)
      svg += (i > 0 ? " " : "") + N(s.Dash[i]);
    svg += "\"";
  }
  return svg;
}

std::string Fill(const TChartFill &f) {
  // SVG fills with black when nothing is said, so an empty colour has to be written as "none".
  if (f.Color.empty())
    return " fill=\"none\"";
  return Attr("fill", f.Color) + (f.Opacity != 1 ? " fill-opacity=\"" + N(f.Opacity) + "\"" : "");
}

std::string Points(const std::vector<TPointF> &points) {
  std::string svg = " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i)
    svg += (i > 0 ? " " : "") + C(points[i].X) + "," + C(points[i].Y);
  return svg + "\"";
}

// Reads `Points` by kind, so they must be there: two for a rectangle or a line, one for a circle.
std::string Element(const TChartPrimitive &p, const TChartStroke *shared) {
  const std::vector<TPointF> &at = p.Points;
  switch (p.Kind) {
  case TPrimitiveKind::pkRect:
    // The first point must be the top left corner, as SVG allows no negative size: (10, 20) and
    // (110, 50) give width 100.00 and height 30.00.
    return "<rect" + Attr("x", at[0].X) + Attr("y", at[0].Y) + Attr("width", at[1].X - at[0].X) +
           Attr("height", at[1].Y - at[0].Y) + Fill(p.Fill) + Stroke(p, shared) + "/>\n";
  case TPrimitiveKind::pkLine:
    return "<line" + Attr("x1", at[0].X) + Attr("y1", at[0].Y) + Attr("x2", at[1].X) +
           Attr("y2", at[1].Y) + Stroke(p, shared) + "/>\n";
  case TPrimitiveKind::pkPolyline:
  case TPrimitiveKind::pkPolygon:
    return std::string(p.Kind == TPrimitiveKind::pkPolyline ? "<polyline" : "<polygon") +
           Points(at) + Fill(p.Fill) + Stroke(p, shared) + "/>\n";
  case TPrimitiveKind::pkCircle:
    return "<circle" + Attr("cx", at[0].X) + Attr("cy", at[0].Y) + " r=\"" + N(p.Radius) + "\"" +
           Fill(p.Fill) + Stroke(p, shared) + "/>\n";
  case TPrimitiveKind::pkText:
    break;
  }
  return Text(p.Text);
}

std::string GroupStart(const TChartGroup &g) {
  std::string svg = "<g" + Attr("id", g.Id);
  // Without a colour here no element's stroke can match the group's, so each writes its own.
  if (!g.Stroke.Color.empty())
    svg += Attr("stroke", g.Stroke.Color) + " stroke-width=\"" + N(g.Stroke.Width) + "\"";
  svg += ">";
  if (g.Titled)
    svg += "<title>" + XmlEscaped(g.Title) + "</title>";
  return svg + "\n";
}

// Each primitive as an element; a run of primitives in one group inside its <g>.
std::string Drawing(const TChartDrawing &d) {
  std::string svg;
  int open = -1;
  for (const TChartPrimitive &p : d.Primitives) {
    // Only neighbours share a <g>: groups 0, 0, -1, 1 give one element of two, a bare primitive
    // and another element. A group that came back later would be opened again with the same id, so
    // its primitives must stay together.
    if (p.Group != open) {
      if (open >= 0)
        svg += "</g>\n";
      open = p.Group;
      if (open >= 0)
        svg += GroupStart(d.Groups[static_cast<std::size_t>(open)]);
    }
    const TChartStroke *shared =
        open >= 0 ? &d.Groups[static_cast<std::size_t>(open)].Stroke : nullptr;
    svg += Element(p, shared);
  }
  if (open >= 0)
    svg += "</g>\n";
  return svg;
}

} // namespace

// The view box has the size of the image, so one layout unit is one pixel. The paper comes before
// the drawing, or it would cover it.
std::string ChartSvg(const TChartLayout &layout) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"" + Attr("width", layout.Width) +
         Attr("height", layout.Height) + " viewBox=\"0 0 " + C(layout.Width) + " " +
         C(layout.Height) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"" +
         N(ChartTextSize) + "\">\n";
  svg += "<title>" + XmlEscaped(layout.Title) + "</title>\n";
  svg += "<rect x=\"0.00\" y=\"0.00\"" + Attr("width", layout.Width) +
         Attr("height", layout.Height) + Attr("fill", layout.Paper) + "/>\n";
  return svg + Drawing(layout.Drawing) + "</svg>\n";
}

TChartSvgResult ChartSvgText(const TChart &chart, const TChartRequest &request) {
  const auto layout = LayoutChart(chart, request, DejaVuSansExtent);
  if (const auto *error = std::get_if<std::string>(&layout))
    return {"", *error};
  return {ChartSvg(std::get<TChartLayout>(layout)), ""};
}

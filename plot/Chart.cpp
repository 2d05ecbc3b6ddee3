#include "plot/Chart.h"

#include "core/Model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The model up to the pump zone, or nothing where it faults.
std::optional<TCalcResults> PumpZone(const TInputData &in, bool optimum) {
  TCalcResults res;
  try {
    CalcGeometry(in, res);
    CalcDragFlow(in, res);
    CalcPumpZone(in, res);
    if (optimum)
      CalcOptimumPumpZone(in, res);
  } catch (const EArithmeticFault &) {
    return std::nullopt;
  }
  return res;
}

// Shortest round-trip text: what the marks' titles carry, so a reader gets the double.
std::string Exact(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// Six significant digits, for labels meant for the eye.
std::string Short(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// Two decimals are plenty for coordinates in a 800 x 500 view box.
std::string Coord(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// Tick spacing of 1, 2 or 5 times a power of ten, giving about five intervals.
double TickStep(double span) {
  const double raw = span / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / power;
  return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * power;
}

constexpr double Width = 800, Height = 500;
constexpr double Left = 90, Right = 770, Top = 70, Bottom = 430;

} // namespace

std::string XmlEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&apos;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

void DefaultChartRange(const TInputData &in, double &from, double &to) {
  const double hp = in.PumpDepth;
  const auto res = PumpZone(in, true);
  if (res && in.MeterDepth > 0 && res->OptimumPumpDepth > in.MeterDepth) {
    from = in.MeterDepth;
    to = 2 * res->OptimumPumpDepth;
    if (hp > 0) {
      from = std::min(from, hp);
      to = std::max(to, 1.1 * hp);
    }
  } else if (hp > 0) {
    from = 0.5 * hp;
    to = 2 * hp;
  } else {
    from = 0.1;
    to = 1;
  }
}

TChart ComputeChart(const TInputData &in, double from, double to) {
  TChart chart;
  if (to < from)
    std::swap(from, to);
  chart.From = from;
  chart.To = to;

  std::vector<TChartPoint> run;
  for (int i = 0; i < ChartSamples; ++i) {
    TInputData point = in;
    point.PumpDepth = i + 1 == ChartSamples
                          ? to
                          : std::lerp(from, to, static_cast<double>(i) / (ChartSamples - 1));
    const auto res = PumpZone(point, false);
    if (res) {
      run.push_back({point.PumpDepth, res->MaxPressure});
    } else if (!run.empty()) {
      chart.Runs.push_back(std::move(run));
      run.clear();
    }
  }
  if (!run.empty())
    chart.Runs.push_back(std::move(run));

  if (const auto res = PumpZone(in, false)) {
    chart.User = TChartPoint{in.PumpDepth, res->MaxPressure};
    chart.Newtonian = res->NewtonianPeakPressure;
  }
  if (const auto res = PumpZone(in, true))
    chart.Optimum = TChartPoint{res->OptimumPumpDepth, res->PeakMaxPressure};
  return chart;
}

std::string ChartSvg(const TChart &chart, const TInputData &in, double pressureFactor,
                     std::string_view pressureUnit) {
  const std::string unit = XmlEscaped(pressureUnit);
  auto inRange = [&](double depth) { return depth >= chart.From && depth <= chart.To; };

  // Pressure range: the curve, the marks inside the depth range and zero.
  double low = 0, high = 0;
  auto take = [&](double p) {
    p *= pressureFactor;
    if (std::isfinite(p)) {
      low = std::min(low, p);
      high = std::max(high, p);
    }
  };
  for (const auto &run : chart.Runs)
    for (const TChartPoint &point : run)
      take(point.Pressure);
  if (chart.Newtonian)
    take(*chart.Newtonian);
  if (high <= low)
    high = low + 1;
  const double yStep = TickStep(high - low);
  low = std::floor(low / yStep) * yStep;
  high = std::ceil(high / yStep) * yStep;
  double from = chart.From, to = chart.To;
  if (to <= from)
    to = from + 1;
  const double xStep = TickStep(to - from);

  auto x = [&](double depth) { return Left + (depth - from) / (to - from) * (Right - Left); };
  auto y = [&](double kgfCm2) {
    return Bottom - (kgfCm2 * pressureFactor - low) / (high - low) * (Bottom - Top);
  };

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"800\" "
         "height=\"500\" viewBox=\"0 0 800 500\" font-family=\"DejaVu Sans, Arial, sans-serif\" "
         "font-size=\"13\">\n";
  const std::string title = "Maximum pressure against pump-zone channel depth";
  svg += "<title>" + title + "</title>\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + Coord(Width) + "\" height=\"" + Coord(Height) +
         "\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"400\" y=\"26\" text-anchor=\"middle\" font-size=\"16\" "
         "font-weight=\"bold\">" +
         title + "</text>\n";
  const std::string inputs = "D " + Short(in.BarrelDiameter) + " cm, H " + Short(in.MeterDepth) +
                             " cm, pitch " + Short(in.ScrewPitch) + " cm, " + Short(in.Rpm) +
                             " rpm, \u03bc0 " + Short(in.Viscosity) + " gf\u00b7s/cm2, n " +
                             Short(in.PowerLawIndex) + ", " + Short(in.PumpLD) + " flights";
  svg += "<text x=\"400\" y=\"48\" text-anchor=\"middle\">" + XmlEscaped(inputs) + "</text>\n";

  // Grid, ticks and labels.
  svg += "<g id=\"axes\" stroke=\"#000000\" stroke-width=\"1\">\n";
  for (int i = 0;; ++i) {
    const double v = std::ceil(from / xStep) * xStep + i * xStep;
    if (v > to + xStep * 1e-9)
      break;
    const std::string px = Coord(x(v));
    svg += "<line x1=\"" + px + "\" y1=\"" + Coord(Top) + "\" x2=\"" + px + "\" y2=\"" +
           Coord(Bottom + 5) + "\" stroke=\"#dddddd\"/>\n";
    svg += "<text x=\"" + px + "\" y=\"" + Coord(Bottom + 20) +
           "\" text-anchor=\"middle\" stroke=\"none\">" +
           Short(std::abs(v) < xStep * 1e-9 ? 0 : v) + "</text>\n";
  }
  for (int i = 0;; ++i) {
    const double v = low + i * yStep;
    if (v > high + yStep * 1e-9)
      break;
    const std::string py = Coord(Bottom - (v - low) / (high - low) * (Bottom - Top));
    svg += "<line x1=\"" + Coord(Left - 5) + "\" y1=\"" + py + "\" x2=\"" + Coord(Right) +
           "\" y2=\"" + py + "\" stroke=\"#dddddd\"/>\n";
    svg += "<text x=\"" + Coord(Left - 8) + "\" y=\"" + py +
           "\" dy=\"4\" text-anchor=\"end\" stroke=\"none\">" +
           Short(std::abs(v) < yStep * 1e-9 ? 0 : v) + "</text>\n";
  }
  svg += "<rect x=\"" + Coord(Left) + "\" y=\"" + Coord(Top) + "\" width=\"" + Coord(Right - Left) +
         "\" height=\"" + Coord(Bottom - Top) + "\" fill=\"none\"/>\n";
  svg += "<text x=\"" + Coord((Left + Right) / 2) + "\" y=\"" + Coord(Bottom + 45) +
         "\" text-anchor=\"middle\" stroke=\"none\">Pump-zone channel depth (cm)</text>\n";
  svg += "<text transform=\"translate(24 " + Coord((Top + Bottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" stroke=\"none\">Maximum pressure (" + unit +
         ")</text>\n";
  svg += "</g>\n";

  if (chart.Newtonian) {
    const std::string py = Coord(y(*chart.Newtonian));
    const std::string value = Exact(*chart.Newtonian * pressureFactor);
    svg +=
        "<g id=\"newtonian\"><title>Newtonian peak pressure " + value + " " + unit + "</title>\n";
    svg += "<line x1=\"" + Coord(Left) + "\" y1=\"" + py + "\" x2=\"" + Coord(Right) + "\" y2=\"" +
           py +
           "\" stroke=\"#b03030\" stroke-width=\"1.5\" "
           "stroke-dasharray=\"8 5\"/>\n";
    svg += "<text x=\"" + Coord(Right - 6) + "\" y=\"" + py +
           "\" dy=\"16\" text-anchor=\"end\" fill=\"#b03030\">Newtonian peak " +
           Short(*chart.Newtonian * pressureFactor) + " " + unit + "</text></g>\n";
  }

  svg += "<g id=\"curve\" fill=\"none\" stroke=\"#1f5fa8\" stroke-width=\"2\">\n";
  for (const auto &run : chart.Runs) {
    svg += "<polyline points=\"";
    for (std::size_t i = 0; i < run.size(); ++i) {
      if (i > 0)
        svg += ' ';
      svg += Coord(x(run[i].Depth)) + "," + Coord(y(run[i].Pressure));
    }
    svg += "\"/>\n";
  }
  svg += "</g>\n";

  // labelDy: the given depth's label goes under the curve, the optimum's above it.
  auto mark = [&](const char *id, const char *what, const TChartPoint &point, const char *color,
                  const char *labelDy, const std::string &label) {
    if (!inRange(point.Depth) || !std::isfinite(point.Pressure * pressureFactor))
      return;
    const std::string px = Coord(x(point.Depth)), py = Coord(y(point.Pressure));
    svg += std::string("<g id=\"") + id + "\"><title>" + what + ": depth " + Exact(point.Depth) +
           " cm, pressure " + Exact(point.Pressure * pressureFactor) + " " + unit + "</title>\n";
    svg += "<circle cx=\"" + px + "\" cy=\"" + py + "\" r=\"5\" fill=\"" + color + "\"/>\n";
    svg += "<text x=\"" + px + "\" y=\"" + py + "\" dx=\"8\" dy=\"" + labelDy + "\" fill=\"" +
           color + "\">" + XmlEscaped(label) + "</text></g>\n";
  };
  if (chart.Optimum)
    mark("optimum", "optimum", *chart.Optimum, "#207020", "-10",
         "optimum " + Short(chart.Optimum->Depth) + " cm, " +
             Short(chart.Optimum->Pressure * pressureFactor) + " " + std::string(pressureUnit));
  if (chart.User)
    mark("given", "given depth", *chart.User, "#c06000", "20",
         "given " + Short(chart.User->Depth) + " cm, " +
             Short(chart.User->Pressure * pressureFactor) + " " + std::string(pressureUnit));
  svg += "</svg>\n";
  return svg;
}

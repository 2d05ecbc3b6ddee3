/*
 * Computes where everything on the chart goes, in pixels, from the model's curves and a request
 * that gives units, colours and inputs. LayoutChart first converts lengths when the unit is not
 * the centimetre, then a TLayoutBuilder does the work in a fixed order: scales, axes and titles,
 * then curves, shades, lines and marks, which tell the label placer what to keep clear of, then
 * the queued labels, the legend and the drawing. Pressures stay in kgf/cm2 until the builder
 * multiplies them by the unit's factor. A range that cannot be scaled ends the work early with a
 * text saying why.
 */
#include "plot/ChartLayout.h"

#include "plot/ChartDrawing.h"
#include "plot/ChartNumbers.h"
#include "plot/ChartScale.h"
#include "plot/LabelPlacer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Width = 800;
// The plot's height is fixed at 350 pixels; its left and right edges depend on the tick labels,
// and the chart's whole height on the rows of the legend.
constexpr double PlotTop = 70, PlotBottom = 420, RightMargin = 24;
constexpr double TextSize = ChartTextSize, LabelSize = 12;
// Where a pixel beyond the plot is cut before clipping: far enough not to bend what shows.
constexpr double FarOff = 1e6;

// The pressure axis: the curve, the marks shown on it, the die pressure if it is near,
// and zero. A curve plunging below zero towards hp = 0 is cut at four times its top, and
// the Newtonian peak never widens the range: it is marked off the scale instead.
std::pair<double, double> PressureSpan(const TChart &chart, const TChartRequest &request) {
  const double f = request.Unit.Factor;
  // Both ends start at zero, which keeps zero on the axis whatever the pressures are.
  double low = 0, high = 0;
  auto take = [&](double p) {
    // The test is on the converted pressure, since a finite value may overflow once multiplied by
    // the unit's factor.
    if (std::isfinite(p * f)) {
      low = std::min(low, p * f);
      high = std::max(high, p * f);
    }
  };
  for (const auto *runs : {&chart.Runs, &chart.ExactRuns, &chart.PinnedRuns})
    for (const auto &run : *runs)
      for (const TChartPoint &point : run)
        take(point.Pressure);
  for (const auto &mark : {chart.User, chart.Optimum, chart.ExactUser})
    if (mark && mark->Depth >= chart.From && mark->Depth <= chart.To)
      take(mark->Pressure);
  // With a top of 100 and a lowest point of -1000 the axis goes down to -400 only, and ClipRuns
  // cuts the rest of the curve.
  if (high > 0 && low < -4 * high)
    low = -4 * high;
  // With a top of 100 a die pressure of 140 widens the range, while one of 160 does not and would
  // squash the curve if it did.
  if (request.DiePressure && *request.DiePressure * f <= 1.5 * high)
    take(*request.DiePressure);
  // A range of no height cannot be divided into steps: when zero is the only pressure, the axis
  // runs from -1 to 1.
  if (!(high - low > 1e-9 * std::max(std::fabs(low), std::fabs(high)))) {
    const double pad = high != 0 ? std::fabs(high) / 10 : 1;
    low -= pad;
    high += pad;
  }
  return {low, high};
}

// Ticks whose labels fit between their neighbours: fewer steps until they do.
std::optional<TNiceScale> FittingScale(double low, double high, double pixels, bool across,
                                       const TMeasureText &measure) {
  // Starts with the finest division and returns the first whose labels fit, so the axis gets as
  // many ticks as there is room for. A division that NiceScale refuses is skipped.
  for (int intervals = 6; intervals >= 1; --intervals) {
    const auto scale = NiceScale(low, high, intervals);
    if (!scale)
      continue;
    double widest = 0;
    for (int i = 0; i < scale->Count; ++i) {
      const TTextExtent e = measure(scale->Label(i), TextSize, false);
      // Labels on the depth axis stand side by side and compete by width; those on the pressure
      // axis are stacked and compete by height.
      widest = std::max(widest, across ? e.Width : e.Ascent + e.Descent);
    }
    // The right side is the distance between two ticks in pixels, and 12 is the least gap between
    // labels. For a range of 300 over 350 pixels a step of 50 gives about 58 pixels, enough for a
    // label up to 46. A single label has no neighbour to collide with.
    if (scale->Count == 1 || widest + 12 <= scale->Step / (high - low) * pixels)
      return scale;
  }
  return std::nullopt;
}

// Builds one layout and is then spent: L grows with every step and Build moves it out at the end.
// It keeps references to the chart, the request and the measuring function, which must outlive it.
class TLayoutBuilder {
public:
  TLayoutBuilder(const TChart &chart, const TChartRequest &request, const TMeasureText &measure)
      : Chart(chart), Request(request), Measure(measure) {}
  std::variant<TChartLayout, std::string> Build();

private:
  std::string Scales();
  void Axes();
  void Curve();
  void ClipRuns(const std::vector<std::vector<TChartPoint>> &runs,
                std::vector<std::vector<TPointF>> &out);
  void Titles();
  void MeteringDepth();
  void DieWindow();
  void Newtonian();
  void DiePressure();
  void Mark(const char *id, const char *what, double depth, std::optional<double> pressure,
            const char *color);
  void Legend();
  std::string ExactLegend() const;
  // Every line is reported to the placer along with being stored, so that labels keep off it.
  // Placer must already be set.
  void AddLine(TChartLine line) {
    Placer->Avoid(line.A, line.B);
    L.Lines.push_back(std::move(line));
  }
  // Labels are placed after every mark and line is known, the marks' labels first.
  void AddLabel(int priority, std::string text, const char *color, TPointF near,
                std::string id = "", std::string title = "");
  void PlaceLabels();
  TChartText &AddText(std::string text, TPointF at, TTextAnchor anchor, TTextRole role,
                      double size = TextSize);

  double X(double depth) const { return L.XOf(depth); }
  // A pressure in the chart's unit to pixels, cut far beyond the plot so that every
  // coordinate stays finite.
  double YPix(double pressure) const {
    const TRectF &p = L.Plot;
    const double y = L.YOf(pressure);
    // A clamp lets NaN through, so that case is sent to the bottom of the plot first; infinities
    // are cut by the clamp.
    return std::isnan(y) ? p.Bottom : std::clamp(y, p.Top - FarOff, p.Bottom + FarOff);
  }
  double Y(double kgfCm2) const { return YPix(kgfCm2 * Request.Unit.Factor); }
  // Both ends of the axis count as on the scale, and NaN does not.
  bool OnScale(double kgfCm2) const {
    const double p = kgfCm2 * Request.Unit.Factor;
    return p >= L.Y.From && p <= L.Y.To;
  }
  // The readable form for labels; the titles of the items use ExactText for the same values.
  std::string Pressure(double kgfCm2) const {
    return ReadableText(kgfCm2 * Request.Unit.Factor) + " " + Request.Unit.Name;
  }

  const TChart &Chart;
  const TChartRequest &Request;
  const TMeasureText &Measure;
  TChartLayout L;
  TNiceScale XScale, YScale;
  // Empty until Build has the plot's rectangle from Scales, since that is the area labels may
  // take.
  std::optional<TLabelPlacer> Placer;
  // Sample, then text and colour. The steps that draw shades and levels add their entries here,
  // and Legend appends them after those of the curves and marks.
  std::vector<std::pair<TLegendSample, std::pair<std::string, std::string>>> LegendItems;
  // A label waiting for PlaceLabels: a lower Priority is placed earlier, and Near is the point it
  // should stand by.
  struct TPending {
    int Priority;
    TChartText Text;
    TPointF Near;
  };
  std::vector<TPending> Pending;
};

// Fixes both axes and the plot's rectangle, and returns an empty text on success or else the
// reason. The pressure axis comes first, because the width of its labels sets the left edge and so
// the room for the depth axis. X, Y and OnScale mean nothing before this has run.
std::string TLayoutBuilder::Scales() {
  // The difference is tested as well because two finite ends can still be infinitely far apart:
  // -1e308 and 1e308 differ by more than a double holds.
  if (!std::isfinite(Chart.From) || !std::isfinite(Chart.To) || !(Chart.To > Chart.From) ||
      !std::isfinite(Chart.To - Chart.From))
    return "the depth range is not a finite, non-empty range";
  const auto [low, high] = PressureSpan(Chart, Request);
  const auto y = FittingScale(low, high, PlotBottom - PlotTop, false, Measure);
  if (!y)
    return "the pressures cannot be scaled (from " + ExactText(low) + " to " + ExactText(high) +
           ")";
  YScale = *y;
  // The range to fall back on when rounding out overflows; it still takes in the first and last
  // tick.
  L.Y.From = std::min(low, YScale.Value(0));
  L.Y.To = std::max(high, YScale.Value(YScale.Count - 1));
  // Round the pressure range out to whole steps where that stays finite.
  const double floorLow = std::floor(low / YScale.Step) * YScale.Step;
  const double ceilHigh = std::ceil(high / YScale.Step) * YScale.Step;
  // For pressures from -30 to 230 and a step of 50 the axis becomes -50 to 250.
  if (std::isfinite(ceilHigh - floorLow)) {
    L.Y.From = floorLow;
    L.Y.To = ceilHigh;
    // The number of whole steps, 6 in that case, is asked for again so that the ticks suit the
    // widened range. If no such scale exists the earlier ticks stay.
    const double steps = std::round((ceilHigh - floorLow) / YScale.Step);
    if (const auto whole = NiceScale(floorLow, ceilHigh, static_cast<int>(steps)))
      YScale = *whole;
  }
  double widest = 0;
  for (int i = 0; i < YScale.Count; ++i)
    widest = std::max(widest, Measure(YScale.Label(i), TextSize, false).Width);
  // The labels end 8 pixels left of the plot, so 48 plus the widest label leaves 40 pixels for the
  // upright axis title. Labels 30 wide put the edge at 78, and labels of 22 or less at 70.
  L.Plot = {std::max(70.0, 48 + widest), PlotTop, Width - RightMargin, PlotBottom};
  const auto x = FittingScale(Chart.From, Chart.To, L.Plot.Right - L.Plot.Left, true, Measure);
  if (!x)
    return "the depth range " + ExactText(Chart.From) + " to " + ExactText(Chart.To) + " " +
           Request.Length.Name + " is too narrow to label";
  XScale = *x;
  L.X.From = Chart.From;
  L.X.To = Chart.To;
  const double lastHalf = Measure(XScale.Label(XScale.Count - 1), TextSize, false).Width / 2;
  // A label is centred on its tick, so half of the last one may reach past the plot. Pulling the
  // right edge in keeps 4 pixels free: a half width of 30 moves it from 776 to 766.
  L.Plot.Right = std::min(L.Plot.Right, Width - 4 - lastHalf);
  return "";
}

// Adds a text and works out its box: at.Y is the baseline, and the anchor says which part of the
// text at.X refers to. The width is that of regular, horizontal type, so a caller who makes the
// text bold or vertical must set the box again. The returned reference holds only until the next
// text is added.
TChartText &TLayoutBuilder::AddText(std::string text, TPointF at, TTextAnchor anchor,
                                    TTextRole role, double size) {
  TChartText t;
  t.Text = std::move(text);
  t.At = at;
  t.Anchor = anchor;
  t.Role = role;
  t.Size = size;
  const TTextExtent e = Measure(t.Text, size, false);
  const double left = anchor == TTextAnchor::taStart    ? at.X
                      : anchor == TTextAnchor::taMiddle ? at.X - e.Width / 2
                                                        : at.X - e.Width;
  t.Box = {left, at.Y - e.Ascent, left + e.Width, at.Y + e.Descent};
  L.Texts.push_back(std::move(t));
  return L.Texts.back();
}

void TLayoutBuilder::Axes() {
  auto fill = [](TChartAxis &axis, const TNiceScale &scale, auto pos) {
    axis.Step = scale.Step;
    axis.Exponent = scale.Exponent;
    for (int i = 0; i < scale.Count; ++i)
      axis.Ticks.push_back({scale.Value(i), pos(scale.Value(i))});
  };
  fill(L.X, XScale, [&](double v) { return X(v); });
  fill(L.Y, YScale, [&](double v) { return YPix(v); });
  // The height of a digit centres the labels on their ticks: with an ascent of 10 and a descent of
  // 2 the baseline goes 4 pixels below the tick.
  const TTextExtent digit = Measure("0", TextSize, false);
  for (int i = 0; i < XScale.Count; ++i)
    AddText(XScale.Label(i), {L.X.Ticks[static_cast<std::size_t>(i)].Pos, L.Plot.Bottom + 20},
            TTextAnchor::taMiddle, TTextRole::trTick);
  for (int i = 0; i < YScale.Count; ++i)
    AddText(YScale.Label(i),
            {L.Plot.Left - 8,
             L.Y.Ticks[static_cast<std::size_t>(i)].Pos + (digit.Ascent - digit.Descent) / 2},
            TTextAnchor::taEnd, TTextRole::trTick);
  // A power of ten taken out of the tick labels is named in the axis title; an exponent of 0 adds
  // nothing.
  const std::string xPower = L.X.Exponent ? PowerOfTenText(L.X.Exponent) + " " : "";
  const std::string yPower = L.Y.Exponent ? PowerOfTenText(L.Y.Exponent) + " " : "";
  AddText("Pump-zone channel depth hp (" + xPower + Request.Length.Name + ")",
          {(L.Plot.Left + L.Plot.Right) / 2, L.Plot.Bottom + 42}, TTextAnchor::taMiddle,
          TTextRole::trAxisTitle);
  TChartText &y = AddText("Maximum pressure Pmax (" + yPower + Request.Unit.Name + ")",
                          {22, (L.Plot.Top + L.Plot.Bottom) / 2}, TTextAnchor::taMiddle,
                          TTextRole::trAxisTitle);
  const TTextExtent e = Measure(y.Text, TextSize, false);
  y.Vertical = true;
  // The text is turned to read upwards, so its ascent extends to the left, its descent to the
  // right and its width along y.
  y.Box = {y.At.X - e.Ascent, y.At.Y - e.Width / 2, y.At.X + e.Descent, y.At.Y + e.Width / 2};
}

// Turns runs of samples into pixel polylines inside the plot and has labels avoid them. Only the
// height is cut, as the samples' depths already lie in the chart's range. A run of fewer than two
// samples gives nothing.
void TLayoutBuilder::ClipRuns(const std::vector<std::vector<TChartPoint>> &runs,
                              std::vector<std::vector<TPointF>> &out) {
  const double top = L.Plot.Top, bottom = L.Plot.Bottom;
  auto flush = [&](std::vector<TPointF> &run) {
    // A single point makes no line and is dropped.
    if (run.size() >= 2)
      out.push_back(run);
    run.clear();
  };
  // Each segment cut to the plot's height; a run breaks where the curve leaves the plot.
  for (const auto &samples : runs) {
    std::vector<TPointF> run;
    for (std::size_t i = 1; i < samples.size(); ++i) {
      const TPointF a{X(samples[i - 1].Depth), Y(samples[i - 1].Pressure)};
      const TPointF b{X(samples[i].Depth), Y(samples[i].Pressure)};
      double t0 = 0, t1 = 1;
      if (a.Y != b.Y) {
        // t runs from 0 at a to 1 at b, and ta and tb are where the segment's line crosses the top
        // and bottom edges. With edges 70 and 420, a segment from y 520 to 320 has ta 2.25 and tb
        // 0.5, so its second half is kept.
        const double ta = (top - a.Y) / (b.Y - a.Y), tb = (bottom - a.Y) / (b.Y - a.Y);
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
      } else if (a.Y < top || a.Y > bottom) {
        // A level segment outside the plot never crosses an edge; a start beyond t1 makes the test
        // below reject it.
        t0 = 2;
      }
      if (t0 > t1) {
        flush(run);
        continue;
      }
      auto at = [&](double t) {
        // The clamp takes off rounding errors that would put a cut point just outside the plot.
        return TPointF{a.X + (b.X - a.X) * t, std::clamp(a.Y + (b.Y - a.Y) * t, top, bottom)};
      };
      // When the segment begins inside the plot and a run is open, its start is already there as
      // the end of the previous segment. Otherwise the curve is entering the plot and a new run
      // starts at the cut.
      if (run.empty() || t0 > 0) {
        flush(run);
        run.push_back(at(t0));
      }
      run.push_back(at(t1));
      // The segment leaves the plot before its end, so the next one must not be joined to it.
      if (t1 < 1)
        flush(run);
    }
    flush(run);
  }
  for (const auto &run : out)
    for (std::size_t i = 1; i < run.size(); ++i)
      Placer->Avoid(run[i - 1], run[i]);
}

void TLayoutBuilder::Curve() {
  ClipRuns(Chart.Runs, L.Curve);
  ClipRuns(Chart.ExactRuns, L.ExactCurve);
  ClipRuns(Chart.PinnedRuns, L.PinnedCurve);
}

// The second argument is the name of the chart's length unit, whatever that is. The lengths must
// already be in that unit; the viscosity stays per cm2.
std::string InputsLine(const TInputData &in, const std::string &cm) {
  auto r = [](double v) { return ReadableText(v); };
  return "D " + r(in.BarrelDiameter) + " " + cm + ", H " + r(in.MeterDepth) + " " + cm +
         ", pitch " + r(in.ScrewPitch) + " " + cm + ", " + r(in.Rpm) + " rpm, μ0 " +
         r(in.Viscosity) + " gf·s/cm2, n " + r(in.PowerLawIndex) + ", " + r(in.PumpLD) + " flights";
}

void TLayoutBuilder::Titles() {
  TChartText &title =
      AddText(L.Title, {Width / 2, 26}, TTextAnchor::taMiddle, TTextRole::trTitle, 16);
  title.Bold = true;
  // AddText measured the title in regular type, so its box is taken again in bold.
  const TTextExtent e = Measure(title.Text, 16, true);
  title.Box = {Width / 2 - e.Width / 2, 26 - e.Ascent, Width / 2 + e.Width / 2, 26 + e.Descent};
  // Long numbers make the inputs line smaller rather than cut at the edges.
  const std::string inputs = InputsLine(Request.In, Request.Length.Name);
  const double width = Measure(inputs, TextSize, false).Width;
  // The width grows with the size: a line of 975 pixels is set at 780/975, that is 0.8 of the
  // usual size.
  const double size = width > Width - 20 ? TextSize * (Width - 20) / width : TextSize;
  AddText(inputs, {Width / 2, 48}, TTextAnchor::taMiddle, TTextRole::trTitle, size);
}

// Only queues the label; PlaceLabels positions it once all obstacles are known. The priorities in
// use run from 0 for the given depth, through 1 for the optima, 2 for the Newtonian peak and 3 for
// the die pressure, to 4 and 5 for the two shades.
void TLayoutBuilder::AddLabel(int priority, std::string text, const char *color, TPointF near,
                              std::string id, std::string title) {
  TChartText t;
  t.Text = std::move(text);
  t.Color = color;
  t.Size = LabelSize;
  t.Role = TTextRole::trLabel;
  t.Id = std::move(id);
  t.Title = std::move(title);
  Pending.push_back({priority, std::move(t), near});
}

void TLayoutBuilder::PlaceLabels() {
  // The sort is stable so that labels of equal priority keep the order they were queued in: the
  // optimum gets its place before the exact optimum.
  std::stable_sort(Pending.begin(), Pending.end(),
                   [](const TPending &a, const TPending &b) { return a.Priority < b.Priority; });
  for (TPending &label : Pending)
    if (Placer->Place(label.Text, label.Near, Measure))
      L.Texts.push_back(std::move(label.Text));
}

// The depths up to H: there the pump zone builds no pressure and the vent floods.
void TLayoutBuilder::MeteringDepth() {
  const double h = Request.In.MeterDepth;
  // With H at or left of the axis's start no flooding depth is on the chart, and the legend gets
  // no entry either.
  if (!std::isfinite(h) || h <= L.X.From)
    return;
  // An H beyond the range shades the whole plot, and then no line is drawn for it.
  const double x = std::min(X(std::min(h, L.X.To)), L.Plot.Right);
  const TChartColours &c = Request.Colours;
  L.Shades.push_back(
      {"floods",
       "hp ≤ H = " + ExactText(h) + " " + Request.Length.Name + ": floods at any die pressure",
       c.FloodShade, TRectF{L.Plot.Left, L.Plot.Top, x, L.Plot.Bottom}});
  if (h <= L.X.To)
    AddLine({"metering-depth",
             "metering depth H " + ExactText(h) + " " + Request.Length.Name,
             c.Flood,
             {x, L.Plot.Top},
             {x, L.Plot.Bottom},
             true,
             1});
  LegendItems.push_back({TLegendSample::lsShade, {"hp ≤ H: floods", c.FloodShade}});
  AddLabel(4, "floods at any die pressure", c.Flood, {(L.Plot.Left + x) / 2, L.Plot.Top + 20});
}

void TLayoutBuilder::DieWindow() {
  if (!Request.DieWindow)
    return;
  auto [h1, h2] = *Request.DieWindow;
  if (h2 < h1)
    std::swap(h1, h2);
  if (!std::isfinite(h1) || !std::isfinite(h2) || h2 < L.X.From || h1 > L.X.To)
    return;
  // Only the shade is cut to the axis: on a chart from 0.2 to 1 a window from 0.5 to 1.4 is shaded
  // from 0.5 to 1, while its title still names 1.4.
  const double x1 = X(std::max(h1, L.X.From)), x2 = X(std::min(h2, L.X.To));
  L.Shades.push_back(
      {"holds",
       "holds at Pd: hp from " + ExactText(h1) + " to " + ExactText(h2) + " " + Request.Length.Name,
       Request.Colours.HoldShade, TRectF{x1, L.Plot.Top, x2, L.Plot.Bottom}});
  LegendItems.push_back({TLegendSample::lsShade, {"holds at Pd", Request.Colours.HoldShade}});
  AddLabel(5, "holds at Pd", Request.Colours.Hold, {(x1 + x2) / 2, L.Plot.Bottom - 20});
}

// A level across the plot, or a label at its top or bottom edge when off the scale.
void TLayoutBuilder::Newtonian() {
  if (!Chart.Newtonian || !std::isfinite(*Chart.Newtonian * Request.Unit.Factor))
    return;
  const double pn = *Chart.Newtonian;
  const std::string text = "Newtonian peak PN " + Pressure(pn);
  const std::string title =
      "Newtonian peak pressure " + ExactText(pn * Request.Unit.Factor) + " " + Request.Unit.Name;
  LegendItems.push_back(
      {TLegendSample::lsDashedLine, {"Newtonian peak PN", Request.Colours.Newtonian}});
  if (OnScale(pn)) {
    const double y = Y(pn);
    AddLine({"newtonian",
             title,
             Request.Colours.Newtonian,
             {L.Plot.Left, y},
             {L.Plot.Right, y},
             true,
             1.5});
    AddLabel(2, text, Request.Colours.Newtonian, {L.Plot.Right - 120, y - 12});
    return;
  }
  // Reached only off the scale, so what is not above is below. No line is drawn in this case, so
  // the label itself carries the id and title.
  const bool above = pn * Request.Unit.Factor > L.Y.To;
  AddLabel(2, text + (above ? ", above the scale ↑" : ", below the scale ↓"),
           Request.Colours.Newtonian, {L.Plot.Right - 150, above ? L.Plot.Top : L.Plot.Bottom},
           "newtonian", title);
}

void TLayoutBuilder::DiePressure() {
  if (!Request.DiePressure || !std::isfinite(*Request.DiePressure * Request.Unit.Factor))
    return;
  const double pd = *Request.DiePressure;
  LegendItems.push_back({TLegendSample::lsLine, {"die pressure Pd", Request.Colours.Die}});
  const std::string text = "die pressure Pd " + Pressure(pd);
  // The axis decides here, not the 1.5 limit of PressureSpan: with a top of 110 and a step of 100
  // the axis ends at 200, and a die pressure of 170, which did not widen it, still gets its line.
  if (OnScale(pd)) {
    const double y = Y(pd);
    AddLine({"die-pressure",
             "die pressure " + ExactText(pd * Request.Unit.Factor) + " " + Request.Unit.Name,
             Request.Colours.Die,
             {L.Plot.Left, y},
             {L.Plot.Right, y},
             false,
             1.5});
    AddLabel(3, text, Request.Colours.Die, {L.Plot.Right - 110, y + 12});
    return;
  }
  const bool above = pd * Request.Unit.Factor > L.Y.To;
  AddLabel(3, text + (above ? ", above the scale ↑" : ", below the scale ↓"), Request.Colours.Die,
           {L.Plot.Right - 150, above ? L.Plot.Top : L.Plot.Bottom});
}

// A mark on the curve, or at the plot's edge pointing the way to a point off the chart,
// or a cross on the depth axis where the model gives no pressure.
void TLayoutBuilder::Mark(const char *id, const char *what, double depth,
                          std::optional<double> pressure, const char *color) {
  const TRectF &p = L.Plot;
  const bool hasPressure = pressure && std::isfinite(*pressure * Request.Unit.Factor);
  TChartMark m;
  m.Id = id;
  m.Color = color;
  m.Title = std::string(what) + ": depth " + ExactText(depth) + " " + Request.Length.Name + ", " +
            (hasPressure ? "pressure " + ExactText(*pressure * Request.Unit.Factor) + " " +
                               Request.Unit.Name
                         : std::string("no pressure: the model faults"));
  // Written as a negation so that a NaN depth counts as left of the plot and never reaches X.
  const bool left = !(depth >= L.X.From), right = depth > L.X.To;
  m.At.X = left ? p.Left : right ? p.Right : X(depth);
  m.At.Y = hasPressure ? std::clamp(Y(*pressure), p.Top, p.Bottom) : p.Bottom;
  // The order of the tests matters: a depth off the chart points sideways even when there is no
  // pressure, and OnScale reads the pressure only after hasPressure has been checked.
  m.Shape = left                 ? TMarkShape::msLeft
            : right              ? TMarkShape::msRight
            : !hasPressure       ? TMarkShape::msCross
            : OnScale(*pressure) ? TMarkShape::msDot
                                 : (*pressure * Request.Unit.Factor > L.Y.To ? TMarkShape::msUp
                                                                             : TMarkShape::msDown);
  std::string text = std::string(what) + " " + ReadableText(depth) + " " + Request.Length.Name +
                     ", " + (hasPressure ? Pressure(*pressure) : std::string("the model faults"));
  if (m.Shape != TMarkShape::msDot && hasPressure)
    text += " (off the chart)";
  // Keeps labels off a square around the mark that reaches as far as a triangle's tip.
  Placer->Block({m.At.X - MarkReach, m.At.Y - MarkReach, m.At.X + MarkReach, m.At.Y + MarkReach});
  // The id and position are read here, before m is moved into the list.
  AddLabel(m.Id == "given" ? 0 : 1, text, color, m.At);
  L.Marks.push_back(std::move(m));
}

// The exact curve's entry, which says at which throughput it is when not the drag flow.
std::string TLayoutBuilder::ExactLegend() const {
  if (!(Chart.MeasuredOutput > 0))
    return "Pmax, exact power-law";
  return "Pmax, exact, at the measured output " +
         (Request.MeasuredOutputText.empty() ? ReadableText(Chart.MeasuredOutput) + " cm3/s"
                                             : Request.MeasuredOutputText);
}

void TLayoutBuilder::Legend() {
  std::vector<std::pair<TLegendSample, std::pair<std::string, std::string>>> items = {
      {TLegendSample::lsLine,
       {Chart.ClosedFormAtOutput ? "Pmax, closed form, at the measured output " +
                                       (Request.MeasuredOutputText.empty()
                                            ? ReadableText(Chart.MeasuredOutput) + " cm3/s"
                                            : Request.MeasuredOutputText)
                                 : std::string("Pmax, closed form (report)"),
        L.CurveColor}},
      {TLegendSample::lsDot, {"given depth", Request.Colours.Given}},
      {TLegendSample::lsDot, {"optimum", Request.Colours.Optimum}}};
  // The test is on the clipped curve, so one that lies wholly outside the plot gets no entry.
  if (!L.ExactCurve.empty())
    items.insert(items.begin() + 1, {TLegendSample::lsLine, {ExactLegend(), L.ExactCurveColor}});
  if (!L.PinnedCurve.empty())
    items.insert(items.begin() + (L.ExactCurve.empty() ? 1 : 2),
                 {TLegendSample::lsLine, {"Pmax, pinned case (exact)", L.PinnedCurveColor}});
  items.insert(items.end(), LegendItems.begin(), LegendItems.end());
  double x = L.Plot.Left, baseline = L.Plot.Bottom + 72;
  const TTextExtent digit = Measure("0", TextSize, false);
  for (const auto &[sample, text] : items) {
    const double width = 28 + Measure(text.first, TextSize, false).Width;
    // Starts a new row when the entry would pass the right margin. The second condition keeps an
    // entry wider than a whole row from leaving an empty row before it.
    if (x + width > Width - 8 && x > L.Plot.Left) {
      x = L.Plot.Left;
      baseline += 22;
    }
    const double middle = baseline - (digit.Ascent - digit.Descent) / 2;
    // The sample is 22 pixels wide and 10 high, centred on the digits' height, and the text starts
    // 6 pixels after it.
    L.Legend.push_back({sample, text.second, TRectF{x, middle - 5, x + 22, middle + 5}});
    AddText(text.first, {x + 28, baseline}, TTextAnchor::taStart, TTextRole::trLegend);
    x += width + 20;
  }
  // One row ends the chart at 420 + 72 + 18 = 510 pixels, and each further row adds 22.
  L.Height = baseline + 18;
}

// The order is binding: Scales gives the rectangle and axes all else reads, Placer must exist
// before Curve reports the first obstacle, and PlaceLabels must come after the last mark. Legend
// needs the entries the earlier steps collected, and DrawingOf needs the complete layout.
std::variant<TChartLayout, std::string> TLayoutBuilder::Build() {
  L.Width = Width;
  L.CurveColor = Request.Colours.Curve;
  if (std::string error = Scales(); !error.empty())
    return error;
  Axes();
  Titles();
  // One pixel inside the frame, so that no label touches it.
  Placer.emplace(TRectF{L.Plot.Left + 1, L.Plot.Top + 1, L.Plot.Right - 1, L.Plot.Bottom - 1});
  Curve();
  MeteringDepth();
  DieWindow();
  Newtonian();
  DiePressure();
  // At a measured output the given depth is marked on the exact curve, at the verdict's Pmax.
  const std::optional<TChartPoint> &given = Chart.ExactUser ? Chart.ExactUser : Chart.User;
  // The depth comes from the inputs and not from the mark, so that a faulting model still gets a
  // cross at the given depth.
  Mark("given", "given depth", Request.In.PumpDepth,
       given ? std::optional(given->Pressure) : std::nullopt, Request.Colours.Given);
  if (Chart.Optimum)
    Mark("optimum", "optimum", Chart.Optimum->Depth, Chart.Optimum->Pressure,
         Request.Colours.Optimum);
  else
    AddLabel(1, "no optimum: the model faults", Request.Colours.Optimum,
             {(L.Plot.Left + L.Plot.Right) / 2, L.Plot.Top});
  if (Chart.ExactOptimum)
    Mark("exact-optimum", "exact optimum", Chart.ExactOptimum->Depth, Chart.ExactOptimum->Pressure,
         Request.Colours.Optimum);
  PlaceLabels();
  Legend();
  L.Drawing = DrawingOf(L);
  return std::move(L);
}

} // namespace

namespace {

// The chart and its request with every depth and length in the request's length unit, for a
// layout that then knows only the unit's name.
void ScaleLengths(TChart &chart, TChartRequest &request) {
  TUnits units;
  units.Length = request.Length.Unit;
  const auto f = [&units](double &cm) { cm = units.ToLength(cm); };
  const auto scale = [&f](std::vector<std::vector<TChartPoint>> &runs) {
    for (auto &run : runs)
      for (TChartPoint &p : run)
        f(p.Depth);
  };
  f(chart.From);
  f(chart.To);
  scale(chart.Runs);
  scale(chart.ExactRuns);
  scale(chart.PinnedRuns);
  for (std::optional<TChartPoint> *mark : {&chart.Optimum, &chart.ExactOptimum})
    if (*mark)
      f((*mark)->Depth);
  // The inputs, and the given depth's marks, as typed: the shortest text in the unit that
  // gives the model the same double.
  const auto typed = [&units](double &cm) { cm = units.ShownLength(cm); };
  for (std::optional<TChartPoint> *mark : {&chart.User, &chart.ExactUser})
    if (*mark)
      typed((*mark)->Depth);
  // A length the layout prints or compares must be listed here, or it would appear in centimetres
  // under another unit's name.
  for (double TInputData::*length :
       {&TInputData::BarrelDiameter, &TInputData::MeterDepth, &TInputData::ScrewPitch,
        &TInputData::FlightWidth, &TInputData::PumpDepth})
    typed(request.In.*length);
  if (request.DieWindow) {
    f(request.DieWindow->first);
    f(request.DieWindow->second);
  }
}

} // namespace

std::variant<TChartLayout, std::string>
LayoutChart(const TChart &chart, const TChartRequest &request, const TMeasureText &measure) {
  // Centimetres are the model's own unit, so the caller's chart and request are used without
  // copying.
  if (request.Length.Unit == TLengthUnit::luCm)
    return TLayoutBuilder(chart, request, measure).Build();
  TChart scaled = chart;
  TChartRequest inUnit = request;
  ScaleLengths(scaled, inUnit);
  // The builder refers to the two local copies, which live until the finished layout has been
  // returned.
  return TLayoutBuilder(scaled, inUnit, measure).Build();
}

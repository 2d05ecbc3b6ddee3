// The chart's layout read as geometry: where the marks, lines and curve land against the
// model's values read back through the axes' own tick labels, which way the axes run, the
// tick steps, and every label inside the plot apart from the others and from the axes.
#include "plot/ChartLayout.h"
#include "plot/ChartRequest.h"
#include "plot/ChartScale.h"
#include "plot/FontMetrics.h"

#include "core/Model.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>

namespace {

struct TLayoutCase {
  const char *name;
  std::function<void(TInputData &)> change;
  std::optional<std::pair<double, double>> range; // else the default range
  TChartPressureUnit unit{1, "kgf/cm2"};
};

const TLayoutCase LayoutCases[] = {
    {"Defaults", [](TInputData &) {}, {}},
    {"DeepPumpZone", [](TInputData &in) { in.PumpDepth = 3; }, {}},
    {"RangeGivenBackwards", [](TInputData &) {}, std::pair{0.5, 0.3}},
    {"RangeThroughZero", [](TInputData &) {}, std::pair{-1.0, 1.0}},
    {"ThinMelt", [](TInputData &in) { in.PowerLawIndex = 0.2; }, {}},
    {"NegativeIndex", [](TInputData &in) { in.PowerLawIndex = -0.5; }, {}},
    {"MillionRpm", [](TInputData &in) { in.Rpm = 1e6; }, {}},
    {"SlowScrew", [](TInputData &in) { in.Rpm = 0.001; }, {}},
    {"Newtonian", [](TInputData &in) { in.PowerLawIndex = 1; }, {}},
    {"HairlineRange", [](TInputData &) {}, std::pair{0.5, 0.500001}},
    {"ZeroPumpDepth", [](TInputData &in) { in.PumpDepth = 0; }, {}},
    {"SubnormalPumpDepth", [](TInputData &in) { in.PumpDepth = 5e-324; }, {}},
    {"WidestRange", [](TInputData &) {}, std::pair{0.0, 1.797e308}},
    {"ShallowPumpZone", [](TInputData &in) { in.PumpDepth = 0.25; }, {}},
    {"Megapascals", [](TInputData &) {}, {}, {0.0980665, "MPa"}},
    {"Psi", [](TInputData &in) { in.Rpm = 1e6; }, {}, {14.2233433, "psi"}},
};

void PrintTo(const TLayoutCase &c, std::ostream *os) { *os << c.name; }

TInputData InputsOf(const TLayoutCase &c) {
  TInputData in = DefaultInputData();
  c.change(in);
  return in;
}

TChartLayout LayoutOf(const TInputData &in, std::optional<std::pair<double, double>> range,
                      const TChartPressureUnit &unit, std::optional<double> pd = {},
                      std::optional<std::pair<double, double>> window = {}) {
  double from = 0, to = 0;
  if (range)
    std::tie(from, to) = *range;
  else
    DefaultChartRange(in, from, to);
  TChartRequest request;
  request.In = in;
  request.Unit = unit;
  request.DiePressure = pd;
  request.DieWindow = window;
  auto layout = LayoutChart(ComputeChart(in, from, to), request, DejaVuSansExtent);
  if (const auto *error = std::get_if<std::string>(&layout))
    ADD_FAILURE() << *error;
  return std::get<TChartLayout>(layout);
}

const TChartText *TextWith(const TChartLayout &l, TTextRole role, const std::string &part) {
  for (const TChartText &t : l.Texts)
    if (t.Role == role && t.Text.find(part) != std::string::npos)
      return &t;
  return nullptr;
}

const TChartMark *MarkOf(const TChartLayout &l, const std::string &id) {
  for (const TChartMark &m : l.Marks)
    if (m.Id == id)
      return &m;
  return nullptr;
}

// A tick label read back as its value: the printed number times the axis's power of ten.
double LabelValue(const std::string &text, int exponent) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
  return static_cast<double>(value * std::pow(10.0L, exponent));
}

// The axis read as a reader reads it: the first and last tick labels and where they stand,
// with the value at any pixel interpolated between them. Knows nothing of the layout's own
// mapping, so a flipped or stretched axis shows as a wrong value.
struct TReadAxis {
  double p0 = 0, v0 = 0, p1 = 0, v1 = 0;
  double ValueAt(double pos) const { return v0 + (pos - p0) / (p1 - p0) * (v1 - v0); }
  double PixelsPerUnit() const { return std::fabs((p1 - p0) / (v1 - v0)); }
};

TReadAxis ReadAxis(const TChartLayout &l, bool depthAxis) {
  std::vector<const TChartText *> labels;
  for (const TChartText &t : l.Texts)
    if (t.Role == TTextRole::trTick &&
        (depthAxis ? t.Box.Top > l.Plot.Bottom : t.Box.Right < l.Plot.Left))
      labels.push_back(&t);
  EXPECT_GE(labels.size(), 2u);
  if (labels.size() < 2)
    return {};
  const TChartAxis &axis = depthAxis ? l.X : l.Y;
  const TChartText &a = *labels.front(), &b = *labels.back();
  // A tick's label stands centred under it or beside it: its middle is the tick's place.
  auto place = [&](const TChartText &t) {
    return depthAxis ? (t.Box.Left + t.Box.Right) / 2 : (t.Box.Top + t.Box.Bottom) / 2;
  };
  return {place(a), LabelValue(a.Text, axis.Exponent), place(b), LabelValue(b.Text, axis.Exponent)};
}

// The maximum pressure in closed form, kgf/cm2, from the values of the formulas rather
// than the stages' steps: a check that does not share the model's code.
double ClosedFormPmax(const TInputData &in, double hp) {
  const double pi = std::numbers::pi;
  const double n = in.PowerLawIndex, N = in.Rpm / 60;
  const double tanTheta = in.ScrewPitch / (pi * in.BarrelDiameter);
  const double lz = in.ScrewPitch * in.PumpLD;
  return 6 * in.Viscosity * std::pow(pi * in.BarrelDiameter * N, n) * lz * (hp - in.MeterDepth) /
         (tanTheta * std::pow(hp, n + 2)) / 1000;
}

class ChartLayoutCases : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(ChartLayoutCases, AxesRunRightAndUpInNiceSteps) {
  const TChartLayout l = LayoutOf(InputsOf(GetParam()), GetParam().range, GetParam().unit);
  for (const TChartAxis *axis : {&l.X, &l.Y}) {
    SCOPED_TRACE(axis == &l.X ? "depth axis" : "pressure axis");
    ASSERT_GE(axis->Ticks.size(), 2u);
    ASSERT_LE(axis->Ticks.size(), static_cast<std::size_t>(MaxTicks));
    ASSERT_TRUE(std::isfinite(axis->Step) && axis->Step > 0);
    const double power = std::pow(10.0, std::floor(std::log10(axis->Step)));
    const double mantissa = axis->Step / power;
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                std::fabs(mantissa - 5) < 1e-9)
        << axis->Step;
    for (std::size_t i = 1; i < axis->Ticks.size(); ++i) {
      const TTick &a = axis->Ticks[i - 1], &b = axis->Ticks[i];
      EXPECT_NEAR(b.Value - a.Value, axis->Step, axis->Step * 1e-6);
      if (axis == &l.X)
        EXPECT_GT(b.Pos, a.Pos); // depth grows to the right
      else
        EXPECT_LT(b.Pos, a.Pos); // pressure grows upwards
    }
  }
  // Equal steps in value are equal steps on the screen.
  for (const TChartAxis *axis : {&l.X, &l.Y}) {
    const double first = axis->Ticks[1].Pos - axis->Ticks[0].Pos;
    for (std::size_t i = 1; i < axis->Ticks.size(); ++i)
      EXPECT_NEAR(axis->Ticks[i].Pos - axis->Ticks[i - 1].Pos, first, 0.01);
  }
}

TEST_P(ChartLayoutCases, TickLabelsReadAsTheirTicksAndDiffer) {
  const TChartLayout l = LayoutOf(InputsOf(GetParam()), GetParam().range, GetParam().unit);
  std::vector<const TChartText *> ticks;
  for (const TChartText &t : l.Texts)
    if (t.Role == TTextRole::trTick) {
      EXPECT_EQ(t.Text.find_first_of("eE"), std::string::npos) << t.Text;
      ticks.push_back(&t);
    }
  ASSERT_EQ(ticks.size(), l.X.Ticks.size() + l.Y.Ticks.size());
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const bool depth = i < l.X.Ticks.size();
    const TTick &tick = depth ? l.X.Ticks[i] : l.Y.Ticks[i - l.X.Ticks.size()];
    const TChartAxis &axis = depth ? l.X : l.Y;
    EXPECT_NEAR(LabelValue(ticks[i]->Text, axis.Exponent), tick.Value, axis.Step * 1e-6)
        << ticks[i]->Text;
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_FALSE(ticks[i]->Box.Overlaps(ticks[j]->Box))
          << ticks[i]->Text << " over " << ticks[j]->Text;
      if (depth == (j < l.X.Ticks.size())) {
        EXPECT_NE(ticks[i]->Text, ticks[j]->Text);
      }
    }
  }
}

TEST_P(ChartLayoutCases, LabelsInsideThePlotApartFromEachOther) {
  const TChartLayout l = LayoutOf(InputsOf(GetParam()), GetParam().range, GetParam().unit);
  std::vector<const TChartText *> labels;
  for (const TChartText &t : l.Texts) {
    EXPECT_TRUE(std::isfinite(t.At.X) && std::isfinite(t.At.Y)) << t.Text;
    EXPECT_TRUE((TRectF{0, 0, l.Width, l.Height}.Contains(t.Box))) << t.Text;
    if (t.Role != TTextRole::trLabel)
      continue;
    // Inside, and off the frame that carries the axes.
    EXPECT_TRUE(
        (TRectF{l.Plot.Left + 1, l.Plot.Top + 1, l.Plot.Right - 1, l.Plot.Bottom - 1}.Contains(
            t.Box)))
        << t.Text;
    for (const TChartText *other : labels)
      EXPECT_FALSE(t.Box.Overlaps(other->Box)) << t.Text << " over " << other->Text;
    for (const TChartMark &m : l.Marks)
      EXPECT_FALSE(t.Box.Overlaps({m.At.X - 5, m.At.Y - 5, m.At.X + 5, m.At.Y + 5}))
          << t.Text << " over the mark " << m.Id;
    labels.push_back(&t);
  }
  // The given depth and the optimum are always marked and labelled.
  for (const char *id : {"given", "optimum"}) {
    EXPECT_NE(MarkOf(l, id), nullptr) << id;
    EXPECT_NE(TextWith(l, TTextRole::trLabel, id), nullptr) << id;
  }
  for (const auto &run : l.Curve)
    for (const TPointF &p : run) {
      EXPECT_GE(p.X, l.Plot.Left - 1e-9);
      EXPECT_LE(p.X, l.Plot.Right + 1e-9);
      EXPECT_GE(p.Y, l.Plot.Top - 1e-9);
      EXPECT_LE(p.Y, l.Plot.Bottom + 1e-9);
    }
}

// Each curve point, read through the axes' labels, lies on the closed-form Pmax(hp).
TEST_P(ChartLayoutCases, CurveLiesOnTheModelsPressure) {
  const TLayoutCase &c = GetParam();
  const TInputData in = InputsOf(c);
  const TChartLayout l = LayoutOf(in, c.range, c.unit);
  const TReadAxis x = ReadAxis(l, true), y = ReadAxis(l, false);
  int checked = 0;
  for (const auto &run : l.Curve)
    for (const TPointF &p : run) {
      ++checked;
      if (p.Y <= l.Plot.Top + 0.5 || p.Y >= l.Plot.Bottom - 0.5)
        continue; // cut at the edge, or flat along it
      const double depth = x.ValueAt(p.X);
      const double expected = ClosedFormPmax(in, depth) * c.unit.Factor;
      // Half a pixel either way in depth covers the depth read from a rounded position.
      const double slope = std::fabs(ClosedFormPmax(in, depth + 0.5 / x.PixelsPerUnit()) -
                                     ClosedFormPmax(in, depth - 0.5 / x.PixelsPerUnit())) *
                           c.unit.Factor;
      EXPECT_NEAR(y.ValueAt(p.Y), expected, slope + 0.5 / y.PixelsPerUnit())
          << "at depth " << depth;
    }
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ChartLayoutCases, ::testing::ValuesIn(LayoutCases),
                         [](const auto &test) { return std::string(test.param.name); });

// Marked points against the model's published values, read back through the tick labels.
struct TMarkCase {
  const char *name;
  std::function<void(TInputData &)> change;
  double givenDepth, givenPressure, optimumDepth, optimumPressure, newtonian; // kgf/cm2
};

const TMarkCase MarkCases[] = {
    {"Defaults", [](TInputData &) {}, 0.39, 8.547139957, 0.5, 10.20574724, 78.95683521},
    {"Newtonian", [](TInputData &in) { in.PowerLawIndex = 1; }, 0.39, 72.77541707, 0.45,
     78.95683521, 78.95683521},
    {"DoubleSpeed", [](TInputData &in) { in.Rpm = 120; }, 0.39, 12.08748125, 0.5, 14.43310617,
     157.9136704},
    {"ShallowPumpZone", [](TInputData &in) { in.PumpDepth = 0.25; }, 0.25, -14.43310617, 0.5,
     10.20574724, 78.95683521},
};

void PrintTo(const TMarkCase &c, std::ostream *os) { *os << c.name; }

class ChartMarks : public ::testing::TestWithParam<TMarkCase> {};

TEST_P(ChartMarks, MarksStandAtTheModelsValues) {
  const TMarkCase &c = GetParam();
  TInputData in = DefaultInputData();
  c.change(in);
  for (const TChartPressureUnit &unit :
       {TChartPressureUnit{1, "kgf/cm2"}, TChartPressureUnit{0.0980665, "MPa"}}) {
    SCOPED_TRACE(unit.Name);
    const TChartLayout l = LayoutOf(in, {}, unit);
    const TReadAxis x = ReadAxis(l, true), y = ReadAxis(l, false);
    const double dx = 0.6 / x.PixelsPerUnit(), dy = 0.6 / y.PixelsPerUnit();
    const TChartMark *given = MarkOf(l, "given"), *optimum = MarkOf(l, "optimum");
    ASSERT_TRUE(given && optimum);
    EXPECT_EQ(given->Shape, TMarkShape::msDot);
    EXPECT_NEAR(x.ValueAt(given->At.X), c.givenDepth, dx);
    EXPECT_NEAR(y.ValueAt(given->At.Y), c.givenPressure * unit.Factor, dy);
    EXPECT_EQ(optimum->Shape, TMarkShape::msDot);
    EXPECT_NEAR(x.ValueAt(optimum->At.X), c.optimumDepth, dx);
    EXPECT_NEAR(y.ValueAt(optimum->At.Y), c.optimumPressure * unit.Factor, dy);
    // The metering depth's line stands at H; the shade of flooding depths ends there.
    for (const TChartLine &line : l.Lines)
      if (line.Id == "metering-depth") {
        EXPECT_NEAR(x.ValueAt(line.A.X), in.MeterDepth, dx);
      }
    // The Newtonian peak: a line where it is on the scale, else a label saying where it is.
    const bool onScale = c.newtonian * unit.Factor <= l.Y.To;
    bool line = false;
    for (const TChartLine &candidate : l.Lines)
      if (candidate.Id == "newtonian") {
        line = true;
        EXPECT_NEAR(y.ValueAt(candidate.A.Y), c.newtonian * unit.Factor, dy);
      }
    EXPECT_EQ(line, onScale);
    const TChartText *label = TextWith(l, TTextRole::trLabel, "Newtonian peak");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text.find("above the scale") != std::string::npos, !onScale) << label->Text;
    EXPECT_NE(label->Text.find(unit.Name), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ChartMarks, ::testing::ValuesIn(MarkCases),
                         [](const auto &test) { return std::string(test.param.name); });

// The scale never widens for the Newtonian peak: at the defaults the curve's peak fills
// most of the height.
TEST(ChartLayout, CurveFillsThePressureAxis) {
  const TChartLayout l = LayoutOf(DefaultInputData(), {}, {});
  double top = l.Plot.Bottom;
  for (const auto &run : l.Curve)
    for (const TPointF &p : run)
      top = std::min(top, p.Y);
  EXPECT_GT((l.Plot.Bottom - top) / (l.Plot.Bottom - l.Plot.Top), 0.75);
}

// The depths where the pump zone holds a die pressure Pd: the roots of Pmax(h) = Pd either
// side of the optimum, found by bisection of the model's own pressure.
double Bisect(const TInputData &base, double lo, double hi, double pd) {
  auto excess = [&](double h) {
    TInputData in = base;
    in.PumpDepth = h;
    TCalcResults res;
    CalcGeometry(in, res);
    CalcDragFlow(in, res);
    CalcPumpZone(in, res);
    return res.MaxPressure - pd;
  };
  const bool riseAtLo = excess(lo) < 0;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    ((excess(mid) < 0) == riseAtLo ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

TEST(ChartLayout, DiePressureAndTheDepthsThatHoldIt) {
  const TInputData in = DefaultInputData();
  const double pd = 8;
  const double h1 = Bisect(in, 0.3, 0.5, pd), h2 = Bisect(in, 0.5, 5, pd);
  ASSERT_LT(h1, 0.5);
  ASSERT_GT(h2, 0.5);
  const TChartLayout l = LayoutOf(in, {}, {}, pd, std::pair{h1, h2});
  const TReadAxis x = ReadAxis(l, true), y = ReadAxis(l, false);
  const double dx = 0.6 / x.PixelsPerUnit(), dy = 0.6 / y.PixelsPerUnit();
  bool line = false, shade = false;
  for (const TChartLine &candidate : l.Lines)
    if (candidate.Id == "die-pressure") {
      line = true;
      EXPECT_NEAR(y.ValueAt(candidate.A.Y), pd, dy);
      EXPECT_NEAR(y.ValueAt(candidate.B.Y), pd, dy);
    }
  for (const TChartShade &candidate : l.Shades)
    if (candidate.Id == "holds") {
      shade = true;
      EXPECT_NEAR(x.ValueAt(candidate.Box.Left), h1, dx);
      EXPECT_NEAR(x.ValueAt(candidate.Box.Right), std::min(h2, l.X.To), dx);
    }
  EXPECT_TRUE(line && shade);
  EXPECT_NE(TextWith(l, TTextRole::trLabel, "holds at Pd"), nullptr);
  EXPECT_NE(TextWith(l, TTextRole::trLabel, "die pressure Pd 8 kgf/cm2"), nullptr);
  EXPECT_NE(TextWith(l, TTextRole::trLegend, "holds at Pd"), nullptr);

  // Far above the curve: off the scale, said by a label, the scale kept to the curve.
  const TChartLayout high = LayoutOf(in, {}, {}, 500.0);
  EXPECT_LT(high.Y.To, 20);
  const TChartText *label = TextWith(high, TTextRole::trLabel, "die pressure Pd 500");
  ASSERT_NE(label, nullptr);
  EXPECT_NE(label->Text.find("above the scale"), std::string::npos);
}

// Where hp <= H the pump zone cannot build pressure: shaded up to H and said so.
TEST(ChartLayout, FloodingDepthsShadedUpToTheMeteringDepth) {
  const TInputData in = DefaultInputData();
  const TChartLayout l = LayoutOf(in, std::pair{0.1, 0.9}, {});
  const TReadAxis x = ReadAxis(l, true);
  const TChartShade *floods = nullptr;
  for (const TChartShade &s : l.Shades)
    if (s.Id == "floods")
      floods = &s;
  ASSERT_NE(floods, nullptr);
  EXPECT_NEAR(x.ValueAt(floods->Box.Left), 0.1, 0.6 / x.PixelsPerUnit());
  EXPECT_NEAR(x.ValueAt(floods->Box.Right), 0.3, 0.6 / x.PixelsPerUnit());
  EXPECT_NE(TextWith(l, TTextRole::trLabel, "floods at any die pressure"), nullptr);
}

// Off the range, the mark points the way and its label gives the value.
TEST(ChartLayout, MarksOffTheRangeStandAtTheEdge) {
  const TChartLayout l = LayoutOf(DefaultInputData(), std::pair{0.6, 0.9}, {});
  const TChartMark *given = MarkOf(l, "given"), *optimum = MarkOf(l, "optimum");
  ASSERT_TRUE(given && optimum);
  EXPECT_EQ(given->Shape, TMarkShape::msLeft);
  EXPECT_EQ(given->At.X, l.Plot.Left);
  EXPECT_EQ(optimum->Shape, TMarkShape::msLeft);
  const TChartText *label = TextWith(l, TTextRole::trLabel, "given");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Text, "given depth 0.39 cm, 8.547 kgf/cm2 (off the chart)");

  TInputData zero = DefaultInputData();
  zero.PumpDepth = 0;
  const TChartLayout z = LayoutOf(zero, std::pair{0.0, 1.0}, {});
  ASSERT_NE(MarkOf(z, "given"), nullptr);
  EXPECT_EQ(MarkOf(z, "given")->Shape, TMarkShape::msCross);
  EXPECT_NE(TextWith(z, TTextRole::trLabel, "given depth 0 cm, the model faults"), nullptr);
  ASSERT_NE(MarkOf(z, "optimum"), nullptr);
  EXPECT_EQ(MarkOf(z, "optimum")->Shape, TMarkShape::msDot);
}

// The layout's own mappings against the axes as a reader reads them from their tick labels,
// and each the inverse of the other.
TEST_P(ChartLayoutCases, MappingsAgreeWithTheTickLabelsBothWays) {
  const TChartLayout l = LayoutOf(InputsOf(GetParam()), GetParam().range, GetParam().unit);
  const TReadAxis depth = ReadAxis(l, true), pressure = ReadAxis(l, false);
  auto near = [](double a, double b, double span) {
    return std::fabs(a - b) <= 1e-6 * std::fabs(span);
  };
  for (const double f : {0.0, 0.3, 1.0}) {
    const double x = l.Plot.Left + f * (l.Plot.Right - l.Plot.Left);
    const double y = l.Plot.Bottom - f * (l.Plot.Bottom - l.Plot.Top);
    // Tick labels are placed to a tenth of a pixel's worth of their width.
    EXPECT_NEAR(l.DepthAt(x), depth.ValueAt(x), 0.1 / depth.PixelsPerUnit()) << x;
    EXPECT_NEAR(l.PressureAt(y), pressure.ValueAt(y), 0.5 / pressure.PixelsPerUnit()) << y;
    EXPECT_TRUE(near(l.XOf(l.DepthAt(x)), x, l.Width)) << x;
    EXPECT_TRUE(near(l.YOf(l.PressureAt(y)), y, l.Height)) << y;
  }
  EXPECT_TRUE(l.InPlot({l.Plot.Left, l.Plot.Bottom}));
  EXPECT_FALSE(l.InPlot({l.Plot.Left - 0.01, l.Plot.Bottom}));
  EXPECT_EQ(l.YOnPlot(l.Y.To + (l.Y.To - l.Y.From)), l.Plot.Top);
  EXPECT_EQ(l.YOnPlot(l.Y.From - (l.Y.To - l.Y.From)), l.Plot.Bottom);
  EXPECT_EQ(l.YOnPlot(std::nan("")), l.Plot.Bottom);
}

// ---- The drawing ----

// Requests as the window and the batch command make them: with and without a die pressure,
// on the scale or far above it, on either model's curve, with the given depth on or off the
// chart, in two units.
struct TDrawingCase {
  const char *name;
  std::optional<double> pumpDepth; // cm; none: the default's
  double dieFraction;              // of the model's peak pressure; 0: none
  TAnswerModel model;
  TPressureUnit unit;
  std::pair<double, double> range; // cm; {0, 0}: the default range
  TMarkShape given;                // how the given depth is marked
};

constexpr auto Closed = TAnswerModel::amClosedForm;
constexpr auto KgfCm2 = TPressureUnit::puKgfCm2;

const TDrawingCase DrawingCases[] = {
    {"Plain", {}, 0, Closed, KgfCm2, {0, 0}, TMarkShape::msDot},
    {"DieOnTheScale", {}, 0.6, Closed, KgfCm2, {0, 0}, TMarkShape::msDot},
    {"DieOnTheExactCurve",
     {},
     0.4,
     TAnswerModel::amExact,
     TPressureUnit::puBar,
     {0, 0},
     TMarkShape::msDot},
    {"DieAboveTheScale", {}, 3, Closed, TPressureUnit::puPsi, {0, 0}, TMarkShape::msDot},
    {"ShallowGivenDepth", 0.25, 0.6, Closed, KgfCm2, {0, 0}, TMarkShape::msDot},
    {"DeepGivenDepth", 40, 0.6, Closed, TPressureUnit::puMPa, {0, 0}, TMarkShape::msDot},
    {"MarksLeftOfTheRange", {}, 0.6, Closed, KgfCm2, {0.6, 0.9}, TMarkShape::msLeft},
    {"GivenRightOfTheRange", 0.8, 0, Closed, KgfCm2, {0.3, 0.6}, TMarkShape::msRight},
    {"GivenDepthFaults", 0, 0, Closed, KgfCm2, {0, 1}, TMarkShape::msCross},
};

void PrintTo(const TDrawingCase &c, std::ostream *os) { *os << c.name; }

class ChartDrawing : public ::testing::TestWithParam<TDrawingCase> {
protected:
  TChartLayout Layout() const {
    const TDrawingCase &c = GetParam();
    TInputData in = DefaultInputData();
    in.PumpDepth = c.pumpDepth.value_or(in.PumpDepth);
    const TModelRun run = RunModel(in, {});
    EXPECT_TRUE(c.dieFraction == 0 || !run.Fault);
    TUnits units;
    units.Pressure = c.unit;
    const std::optional<double> die =
        c.dieFraction > 0 ? std::optional(c.dieFraction * run.Res.PeakMaxPressure) : std::nullopt;
    const TChartRequest request = ChartRequestFor(in, units, die, c.model);
    auto [from, to] = c.range;
    if (from == to)
      DefaultChartRange(in, from, to);
    auto layout = LayoutChart(ComputeChart(in, from, to), request, DejaVuSansExtent);
    EXPECT_TRUE(std::holds_alternative<TChartLayout>(layout));
    return std::holds_alternative<TChartLayout>(layout) ? std::get<TChartLayout>(layout)
                                                        : TChartLayout{};
  }
};

// Shades under the grid, the grid under the frame, then the lines, the closed form's curve
// and the exact one over it, the marks, the legend's samples, and the texts over all.
TEST_P(ChartDrawing, EveryItemDrawnOnceInPaintOrder) {
  const TChartLayout l = Layout();
  const std::vector<TChartPrimitive> &drawn = l.Drawing.Primitives;
  std::map<TPrimitiveRole, std::size_t> count;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    ++count[drawn[i].Role];
    if (i > 0) {
      EXPECT_LE(drawn[i - 1].Role, drawn[i].Role) << "primitive " << i;
    }
  }
  std::size_t legendShades = 0;
  for (const TLegendEntry &e : l.Legend)
    legendShades += e.Sample == TLegendSample::lsShade ? 1 : 0;
  EXPECT_EQ(count[TPrimitiveRole::prShade], l.Shades.size());
  EXPECT_EQ(count[TPrimitiveRole::prGrid], l.X.Ticks.size() + l.Y.Ticks.size());
  EXPECT_EQ(count[TPrimitiveRole::prFrame], 1u);
  EXPECT_EQ(count[TPrimitiveRole::prLine], l.Lines.size());
  EXPECT_EQ(count[TPrimitiveRole::prCurve], l.Curve.size());
  EXPECT_EQ(count[TPrimitiveRole::prExactCurve], l.ExactCurve.size());
  EXPECT_EQ(count[TPrimitiveRole::prLegend], l.Legend.size());
  EXPECT_EQ(count[TPrimitiveRole::prText], l.Texts.size());
  EXPECT_EQ(count[TPrimitiveRole::prWhatIf], 0u);
  EXPECT_GE(count[TPrimitiveRole::prMark], l.Marks.size());
  EXPECT_GE(l.Legend.size(), legendShades);
}

// Each mark is one titled item whose shape stays within MarkReach of its point (the room
// that the labels keep clear), in the mark's colour.
TEST_P(ChartDrawing, MarksAreTitledItemsWithinTheirReach) {
  const TChartLayout l = Layout();
  std::map<std::string, std::vector<const TChartPrimitive *>> byMark;
  for (const TChartPrimitive &p : l.Drawing.Primitives)
    if (p.Role == TPrimitiveRole::prMark) {
      ASSERT_GE(p.Group, 0);
      byMark[l.Drawing.Groups[static_cast<std::size_t>(p.Group)].Id].push_back(&p);
    }
  ASSERT_EQ(byMark.size(), l.Marks.size());
  ASSERT_NE(MarkOf(l, "given"), nullptr);
  EXPECT_EQ(MarkOf(l, "given")->Shape, GetParam().given);
  for (const TChartMark &m : l.Marks) {
    SCOPED_TRACE(m.Id);
    ASSERT_TRUE(byMark.count(m.Id));
    for (const TChartPrimitive *p : byMark[m.Id]) {
      const TChartGroup &g = l.Drawing.Groups[static_cast<std::size_t>(p->Group)];
      EXPECT_TRUE(g.Titled);
      EXPECT_EQ(g.Title, m.Title);
      EXPECT_EQ(p->Fill.Color.empty() ? p->Stroke.Color : p->Fill.Color, m.Color);
      for (const TPointF &q : p->Points) {
        EXPECT_LE(std::fabs(q.X - m.At.X) + p->Radius, MarkReach);
        EXPECT_LE(std::fabs(q.Y - m.At.Y) + p->Radius, MarkReach);
      }
    }
  }
}

// The what-if mark: its line from the point down to the depth axis, under its diamond.
TEST_P(ChartDrawing, WhatIfLineDownToTheAxisUnderItsDiamond) {
  const TChartLayout l = Layout();
  const TPointF at{l.XOf((l.X.From + l.X.To) / 2), (l.Plot.Top + l.Plot.Bottom) / 2};
  const TChartDrawing drawing = WhatIfDrawing(l, at);
  ASSERT_EQ(drawing.Primitives.size(), 2u);
  const TChartPrimitive &line = drawing.Primitives[0], &diamond = drawing.Primitives[1];
  EXPECT_EQ(line.Kind, TPrimitiveKind::pkLine);
  EXPECT_EQ(line.Points.front().X, at.X);
  EXPECT_EQ(line.Points.back().Y, l.Plot.Bottom);
  EXPECT_FALSE(line.Stroke.Dash.empty());
  EXPECT_EQ(diamond.Kind, TPrimitiveKind::pkPolygon);
  EXPECT_EQ(diamond.Fill.Color, WhatIfColor);
  for (const TChartMark &m : l.Marks)
    EXPECT_NE(m.Color, WhatIfColor) << m.Id;
}

INSTANTIATE_TEST_SUITE_P(Requests, ChartDrawing, ::testing::ValuesIn(DrawingCases),
                         [](const auto &test) { return std::string(test.param.name); });

// Ranges no chart can label: refused with a reason, never a loop or a NaN step.
TEST(ChartLayout, RangesThatCannotBeLabelled) {
  const TInputData in = DefaultInputData();
  for (const auto &[from, to] : {std::pair{0.0, 5e-324}, std::pair{0.5, 0.5},
                                 std::pair{1.0, 1.0 + 1e-15}, std::pair{-1e308, 1e308}}) {
    TChartRequest request;
    request.In = in;
    const auto layout = LayoutChart(ComputeChart(in, from, to), request, DejaVuSansExtent);
    ASSERT_TRUE(std::holds_alternative<std::string>(layout)) << from << ":" << to;
    EXPECT_FALSE(std::get<std::string>(layout).empty());
  }
}

// Nice scales over the extremes: the step asked for, finite, at most MaxTicks ticks.
TEST(NiceScale, StepsAndTicks) {
  struct TCase {
    double low, high;
    int intervals;
    double step;
    int exponent;
  };
  for (const TCase &c :
       {TCase{0, 1, 5, 0.2, 0}, TCase{0.3, 1, 5, 0.1, 0}, TCase{0, 1.4e6, 5, 2e5, 6},
        TCase{0.5, 0.500001, 5, 2e-7, 0}, TCase{0, 1.797e308, 5, 5e307, 306},
        TCase{-50, 20, 6, 10, 0}, TCase{0, 3e-5, 3, 1e-5, -6}}) {
    const auto scale = NiceScale(c.low, c.high, c.intervals);
    ASSERT_TRUE(scale) << c.low << ":" << c.high;
    EXPECT_NEAR(scale->Step, c.step, c.step * 1e-12) << c.low << ":" << c.high;
    EXPECT_EQ(scale->Exponent, c.exponent) << c.low << ":" << c.high;
    EXPECT_LE(scale->Count, MaxTicks);
    EXPECT_GE(scale->Value(0), c.low - c.step * 1e-9);
    EXPECT_LE(scale->Value(scale->Count - 1), c.high + c.step * 1e-9);
  }
  EXPECT_EQ(NiceScale(0.5, 0.500001, 5)->Label(1), "0.5000002");
  EXPECT_EQ(NiceScale(0, 1.4e6, 5)->Label(7), "1.4");
  const double nan = std::nan("");
  for (const auto &[low, high] :
       {std::pair{0.0, 5e-324}, std::pair{1.0, 1.0}, std::pair{2.0, 1.0}, std::pair{nan, 1.0},
        std::pair{0.0, HUGE_VAL}, std::pair{-1e308, 1e308}})
    EXPECT_FALSE(NiceScale(low, high, 5)) << low << ":" << high;
}

} // namespace

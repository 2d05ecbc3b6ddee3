// The chart at the throughput the verdict uses: with a measured output on the exact pump zone
// the curve, the given depth's mark and the depths that hold the die are those of the exact
// zone at that output, as the design answers give them; the read-outs read that curve.
#include "plot/ChartLayout.h"
#include "plot/ChartRequest.h"
#include "plot/ChartSvg.h"
#include "plot/FontMetrics.h"

#include "core/Design.h"
#include "core/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

namespace {

struct TThroughputCase {
  const char *Name;
  double PumpDepth, DiePressure, Output; // cm, kgf/cm2, cm3/s
  TFlowUnit Flow;
  double Density;
  const char *Legend; // the exact curve's entry
};

void PrintTo(const TThroughputCase &c, std::ostream *os) { *os << c.Name; }

const TThroughputCase ThroughputCases[] = {
    // The summary holds it from 0.3 to 0.3529 cm; at the drag flow's scale the line was above.
    {"HeldNearTheMeteringDepth", 0.39, 20, 10, TFlowUnit::fuCm3S, 0,
     "Pmax, exact, at the measured output 10 cm3/s"},
    {"BothEndsDeeper", 0.39, 10, 20, TFlowUnit::fuCm3S, 0,
     "Pmax, exact, at the measured output 20 cm3/s"},
    {"InLitresAnHour", 0.45, 12, 15, TFlowUnit::fuLH, 0,
     "Pmax, exact, at the measured output 54 l/h"},
    {"InKilogramsAnHour", 0.39, 9, 20, TFlowUnit::fuKgH, 0.75,
     "Pmax, exact, at the measured output 54 kg/h"},
};

class VerdictChart : public ::testing::TestWithParam<TThroughputCase> {};

TEST_P(VerdictChart, CurveMarkAndWindowOfTheExactZoneAtTheOutput) {
  const TThroughputCase &c = GetParam();
  TInputData in = DefaultInputData();
  in.PumpDepth = c.PumpDepth;
  const TCalcResults res = RunModel(in, {}).Res;
  TUnits units;
  units.Flow = c.Flow;
  units.MeltDensity = c.Density;
  const TDesignQuestion question{c.DiePressure, c.Output, TAnswerModel::amExact, 0};
  const TExactPumpZone zone = SolveExactPumpZone(in, res, c.Output);
  ASSERT_EQ(zone.Status, TExactStatus::esSolved);

  // The depths that hold: the design answers' ends, the shallow one the metering depth where
  // the answers say every depth deeper than it holds.
  const TChartRequest request = ChartRequestFor(in, units, question);
  const TDesignAnswers a = AnswerDesign(in, res, true, question);
  ASSERT_TRUE(a.MaxPumpDepth.HasValue());
  ASSERT_TRUE(request.DieWindow);
  const double h1 =
      a.MinPumpDepth.Gap == TAnswerGap::agFromMeter ? in.MeterDepth : a.MinPumpDepth.Value;
  EXPECT_DOUBLE_EQ(request.DieWindow->first, h1);
  EXPECT_DOUBLE_EQ(request.DieWindow->second, a.MaxPumpDepth.Value);
  // ... where the exact zone at this output builds the die's pressure (or the metering depth).
  EXPECT_NEAR(zone.PressureAt(request.DieWindow->second), c.DiePressure, 1e-9 * c.DiePressure);
  if (a.MinPumpDepth.HasValue())
    EXPECT_NEAR(zone.PressureAt(h1), c.DiePressure, 1e-9 * c.DiePressure);
  else
    EXPECT_GT(zone.PressureAt(in.MeterDepth * (1 + 1e-9)), c.DiePressure);

  double from = 0, to = 0;
  DefaultChartRange(in, from, to);
  const TChart chart = ComputeChart(in, from, to, request.MeasuredOutput);
  ASSERT_EQ(chart.ExactRuns.size(), 1u);
  for (const TChartPoint &p : chart.ExactRuns[0])
    EXPECT_EQ(p.Pressure, zone.PressureAt(p.Depth)) << p.Depth;
  ASSERT_TRUE(chart.ExactUser);
  EXPECT_EQ(chart.ExactUser->Pressure, zone.MaxPressure);

  auto drawn = LayoutChart(chart, request, DejaVuSansExtent);
  ASSERT_TRUE(std::holds_alternative<TChartLayout>(drawn)) << std::get<std::string>(drawn);
  const TChartLayout &l = std::get<TChartLayout>(drawn);
  // The die's line is drawn on the scale, at its pressure.
  const auto line = std::find_if(l.Lines.begin(), l.Lines.end(),
                                 [](const TChartLine &x) { return x.Id == "die-pressure"; });
  ASSERT_NE(line, l.Lines.end());
  EXPECT_NEAR(line->A.Y, l.YOf(c.DiePressure), 1e-9);
  // The given depth's mark on the exact curve, at the verdict's Pmax.
  const auto given = std::find_if(l.Marks.begin(), l.Marks.end(),
                                  [](const TChartMark &m) { return m.Id == "given"; });
  ASSERT_NE(given, l.Marks.end());
  EXPECT_EQ(given->Shape, TMarkShape::msDot);
  EXPECT_NEAR(given->At.Y, l.YOf(a.MaxPressure.Value), 1e-9);
  const auto legend = std::find_if(l.Texts.begin(), l.Texts.end(), [](const TChartText &t) {
    return t.Role == TTextRole::trLegend && t.Text.starts_with("Pmax, exact");
  });
  ASSERT_NE(legend, l.Texts.end());
  EXPECT_EQ(legend->Text, c.Legend);
  // The read-outs read the same curve.
  for (const double depth : {0.31, 0.4, 0.6}) {
    const auto p = AnswerCurvePressure(request, depth);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, zone.PressureAt(depth));
  }
  EXPECT_EQ(AnswerCurveWords(request),
            "exact curve at the measured output of " + std::string(c.Legend).substr(36));
}

INSTANTIATE_TEST_SUITE_P(Outputs, VerdictChart, ::testing::ValuesIn(ThroughputCases),
                         [](const auto &p) { return std::string(p.param.Name); });

TEST(VerdictChart, WithoutAnOutputTheRequestIsTheDragFlowsAsBefore) {
  const TInputData in = DefaultInputData();
  const TCalcResults res = RunModel(in, {}).Res;
  const TUnits units;
  for (const TAnswerModel model : {TAnswerModel::amExact, TAnswerModel::amClosedForm}) {
    const TChartRequest request = ChartRequestFor(in, units, {4, 0, model, 0});
    EXPECT_EQ(request.MeasuredOutput, 0);
    const TDepthWindow w = model == TAnswerModel::amExact
                               ? DepthWindow(SolveExactPumpZone(in, res, 0), 4)
                               : DepthWindow(in, res, 4);
    ASSERT_TRUE(request.DieWindow);
    EXPECT_EQ(request.DieWindow->first, w.Min.Value);
    EXPECT_EQ(request.DieWindow->second, w.Max.Value);
    // The read-outs: the exact zone at the drag flow, or the closed form.
    const double depth = 0.45;
    TInputData at = in;
    at.PumpDepth = depth;
    const TCalcResults there = RunModel(at, {}).Res;
    EXPECT_EQ(*AnswerCurvePressure(request, depth),
              model == TAnswerModel::amExact ? SolveExactPumpZone(at, there, 0).MaxPressure
                                             : there.MaxPressure);
  }
  EXPECT_EQ(ComputeChart(in, 0.3, 1, 0).ExactUser, std::nullopt);
}

// On the closed form at a measured output the chart is that of the closed form's answers: its
// window the design answers' at that output, its curve the report's times (hp - H')/(hp - H)
// with H' = H Q/Qd (the pressure flow is the zone's own drag flow less Q), and the legend and
// the read-outs say so. Without an output, the report's curve and core's window.
TEST(VerdictChart, ClosedFormAtTheVerdictsThroughput) {
  const TInputData in = DefaultInputData();
  const TCalcResults res = RunModel(in, {}).Res;
  const TChartRequest drag = ChartRequestFor(in, TUnits{}, {8, 0, TAnswerModel::amClosedForm, 0});
  const TDepthWindow w = DepthWindow(in, res, 8);
  ASSERT_TRUE(drag.DieWindow);
  EXPECT_EQ(drag.DieWindow->first, w.Min.Value);
  EXPECT_EQ(drag.DieWindow->second, w.Max.Value);
  EXPECT_EQ(AnswerCurveWords(drag), "closed form's curve");

  const double q = 20;
  const TDesignQuestion question{8, q, TAnswerModel::amClosedForm, 0};
  const TChartRequest request = ChartRequestFor(in, TUnits{}, question);
  const TDesignAnswers a = AnswerDesign(in, res, true, question);
  ASSERT_TRUE(request.DieWindow);
  ASSERT_TRUE(a.MaxPumpDepth.HasValue());
  EXPECT_NEAR(request.DieWindow->second, a.MaxPumpDepth.Value, 1e-12);
  EXPECT_NEAR(request.DieWindow->first,
              a.MinPumpDepth.HasValue() ? a.MinPumpDepth.Value : in.MeterDepth, 1e-12);
  EXPECT_EQ(AnswerCurveWords(request), "closed form's curve at the measured output of 20 cm3/s");
  const double hPrime = in.MeterDepth * q / res.DragFlow;
  double from = 0, to = 0;
  DefaultChartRange(in, from, to);
  const TChart chart = ComputeChart(in, from, to, q, TAnswerModel::amClosedForm);
  EXPECT_TRUE(chart.ClosedFormAtOutput);
  ASSERT_FALSE(chart.Runs.empty());
  for (const auto &run : chart.Runs)
    for (const TChartPoint &p : run) {
      TInputData at = in;
      at.PumpDepth = p.Depth;
      const TModelRun report = RunModel(at, {});
      if (report.Fault || !(p.Depth > in.MeterDepth))
        continue;
      const double expected =
          report.Res.MaxPressure * (p.Depth - hPrime) / (p.Depth - in.MeterDepth);
      EXPECT_NEAR(p.Pressure, expected, 1e-12 * std::fabs(expected) + 1e-12) << p.Depth;
      EXPECT_NEAR(*AnswerCurvePressure(request, p.Depth), expected,
                  1e-12 * std::fabs(expected) + 1e-12);
    }
  ASSERT_TRUE(chart.User && a.MaxPressure.HasValue());
  EXPECT_NEAR(chart.User->Pressure, a.MaxPressure.Value, 1e-12 * a.MaxPressure.Value);
  ASSERT_TRUE(chart.Optimum && a.OptimumDepth.HasValue());
  EXPECT_NEAR(chart.Optimum->Depth, a.OptimumDepth.Value, 1e-12);
  // The legend names the throughput of the closed form's curve.
  const TChartSvgResult svg = ChartSvgText(chart, request);
  EXPECT_NE(svg.Svg.find("Pmax, closed form, at the measured output 20 cm3/s"), std::string::npos);
}

TEST(VerdictChart, PressureRangeTakesInAPinnedCurveThatBuildsMore) {
  // A pinned design of twice the viscosity builds twice the pressure: the scale reaches its
  // top, so it is not cut at the live curve's.
  const TInputData in = DefaultInputData();
  TInputData pinned = in;
  pinned.Viscosity *= 2;
  for (const double output : {0.0, 20.0}) {
    TChartRequest request = ChartRequestFor(in, TUnits{}, {0, 0, TAnswerModel::amExact, 0});
    request.Pinned = pinned;
    request.PinnedMeasuredOutput = output;
    double from = 0, to = 0;
    DefaultChartRange(in, from, to);
    TChart chart = ComputeChart(in, from, to, 0);
    AddPinnedCurve(chart, pinned, output);
    const TExactPumpZone zone = SolveExactPumpZone(pinned, RunModel(pinned, {}).Res, output);
    double top = 0;
    ASSERT_FALSE(chart.PinnedRuns.empty());
    for (const auto &run : chart.PinnedRuns)
      for (const TChartPoint &p : run) {
        EXPECT_EQ(p.Pressure, zone.PressureAt(p.Depth));
        top = std::max(top, p.Pressure);
      }
    double live = 0;
    for (const auto &run : chart.ExactRuns)
      for (const TChartPoint &p : run)
        live = std::max(live, p.Pressure);
    ASSERT_GT(top, 1.5 * live);
    auto drawn = LayoutChart(chart, request, DejaVuSansExtent);
    ASSERT_TRUE(std::holds_alternative<TChartLayout>(drawn));
    const TChartLayout &l = std::get<TChartLayout>(drawn);
    EXPECT_GE(l.Y.To, top) << output;
    // Its drawn curve reaches up to within a pixel of its top, unclipped.
    double highest = l.Plot.Bottom;
    for (const auto &run : l.PinnedCurve)
      for (const TPointF &p : run)
        highest = std::min(highest, p.Y);
    EXPECT_NEAR(highest, l.YOf(top), 1.0) << output;
  }
}

} // namespace

// The design answers against values worked out here: the published defaults, a root finder
// of the test's own on the closed form of Pmax(hp), the quadratic for n = 0, and finite
// differences of the model itself for the sensitivities.
#include "core/Design.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>

namespace {

using LD = long double;

TInputData Defaults() { return DefaultInputData(); }

// The model's results; false when it faulted.
bool RunAll(const TInputData &in, TCalcResults &res) {
  const TModelRun run = RunModel(in, {});
  res = run.Res;
  return !run.Fault;
}

TCalcResults Results(const TInputData &in) {
  TCalcResults res;
  EXPECT_TRUE(RunAll(in, res));
  return res;
}

// Pmax(hp) in kgf/cm2 from the closed form, with tan theta = t / (pi D) and N = rpm / 60.
LD ClosedFormPressure(const TInputData &in, LD hp) {
  const LD pi = 3.1415926535897932385L;
  const LD n = in.PowerLawIndex, H = in.MeterDepth;
  const LD piDN = pi * in.BarrelDiameter * in.Rpm / 60;
  const LD K = 6 * in.Viscosity * powl(piDN, n) * pi * in.BarrelDiameter * in.PumpLD;
  return K * (hp - H) / powl(hp, n + 2) / 1000;
}

// The root of Pmax(hp) = p in [lo, hi] by plain bisection; `rising` says which way the
// pressure goes over the bracket.
LD Bisect(const TInputData &in, LD p, LD lo, LD hi, bool rising) {
  for (int i = 0; i < 20000 && lo < hi; ++i) {
    const LD mid = lo + (hi - lo) / 2;
    if (mid == lo || mid == hi)
      break;
    if ((ClosedFormPressure(in, mid) < p) == rising)
      lo = mid;
    else
      hi = mid;
  }
  return lo + (hi - lo) / 2;
}

double UlpsApart(double a, double b) {
  return std::fabs(a - b) / (std::nextafter(a, INFINITY) - a);
}

// --- fill, margin, flights and the verdict ------------------------------------------------

struct VerdictCase {
  std::string Name;
  double PumpDepth;
  double DiePressure;
  bool Floods;
  double Fill; // NaN: empty (the zone builds no pressure)
  double Pmax; // the published MaxPressure for this depth, kgf/cm2
  // The die pressure is the chosen model's own Pmax, to the last bit: the pump zone then runs
  // full over its whole length and holds, with no margin left.
  bool AtPmax = false;
};

class VerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictTest, FillMarginFlightsAndVerdict) {
  const VerdictCase &c = GetParam();
  TInputData in = Defaults();
  in.PumpDepth = c.PumpDepth;
  const TCalcResults res = Results(in);
  if (c.AtPmax) {
    for (const TAnswerModel model : {TAnswerModel::amClosedForm, TAnswerModel::amExact}) {
      SCOPED_TRACE(AnswerModelNames[static_cast<int>(model)]);
      const double pmax = AnswerDesign(in, res, true, {c.DiePressure, 0, model}).MaxPressure.Value;
      const TDesignAnswers a = AnswerDesign(in, res, true, {pmax, 0, model});
      EXPECT_TRUE(a.HasVerdict);
      EXPECT_FALSE(a.VentFloods);
      EXPECT_FALSE(a.SurgeRisk);
      EXPECT_EQ(a.PressureRatio.Value, 1.0);
      EXPECT_EQ(a.FillFraction.Value, 1.0);
      EXPECT_EQ(a.VentMargin.Value, 0.0);
      EXPECT_TRUE(a.VentMargin.HasValue());
      EXPECT_EQ(a.FlightsNeeded.Value, 10.0);
    }
    return;
  }
  // The closed form's answers, as the report's model gives them.
  const TDesignAnswers a =
      AnswerDesign(in, res, true, {c.DiePressure, 0, TAnswerModel::amClosedForm});
  EXPECT_EQ(a.VentFloods, c.Floods);
  EXPECT_TRUE(a.HasVerdict);
  if (std::isnan(c.Fill)) {
    for (const TAnswer *x : {&a.FillFraction, &a.FlightsNeeded, &a.VentMargin, &a.PressureRatio})
      EXPECT_EQ(x->Gap, TAnswerGap::agNotDeeper);
    return;
  }
  ASSERT_TRUE(a.PressureRatio.HasValue());
  EXPECT_NEAR(a.PressureRatio.Value, c.Fill, 1e-9);
  if (c.Floods) {
    // A flooding vent has no fill, margin or flights: the ratio says by how much it floods.
    for (const TAnswer *x : {&a.FillFraction, &a.FlightsNeeded, &a.VentMargin})
      EXPECT_EQ(x->Gap, TAnswerGap::agFloods);
    return;
  }
  ASSERT_TRUE(a.FillFraction.HasValue());
  EXPECT_NEAR(a.FillFraction.Value, c.Fill, 1e-9);
  EXPECT_NEAR(a.VentMargin.Value, 1 - c.Fill, 1e-9);
  EXPECT_NEAR(a.FlightsNeeded.Value, 10 * c.Fill, 1e-8);
  EXPECT_NEAR(a.PumpRatio.Value, c.PumpDepth / 0.3, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, VerdictTest,
    ::testing::Values(
        // Pmax 8.547139957 at the default depth: 6 kgf/cm2 fills 70.2 % of the ten flights.
        VerdictCase{"HoldsAtSixOfEight", 0.39, 6.0, false, 6.0 / 8.547139957, 8.547139957},
        VerdictCase{"HoldsJustBelowPmax", 0.39, 8.547139, false, 8.547139 / 8.547139957,
                    8.547139957},
        VerdictCase{"HoldsWithNoMarginAtPmax", 0.39, 8.547139957, false, 1, 8.547139957, true},
        VerdictCase{"FloodsJustAbovePmax", 0.39, 8.54714, true, 8.54714 / 8.547139957, 8.547139957},
        VerdictCase{"FloodsAbovePeak", 0.39, 11.0, true, 11.0 / 8.547139957, 8.547139957},
        VerdictCase{"HoldsAtOptimum", 0.5, 10.2, false, 10.2 / 10.20574724, 10.20574724},
        VerdictCase{"NoPressureAtMeterDepth", 0.3, 0.001, true, NAN, 0},
        VerdictCase{"NoPressureShallower", 0.25, 0.001, true, NAN, -14.43310617}),
    [](const auto &p) { return p.param.Name; });

TEST(DesignAnswers, WithoutDiePressureOnlyTheRatioAndNoVerdict) {
  const TInputData in = Defaults();
  const TDesignAnswers a = AnswerDesign(in, Results(in), true, {});
  EXPECT_FALSE(a.VentFloods);
  for (const TAnswer *x : {&a.FillFraction, &a.FlightsNeeded, &a.VentMargin, &a.MinPumpDepth,
                           &a.MaxPumpDepth, &a.OutputEfficiency, &a.LargestOutput})
    EXPECT_EQ(x->Gap, TAnswerGap::agNotGiven);
  EXPECT_NEAR(a.PumpRatio.Value, 1.3, 1e-15);
}

TEST(DesignAnswers, AfterAFaultEveryAnswerIsEmpty) {
  TInputData in = Defaults();
  in.PumpDepth = 0; // division by zero in the pump zone
  TCalcResults res;
  ASSERT_FALSE(RunAll(in, res));
  const TDesignAnswers a = AnswerDesign(in, res, false, {6.0, 25.0});
  EXPECT_FALSE(a.VentFloods);
  for (const TAnswer *x :
       {&a.FillFraction, &a.FlightsNeeded, &a.VentMargin, &a.MinPumpDepth, &a.MaxPumpDepth,
        &a.OutputEfficiency, &a.PumpRatio, &a.ShutOffPressure, &a.LargestOutput})
    EXPECT_EQ(x->Gap, TAnswerGap::agModelFault);
  const TSensitivities s = Sensitivities(in, res, false);
  EXPECT_EQ(s.MaxPressure[0].Gap, TAnswerGap::agModelFault);
}

TEST(DesignAnswers, OutputEfficiencyAgainstTheDragFlow) {
  TInputData in = Defaults();
  const TDesignQuestion closed{0, 25.0, TAnswerModel::amClosedForm};
  EXPECT_NEAR(AnswerDesign(in, Results(in), true, closed).OutputEfficiency.Value,
              25.0 / 31.19282202, 1e-9);
  in.FlightWidth = 9.0; // flight as wide as the pitch: no drag flow
  EXPECT_EQ(AnswerDesign(in, Results(in), true, closed).OutputEfficiency.Gap,
            TAnswerGap::agNoDragFlow);
}

// --- the depth window -----------------------------------------------------------------------

void ExpectWindowAgainstBisection(const TInputData &in, double pd, double ulps) {
  const TCalcResults res = Results(in);
  const TDepthWindow w = DepthWindow(in, res, pd);
  ASSERT_TRUE(w.Min.HasValue()) << "pd " << pd;
  ASSERT_TRUE(w.Max.HasValue()) << "pd " << pd;
  const LD H = in.MeterDepth, hopt = res.OptimumPumpDepth;
  const double h1 = static_cast<double>(Bisect(in, pd, H, hopt, true));
  const double h2 = static_cast<double>(Bisect(in, pd, hopt, 1e6L * hopt, false));
  EXPECT_LE(UlpsApart(w.Min.Value, h1), ulps) << w.Min.Value << " vs " << h1;
  EXPECT_LE(UlpsApart(w.Max.Value, h2), ulps) << w.Max.Value << " vs " << h2;
  EXPECT_LT(H, w.Min.Value);
  EXPECT_LE(w.Min.Value, hopt);
  EXPECT_GE(w.Max.Value, hopt);
  // The model's own pressure at each end is the die pressure, as nearly as a depth
  // rounded to double allows: by 1e-12, or by the pressure's elasticity in the depth times
  // the rounding of the depth where that is larger (an end just above H).
  for (double h : {w.Min.Value, w.Max.Value}) {
    TInputData at = in;
    at.PumpDepth = h;
    const double elasticity = h / (h - in.MeterDepth) - (in.PowerLawIndex + 2);
    const double allowed = std::max(1e-12, 2 * DBL_EPSILON * std::fabs(elasticity));
    EXPECT_NEAR(Results(at).MaxPressure / pd, 1.0, allowed) << "at depth " << h;
  }
}

TEST(DepthWindow, DefaultsAgainstBisectionOverTheWholeRange) {
  for (double share : {1e-6, 1e-3, 0.05, 0.3, 0.6837, 0.9, 0.99})
    ExpectWindowAgainstBisection(Defaults(), share * 10.20574724, 4);
}

TEST(DepthWindow, NearThePeakTheEndsStillHoldThePressure) {
  const TInputData in = Defaults();
  const TCalcResults res = Results(in);
  for (double share : {0.999999, 1 - 1e-12}) {
    const double pd = share * res.PeakMaxPressure;
    const TDepthWindow w = DepthWindow(in, res, pd);
    ASSERT_TRUE(w.Min.HasValue() && w.Max.HasValue());
    EXPECT_LE(w.Min.Value, 0.5);
    EXPECT_GE(w.Max.Value, 0.5);
    for (double h : {w.Min.Value, w.Max.Value}) {
      TInputData at = in;
      at.PumpDepth = h;
      EXPECT_NEAR(Results(at).MaxPressure / pd, 1.0, 1e-12);
    }
  }
}

TEST(DepthWindow, AtAndAboveThePeak) {
  const TInputData in = Defaults();
  const TCalcResults res = Results(in);
  const TDepthWindow at = DepthWindow(in, res, res.PeakMaxPressure);
  EXPECT_EQ(at.Min.Value, 0.5);
  EXPECT_EQ(at.Max.Value, 0.5);
  const TDepthWindow above = DepthWindow(in, res, std::nextafter(res.PeakMaxPressure, 100.0));
  EXPECT_EQ(above.Min.Gap, TAnswerGap::agAbovePeak);
  EXPECT_EQ(above.Max.Gap, TAnswerGap::agAbovePeak);
}

// n = 0: Pd hp^2 - K hp + K H = 0, hp = (K -+ sqrt(K^2 - 4 Pd K H)) / (2 Pd).
TEST(DepthWindow, NewtonianLimitNZeroMatchesTheQuadratic) {
  TInputData in = Defaults();
  in.PowerLawIndex = 0;
  const TCalcResults res = Results(in);
  const LD K = ClosedFormPressure(in, 2 * in.MeterDepth) * 4 * in.MeterDepth; // K/1000
  for (double share : {1e-4, 0.1, 0.5, 0.9}) {
    const double pd = share * res.PeakMaxPressure;
    const LD root = sqrtl(K * K - 4 * pd * K * in.MeterDepth);
    const double h1 = static_cast<double>((K - root) / (2 * pd));
    const double h2 = static_cast<double>((K + root) / (2 * pd));
    const TDepthWindow w = DepthWindow(in, res, pd);
    EXPECT_LE(UlpsApart(w.Min.Value, h1), 4) << pd;
    EXPECT_LE(UlpsApart(w.Max.Value, h2), 4) << pd;
  }
}

TEST(DepthWindow, RandomEngineeringCasesAgainstBisection) {
  std::mt19937_64 rng(20261215);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };
  for (int i = 0; i < 200; ++i) {
    TInputData in;
    in.BarrelDiameter = uniform(2, 30);
    in.MeterDepth = uniform(0.05, 1) * in.BarrelDiameter / 10;
    in.ScrewPitch = uniform(0.6, 1.4) * in.BarrelDiameter;
    in.FlightWidth = uniform(0.05, 0.2) * in.ScrewPitch;
    in.Rpm = uniform(5, 300);
    in.Viscosity = uniform(0.1, 100);
    in.PowerLawIndex = uniform(0.15, 1.2);
    in.PumpLD = uniform(2, 20);
    in.PumpDepth = uniform(1.05, 3) * in.MeterDepth;
    const TCalcResults res = Results(in);
    SCOPED_TRACE("case " + std::to_string(i));
    ExpectWindowAgainstBisection(in, uniform(0.01, 0.95) * res.PeakMaxPressure, 8);
  }
}

TEST(DepthWindow, NoPressureAtAnyDepth) {
  TInputData in = Defaults();
  in.Viscosity = -1; // a negative consistency turns every pressure round
  const TCalcResults res = Results(in);
  EXPECT_EQ(DepthWindow(in, res, 1.0).Min.Gap, TAnswerGap::agNoPressure);
}

// --- sensitivities against finite differences of the model -------------------------------

double LnResult(const TInputData &in, double TCalcResults::*field) {
  TCalcResults res;
  EXPECT_TRUE(RunAll(in, res));
  return std::log(res.*field);
}

void ExpectElasticities(const TInputData &in, const TElasticities &e, double TCalcResults::*field) {
  const double step = 1e-5;
  for (std::size_t k = 0; k < InputCount; ++k) {
    const double x = in.*InputFields[k].Member;
    TInputData up = in, down = in;
    up.*InputFields[k].Member = x * (1 + step);
    down.*InputFields[k].Member = x * (1 - step);
    const double fd =
        (LnResult(up, field) - LnResult(down, field)) / (std::log1p(step) - std::log1p(-step));
    ASSERT_TRUE(e[k].HasValue()) << InputFields[k].Option;
    EXPECT_NEAR(e[k].Value, fd, 1e-7 * std::max(1.0, std::fabs(fd))) << InputFields[k].Option;
  }
}

TEST(Sensitivities, DefaultsAndRandomCasesAgainstFiniteDifferences) {
  std::mt19937_64 rng(7);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };
  std::vector<TInputData> cases{Defaults()};
  for (int i = 0; i < 30; ++i) {
    TInputData in = Defaults();
    in.BarrelDiameter = uniform(2, 30);
    in.MeterDepth = uniform(0.1, 0.5);
    in.ScrewPitch = uniform(0.6, 1.4) * in.BarrelDiameter;
    in.FlightWidth = uniform(0.05, 0.2) * in.ScrewPitch;
    in.Rpm = uniform(5, 300);
    in.PowerLawIndex = uniform(0.15, 1.2);
    in.PumpDepth = uniform(1.1, 3) * in.MeterDepth;
    cases.push_back(in);
  }
  for (const TInputData &in : cases) {
    const TSensitivities s = Sensitivities(in, Results(in), true);
    ExpectElasticities(in, s.MaxPressure, &TCalcResults::MaxPressure);
    ExpectElasticities(in, s.PeakPressure, &TCalcResults::PeakMaxPressure);
    ExpectElasticities(in, s.DragFlow, &TCalcResults::DragFlow);
  }
}

TEST(Sensitivities, DefaultsByHand) {
  const TInputData in = Defaults();
  const TSensitivities s = Sensitivities(in, Results(in), true);
  // d ln Pmax / d ln hp = hp/(hp - H) - (n + 2) = 0.39/0.09 - 2.5.
  EXPECT_NEAR(s.MaxPressure[8].Value, 0.39 / 0.09 - 2.5, 1e-14);
  // d ln Pmax / d ln H = -H/(hp - H) = -0.3/0.09.
  EXPECT_NEAR(s.MaxPressure[1].Value, -0.3 / 0.09, 1e-14);
  EXPECT_EQ(s.PeakPressure[8].Value, 0);
  EXPECT_EQ(s.DragFlow[5].Value, 0);
}

TEST(Sensitivities, UndefinedWhereTheQuantityIsNotPositive) {
  TInputData in = Defaults();
  in.PumpDepth = 0.25;  // Pmax < 0
  in.FlightWidth = 9.0; // Qd = 0
  const TSensitivities s = Sensitivities(in, Results(in), true);
  EXPECT_EQ(s.MaxPressure[0].Gap, TAnswerGap::agUndefined);
  EXPECT_EQ(s.DragFlow[0].Gap, TAnswerGap::agUndefined);
  EXPECT_TRUE(s.PeakPressure[0].HasValue());
}

} // namespace

// The answers at a throughput other than the drag flow: the closed form judged at a measured
// output, the shut-off pressure and the largest output that holds the die. Expected values
// come from the model run with another metering depth, the Newtonian channel worked out by
// hand, linear equations solved here, and the verdict of the answers themselves fed back the
// largest output as a measured output.
#include "core/AnswerWords.h"
#include "core/Design.h"
#include "core/Die.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using LD = long double;
constexpr LD Pi = 3.1415926535897932385L;

TCalcResults Results(const TInputData &in) {
  const TModelRun run = RunModel(in, {});
  EXPECT_FALSE(run.Fault);
  return run.Res;
}

// K of Pmax = K (hp - H) / hp^(n+2), in kgf/cm2, by hand: tan theta = t / (pi D).
LD HandK(const TInputData &in) {
  const LD piDN = Pi * in.BarrelDiameter * in.Rpm / 60;
  return 6 * in.Viscosity * powl(piDN, in.PowerLawIndex) * Pi * in.BarrelDiameter * in.PumpLD /
         1000;
}

TDieElement Circle(double d, double land) {
  TDieElement e;
  e.Shape = TDieShape::dsCircle;
  e.Diameter = d;
  e.Land = land;
  return e;
}

TDieElement Slit(double width, double gap, double land) {
  TDieElement e;
  e.Shape = TDieShape::dsSlit;
  e.Width = width;
  e.Gap = gap;
  e.Land = land;
  return e;
}

struct TOutputCase {
  double N, PumpDepth, Share; // the measured output as a share of the closed form's drag flow
};

class ClosedFormAtOutput : public ::testing::TestWithParam<TOutputCase> {};

// The pump zone passes Q: its pressure flow is its drag flow Qd hp/H less Q, which is the
// pressure flow of a pump zone fed by a metering zone of depth H' = H Q/Qd. The model run with
// that metering depth gives the pressure, the peak and the optimum depth to expect.
TEST_P(ClosedFormAtOutput, IsTheModelWithTheMeteringDepthOfThatOutput) {
  const TOutputCase c = GetParam();
  TInputData in = DefaultInputData();
  in.PowerLawIndex = c.N;
  in.PumpDepth = c.PumpDepth;
  const TCalcResults res = Results(in);
  const double q = c.Share * res.DragFlow, pd = 3;
  TInputData fed = in;
  fed.MeterDepth = in.MeterDepth * c.Share;
  const TCalcResults expected = Results(fed);
  const TDesignAnswers a = AnswerDesign(in, res, true, {pd, q, TAnswerModel::amClosedForm, 0});
  EXPECT_TRUE(a.MeasuredThroughput);
  EXPECT_EQ(a.Throughput.Value, q);
  EXPECT_NEAR(a.PeakPressure.Value / expected.PeakMaxPressure, 1, 1e-13);
  EXPECT_NEAR(a.OptimumDepth.Value / expected.OptimumPumpDepth, 1, 1e-14);
  ASSERT_TRUE(a.HasVerdict);
  if (in.PumpDepth <= fed.MeterDepth) {
    EXPECT_EQ(a.MaxPressure.Gap, TAnswerGap::agOverDrag);
    EXPECT_TRUE(a.VentFloods);
    return;
  }
  EXPECT_NEAR(a.MaxPressure.Value / expected.MaxPressure, 1, 1e-13);
  EXPECT_NEAR(a.PressureRatio.Value, pd / expected.MaxPressure, 1e-13 * pd / expected.MaxPressure);
  EXPECT_EQ(a.VentFloods, pd > expected.MaxPressure);
  // The window's deep end holds the die pressure on the fed model's curve.
  if (a.MaxPumpDepth.HasValue()) {
    fed.PumpDepth = a.MaxPumpDepth.Value;
    EXPECT_NEAR(Results(fed).MaxPressure / pd, 1, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ClosedFormAtOutput,
                         ::testing::Values(TOutputCase{0.5, 0.39, 0.8}, TOutputCase{0.5, 0.39, 1},
                                           TOutputCase{1, 0.45, 0.5}, TOutputCase{0.3, 0.6, 1.4},
                                           TOutputCase{0.5, 0.39, 1.5},
                                           TOutputCase{1.5, 0.35, 0.3}));

// Without a measured output the closed form's answers are the report's own results, bit for
// bit, and its window the one of DepthWindow.
TEST(ClosedFormAtOutput, WithoutAMeasuredOutputTheReportsResults) {
  const TInputData in = DefaultInputData();
  const TCalcResults res = Results(in);
  const TDesignAnswers a = AnswerDesign(in, res, true, {6, 0, TAnswerModel::amClosedForm, 0});
  EXPECT_FALSE(a.MeasuredThroughput);
  EXPECT_EQ(a.Throughput.Value, res.DragFlow);
  EXPECT_EQ(a.MaxPressure.Value, res.MaxPressure);
  EXPECT_EQ(a.PeakPressure.Value, res.PeakMaxPressure);
  EXPECT_EQ(a.OptimumDepth.Value, res.OptimumPumpDepth);
  const TDepthWindow w = DepthWindow(in, res, 6);
  EXPECT_EQ(a.MinPumpDepth.Value, w.Min.Value);
  EXPECT_EQ(a.MaxPumpDepth.Value, w.Max.Value);
  EXPECT_EQ(a.FillFraction.Value, static_cast<double>(6 / static_cast<LD>(res.MaxPressure)));
}

// --- the shut-off pressure --------------------------------------------------------------------

struct TShutOffCase {
  double N, PumpDepth;
};

class ShutOff : public ::testing::TestWithParam<TShutOffCase> {};

// The closed form with no output: hp in place of hp - H, so Pmax hp/(hp - H).
TEST_P(ShutOff, ClosedFormIsPmaxTimesHpOverHpLessH) {
  TInputData in = DefaultInputData();
  in.PowerLawIndex = GetParam().N;
  in.PumpDepth = GetParam().PumpDepth;
  const TCalcResults res = Results(in);
  const TDesignAnswers a = AnswerDesign(in, res, true, {0, 0, TAnswerModel::amClosedForm, 0});
  const double hp = in.PumpDepth, H = in.MeterDepth;
  ASSERT_TRUE(a.ShutOffPressure.HasValue());
  EXPECT_NEAR(a.ShutOffPressure.Value / (res.MaxPressure * hp / (hp - H)), 1, 1e-13);
  EXPECT_NEAR(a.ShutOffPressure.Value /
                  static_cast<double>(HandK(in) / powl(hp, in.PowerLawIndex + 1)),
              1, 1e-13);
}

// On the exact pump zone: more than it builds at the drag flow, and the limit of the pressure
// at a throughput that tends to zero.
TEST_P(ShutOff, ExactIsTheLimitOfAVanishingOutput) {
  TInputData in = DefaultInputData();
  in.PowerLawIndex = GetParam().N;
  in.PumpDepth = GetParam().PumpDepth;
  const TCalcResults res = Results(in);
  const TDesignAnswers a = AnswerDesign(in, res, true, {});
  ASSERT_TRUE(a.ShutOffPressure.HasValue());
  EXPECT_GT(a.ShutOffPressure.Value, a.ExactMaxPressure.Value);
  const TExactPumpZone trickle = SolveExactPumpZone(in, res, 1e-9 * res.DragFlow);
  EXPECT_NEAR(trickle.MaxPressure / a.ShutOffPressure.Value, 1, 1e-7);
  EXPECT_LT(trickle.MaxPressure, a.ShutOffPressure.Value);
}

INSTANTIATE_TEST_SUITE_P(Table, ShutOff,
                         ::testing::Values(TShutOffCase{0.5, 0.39}, TShutOffCase{1, 0.45},
                                           TShutOffCase{0.3, 0.8}, TShutOffCase{1.5, 0.31},
                                           TShutOffCase{0.7, 0.25}));

// A Newtonian melt in a flat channel: down the channel q = V cos(theta) h/2 - G h^3/(12 mu),
// the two directions uncoupled; q = 0 gives G = 6 mu V cos(theta)/h^2 and, over the length
// Lz/sin(theta), P = 6 mu V Lz/(tan(theta) h^2): the exact pump zone's and the closed form's.
TEST(ShutOff, NewtonianChannelByHand) {
  TInputData in = DefaultInputData();
  in.PowerLawIndex = 1;
  for (double hp : {0.25, 0.39, 0.7}) {
    in.PumpDepth = hp;
    const TCalcResults res = Results(in);
    const LD V = Pi * in.BarrelDiameter * in.Rpm / 60,
             theta = atanl(in.ScrewPitch / (Pi * in.BarrelDiameter));
    const LD hand =
        6 * in.Viscosity * V * in.ScrewPitch * in.PumpLD / (tanl(theta) * hp * hp) / 1000;
    for (TAnswerModel model : {TAnswerModel::amExact, TAnswerModel::amClosedForm}) {
      const TDesignAnswers a = AnswerDesign(in, res, true, {0, 0, model, 0});
      EXPECT_NEAR(a.ShutOffPressure.Value / static_cast<double>(hand), 1, 1e-12)
          << hp << " " << AnswerModelNames[static_cast<int>(model)];
    }
  }
}

// --- the largest output -----------------------------------------------------------------------

// n = 1, closed form: K (hp - H Q/Qd)/hp^3 = Pd gives Q = (Qd/H)(hp - Pd hp^3/K).
TEST(LargestOutput, ClosedFormNewtonianTypedDiePressure) {
  TInputData in = DefaultInputData();
  in.PowerLawIndex = 1;
  const TCalcResults res = Results(in);
  const LD K = HandK(in), hp = in.PumpDepth, H = in.MeterDepth;
  for (double pd : {0.5, 10.0, 60.0}) {
    const TDesignAnswers a = AnswerDesign(in, res, true, {pd, 0, TAnswerModel::amClosedForm, 0});
    const LD q = res.DragFlow / H * (hp - pd * hp * hp * hp / K);
    ASSERT_TRUE(a.LargestOutput.HasValue()) << pd;
    EXPECT_NEAR(a.LargestOutput.Value / static_cast<double>(q), 1, 1e-12) << pd;
  }
}

// n = 1, closed form, a die of one round bore and a screen pack: the bore needs
// 8 mu L Q/(pi R^4) (Hagen-Poiseuille), so K/hp^2 - K H Q/(Qd hp^3) = extra + c Q.
TEST(LargestOutput, ClosedFormNewtonianRoundBore) {
  TInputData in = DefaultInputData();
  in.PowerLawIndex = 1;
  in.Viscosity = 3;
  const TCalcResults res = Results(in);
  const LD K = HandK(in), hp = in.PumpDepth, H = in.MeterDepth, Qd = res.DragFlow;
  TDie die;
  die.Elements = {Circle(0.5, 3)};
  die.ExtraPressure = 20;
  const LD R = 0.25L, c = 8 * in.Viscosity * 3 / (Pi * R * R * R * R) / 1000;
  const LD q = (K / (hp * hp) - die.ExtraPressure) / (K * H / (Qd * hp * hp * hp) + c);
  const TDesignQuestion typed{0, 0, TAnswerModel::amClosedForm, 0};
  const TVerdictDie v = VerdictDie(die, in, res, typed);
  TDepthWindowMemo memo;
  const TDesignAnswers a = AnswerDesign(in, res, true, v.Question, memo, &die);
  ASSERT_TRUE(a.LargestOutput.HasValue());
  EXPECT_GT(q, 0);
  EXPECT_NEAR(a.LargestOutput.Value / static_cast<double>(q), 1, 1e-12);
}

struct TRoundTrip {
  const char *Name;
  TAnswerModel Model;
  double N, PumpDepth;
  double DiePressure; // typed; 0: the die below
  int Die;            // 0 none, 1 bores and a screen pack, 2 a slit
};

void PrintTo(const TRoundTrip &c, std::ostream *os) { *os << c.Name; }

TDie DieOf(int which) {
  TDie die;
  if (which == 1) {
    die.Elements = {Circle(0.8, 2), Circle(0.5, 1)};
    die.ExtraPressure = 1.5;
  } else if (which == 2) {
    die.Elements = {Slit(6, 0.25, 1.5)};
  }
  return die;
}

class LargestOutputRoundTrip : public ::testing::TestWithParam<TRoundTrip> {};

// Judged with the largest output as the measured output, the die takes exactly what the zone
// builds there (a fill of 1) and holds; a little more output floods the vent.
TEST_P(LargestOutputRoundTrip, AsTheMeasuredOutputItFillsTheZone) {
  const TRoundTrip c = GetParam();
  TInputData in = DefaultInputData();
  in.PowerLawIndex = c.N;
  in.PumpDepth = c.PumpDepth;
  const TCalcResults res = Results(in);
  const TDie die = DieOf(c.Die);
  const auto answers = [&](double output) {
    const TDesignQuestion typed{c.DiePressure, output, c.Model, 0};
    const TVerdictDie v = VerdictDie(die, in, res, typed);
    TDepthWindowMemo memo;
    return AnswerDesign(in, res, true, v.Question, memo, &die);
  };
  const TDesignAnswers first = answers(0);
  ASSERT_TRUE(first.LargestOutput.HasValue()) << ReasonWords(first.LargestOutput.Gap);
  const double q = first.LargestOutput.Value;
  const TDesignAnswers at = answers(q);
  ASSERT_TRUE(at.FillFraction.HasValue());
  EXPECT_FALSE(at.VentFloods);
  EXPECT_NEAR(at.FillFraction.Value, 1, 1e-12);
  // The answer itself does not depend on the output measured.
  EXPECT_EQ(at.LargestOutput.Value, q);
  const TDesignAnswers above = answers(q * (1 + 1e-9));
  EXPECT_TRUE(above.VentFloods);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LargestOutputRoundTrip,
    ::testing::Values(TRoundTrip{"ExactTyped", TAnswerModel::amExact, 0.5, 0.39, 4, 0},
                      TRoundTrip{"ExactTypedLow", TAnswerModel::amExact, 0.35, 0.6, 0.2, 0},
                      TRoundTrip{"ExactBores", TAnswerModel::amExact, 0.5, 0.39, 0, 1},
                      TRoundTrip{"ExactSlit", TAnswerModel::amExact, 0.8, 0.5, 0, 2},
                      TRoundTrip{"ClosedTyped", TAnswerModel::amClosedForm, 0.5, 0.39, 4, 0},
                      TRoundTrip{"ClosedTypedHigh", TAnswerModel::amClosedForm, 1.2, 0.45, 30, 0},
                      TRoundTrip{"ClosedBores", TAnswerModel::amClosedForm, 0.5, 0.39, 0, 1},
                      TRoundTrip{"ClosedSlit", TAnswerModel::amClosedForm, 0.3, 0.7, 0, 2}),
    [](const auto &p) { return std::string(p.param.Name); });

// Empty, each with its reason.
TEST(LargestOutput, EmptyWithItsReason) {
  TInputData in = DefaultInputData();
  TCalcResults res = Results(in);
  for (TAnswerModel model : {TAnswerModel::amExact, TAnswerModel::amClosedForm}) {
    SCOPED_TRACE(AnswerModelNames[static_cast<int>(model)]);
    // No die: nothing to hold.
    EXPECT_EQ(AnswerDesign(in, res, true, {0, 0, model, 0}).LargestOutput.Gap,
              TAnswerGap::agNotGiven);
    // A die that needs more than the zone builds with no output at all.
    const TDesignAnswers shut = AnswerDesign(in, res, true, {0, 0, model, 0});
    ASSERT_TRUE(shut.ShutOffPressure.HasValue());
    EXPECT_EQ(
        AnswerDesign(in, res, true, {shut.ShutOffPressure.Value, 0, model, 0}).LargestOutput.Gap,
        TAnswerGap::agAboveShutOff);
    TDie pack;
    pack.Elements = {Circle(0.8, 2)};
    pack.ExtraPressure = shut.ShutOffPressure.Value * 1.01;
    TDepthWindowMemo memo;
    const TVerdictDie v = VerdictDie(pack, in, res, {0, 0, model, 0});
    EXPECT_EQ(AnswerDesign(in, res, true, v.Question, memo, &pack).LargestOutput.Gap,
              TAnswerGap::agAboveShutOff);
  }
  // A pump zone no deeper than the metering zone is no pump zone; it still has a shut-off.
  in.PumpDepth = 0.3;
  res = Results(in);
  const TDesignAnswers flat = AnswerDesign(in, res, true, {1, 0});
  EXPECT_EQ(flat.LargestOutput.Gap, TAnswerGap::agNotDeeper);
  EXPECT_TRUE(flat.ShutOffPressure.HasValue());
  // Outside the exact solver's melts: its reason.
  in = DefaultInputData();
  in.PowerLawIndex = 3;
  res = Results(in);
  const TDesignAnswers outside = AnswerDesign(in, res, true, {1, 0});
  EXPECT_EQ(outside.ShutOffPressure.Gap, TAnswerGap::agOutsideExact);
  EXPECT_EQ(outside.LargestOutput.Gap, TAnswerGap::agOutsideExact);
}

} // namespace

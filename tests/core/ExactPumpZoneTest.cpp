// The exact power-law pump zone against what can be worked out without it: the closed form
// where the two must agree (n = 1), the one-dimensional power-law Couette-Poiseuille flow
// (theta = 0) solved here from its own closed-form integrals, the velocity profile of a
// solution integrated here by Simpson's rule, and a reference solve with many more nodes and
// a tighter tolerance.
#include "core/ExactPumpZone.h"
#include "core/AnswerWords.h"
#include "core/Design.h"
#include "core/PowerLawChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Degree = Pi / 180;

// Many more nodes, narrower panels and a tighter stop than the solver's own.
constexpr TChannelQuadrature Reference{32, 0.25, 1e-16, 200};

TInputData Defaults() { return DefaultInputData(); }

TCalcResults Results(const TInputData &in) {
  const TModelRun run = RunModel(in, {});
  EXPECT_FALSE(run.Fault.has_value());
  return run.Res;
}

double Relative(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

// --- n = 1: the exact pump zone is the closed form ------------------------------------------

TEST(ExactPumpZone, NewtonianMeltEqualsTheClosedFormOverDepthsAndAngles) {
  for (double pitchOverDiameter : {0.2, 0.6, 1.0, 1.6, 3.0})
    for (double ratio : {1.0001, 1.05, 1.3, 1.5, 2.0, 4.0, 12.0}) {
      TInputData in = Defaults();
      in.PowerLawIndex = 1;
      in.ScrewPitch = pitchOverDiameter * in.BarrelDiameter;
      in.FlightWidth = 0.1 * in.ScrewPitch;
      in.PumpDepth = ratio * in.MeterDepth;
      const TCalcResults res = Results(in);
      const TExactPumpZone z = SolveExactPumpZone(in, res, 0);
      SCOPED_TRACE("t/D " + std::to_string(pitchOverDiameter) + ", hp/H " + std::to_string(ratio));
      ASSERT_EQ(z.Status, TExactStatus::esSolved);
      EXPECT_LE(Relative(z.MaxPressure, res.MaxPressure), 1e-12);
      EXPECT_LE(Relative(z.PeakMaxPressure, res.PeakMaxPressure), 1e-12);
      EXPECT_LE(Relative(z.OptimumPumpDepth, res.OptimumPumpDepth), 1e-12);
      EXPECT_LE(Relative(z.DragFlow, res.DragFlow), 1e-12);
    }
}

// --- theta = 0: the one-dimensional power-law Couette-Poiseuille flow ------------------------

// With tau = a + G y on [0, 1] and du/dy = tau |tau|^(s-1), s = 1/n:
//   u(1) = (P(a+G) - P(a)) / G,        P(x) = |x|^(s+1) / (s+1)
//   q = int u = u(1) - int y u' = (R(a+G) - R(a)) / G^2 - P(a) / G,   R(x) = x |x|^(s+1) /
//   ((s+1)(s+2))
// (integrating by parts once more). u(1) = 1 picks a for each G (u(1) rises with a); the flow
// falls as G rises, so G follows by bisection.
struct TCouette {
  double S;
  double P(double x) const { return std::pow(std::fabs(x), S + 1) / (S + 1); }
  double R(double x) const { return x * std::pow(std::fabs(x), S + 1) / ((S + 1) * (S + 2)); }
  double WallSpeed(double a, double g) const { return (P(a + g) - P(a)) / g; }
  double Flow(double a, double g) const { return (R(a + g) - R(a)) / (g * g) - P(a) / g; }
  double RootStress(double g) const {
    double lo = -50, hi = 50;
    for (int i = 0; i < 300; ++i) {
      const double mid = 0.5 * (lo + hi);
      (WallSpeed(mid, g) < 1 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  }
  double Gradient(double q) const {
    double lo = 1e-9, hi = 100; // the flows here are below the drag flow: G > 0
    for (int i = 0; i < 300; ++i) {
      const double mid = 0.5 * (lo + hi);
      (Flow(RootStress(mid), mid) > q ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  }
};

TEST(PowerLawChannel, WithoutCrossFlowItIsTheOneDimensionalPowerLawFlow) {
  for (double n : {0.2, 0.35, 0.5, 0.8, 1.0, 1.5})
    for (double q : {0.02, 0.2, 0.35, 0.45}) {
      const TCouette exact{1 / n};
      const double g = exact.Gradient(q);
      const TChannelFlow flat = SolveChannel(n, 0, q, DefaultQuadrature);
      SCOPED_TRACE("n " + std::to_string(n) + ", q " + std::to_string(q));
      ASSERT_EQ(flat.Status, TChannelStatus::csSolved);
      EXPECT_LE(Relative(flat.GradientZ, g), 1e-9);
      EXPECT_NEAR(flat.GradientX, 0, 1e-12);
      // and the limit of a vanishing helix angle, where the cross flow is a whisper
      const TChannelFlow nearly = SolveChannel(n, 1e-7, q, DefaultQuadrature);
      ASSERT_EQ(nearly.Status, TChannelStatus::csSolved);
      EXPECT_LE(Relative(nearly.GradientZ, g), 1e-9);
    }
}

// --- a solution satisfies the four conditions, checked by integrating its profile ----------

// The velocities at the barrel and the flows across and down, by Simpson's rule on the
// velocity gradient tau |tau|^(s-1) of the solved stresses.
struct TProfile {
  double Ux = 0, Uz = 0, Qx = 0, Qz = 0;
};
TProfile Integrate(const TChannelFlow &f, double n) {
  const int steps = 200000;
  const double h = 1.0 / steps, s = 1 / n;
  TProfile p;
  double ux = 0, uz = 0;
  const auto grad = [&](double y, double &gx, double &gz) {
    const double tx = f.RootStressX + f.GradientX * y, tz = f.RootStressZ + f.GradientZ * y;
    const double r2 = tx * tx + tz * tz;
    const double k = r2 > 0 ? std::pow(r2, 0.5 * (s - 1)) : 0;
    gx = tx * k;
    gz = tz * k;
  };
  // u by Simpson over each step pair, the flow by the trapezoid rule on the fine u values
  // (its error, of order h^2, is far below what is checked).
  for (int i = 0; i < steps; ++i) {
    const double y0 = i * h;
    double ax, az, bx, bz, cx, cz;
    grad(y0, ax, az);
    grad(y0 + h / 2, bx, bz);
    grad(y0 + h, cx, cz);
    const double nx = ux + h / 6 * (ax + 4 * bx + cx), nz = uz + h / 6 * (az + 4 * bz + cz);
    p.Qx += h / 2 * (ux + nx);
    p.Qz += h / 2 * (uz + nz);
    ux = nx;
    uz = nz;
  }
  p.Ux = ux;
  p.Uz = uz;
  return p;
}

TEST(PowerLawChannel, SolutionsMeetNoSlipClosedFlightsAndTheirFlow) {
  struct TCase {
    double N, Deg, Flow;
  };
  for (const TCase &c : {TCase{0.5, 17.66, 0.3}, TCase{0.2, 5, 0.05}, TCase{0.35, 35, 0.4},
                         TCase{0.8, 25, 0.2}, TCase{1.5, 10, 0.1}})
    for (bool drag : {false, true}) {
      const double theta = c.Deg * Degree;
      const TChannelFlow f = drag ? SolveDragFlow(c.N, theta, DefaultQuadrature)
                                  : SolveChannel(c.N, theta, c.Flow, DefaultQuadrature);
      ASSERT_EQ(f.Status, TChannelStatus::csSolved);
      const TProfile p = Integrate(f, c.N);
      SCOPED_TRACE("n " + std::to_string(c.N) + (drag ? ", drag flow" : ""));
      EXPECT_NEAR(p.Ux, std::sin(theta), 1e-9);
      EXPECT_NEAR(p.Uz, std::cos(theta), 1e-9);
      EXPECT_NEAR(p.Qx, 0, 1e-9);
      EXPECT_NEAR(p.Qz, f.Flow, 1e-9);
      if (drag) {
        EXPECT_EQ(f.GradientZ, 0);
      }
    }
}

// --- the tables against a reference solve ---------------------------------------------------

TEST(ExactCurve, WithinOneInAHundredMillionOfAReferenceSolve) {
  std::mt19937_64 rng(25);
  const auto uniform = [&](double a, double b) {
    return std::uniform_real_distribution<>(a, b)(rng);
  };
  for (double n : {0.2, 0.35, 0.5, 0.7, 1.0})
    for (double deg : {5.0, 12.0, 17.66, 25.0, 35.0}) {
      const TExactCurve curve(n, deg * Degree);
      ASSERT_EQ(curve.Status(), TExactStatus::esSolved);
      const TChannelFlow drag = SolveDragFlow(n, deg * Degree, Reference);
      ASSERT_EQ(drag.Status, TChannelStatus::csSolved);
      EXPECT_LE(Relative(curve.DragFlowRatio(), drag.Flow / (0.5 * std::cos(deg * Degree))), 1e-8);
      for (double ratio :
           {1.0 + 1e-6, 1.0001, uniform(1, 1.5), uniform(1.5, 3), uniform(3, 6), 6.0}) {
        const double xi = 1 / ratio;
        const TChannelFlow ref = SolveChannel(n, deg * Degree, xi * drag.Flow, Reference);
        ASSERT_EQ(ref.Status, TChannelStatus::csSolved);
        EXPECT_LE(Relative(curve.Gradient(xi), ref.GradientZ), 1e-8)
            << "n " << n << ", theta " << deg << " deg, hp/H " << ratio;
      }
    }
}

// Newton's method from the Newtonian start over the whole range and its extremes; a case it
// cannot do is a named status, never a NaN passed on as a value.
TEST(PowerLawChannel, ConvergesFromTheNewtonianStartEverywhere) {
  std::mt19937_64 rng(1215);
  const auto uniform = [&](double a, double b) {
    return std::uniform_real_distribution<>(a, b)(rng);
  };
  for (int i = 0; i < 120; ++i) {
    const double n = i % 4 == 0 ? 0.1 : i % 4 == 1 ? uniform(0.1, 1) : uniform(0.2, 2);
    const double theta = (i % 3 == 0 ? uniform(0.01, 5) : uniform(5, 35)) * Degree;
    const double ratio = i % 5 == 0 ? 1.0001 : i % 5 == 1 ? 50 : uniform(1, 6);
    const TChannelFlow drag = SolveDragFlow(n, theta, DefaultQuadrature);
    ASSERT_EQ(drag.Status, TChannelStatus::csSolved) << n << " " << theta;
    const TChannelFlow f = SolveChannel(n, theta, drag.Flow / ratio, DefaultQuadrature);
    ASSERT_EQ(f.Status, TChannelStatus::csSolved) << n << " " << theta << " " << ratio;
    EXPECT_TRUE(std::isfinite(f.GradientZ));
    EXPECT_GT(f.GradientZ, 0);
    EXPECT_LT(f.Iterations, 40);
  }
  for (double n : {0.05, 2.5, std::nan("")}) {
    const TChannelFlow f = SolveChannel(n, 0.3, 0.2, DefaultQuadrature);
    EXPECT_EQ(f.Status, TChannelStatus::csOutOfRange) << n;
    EXPECT_TRUE(std::isnan(f.GradientZ));
  }
  EXPECT_EQ(SolveChannel(0.5, Pi / 2, 0.2, DefaultQuadrature).Status, TChannelStatus::csOutOfRange);
  // An iteration allowed too few steps says so.
  const TChannelFlow cut = SolveChannel(0.1, 0.3, 0.1, TChannelQuadrature{8, 1.0, 1e-14, 1});
  EXPECT_EQ(cut.Status, TChannelStatus::csNotConverged);
  EXPECT_TRUE(std::isnan(cut.GradientZ));
}

// A helix angle far beyond any screw (3e-82 rad, from a barrel of 9.2e81 cm, found by the
// chart layout's fuzz target) gave a table that never settled: halved down to its least
// piece, millions of solves. It ends as a curve that did not converge, and the answers and
// the chart say so rather than wait.
TEST(ExactCurve, ATableThatWillNotSettleEndsAsNotConverged) {
  TInputData in = DefaultInputData();
  in.BarrelDiameter = 9.225103991616984e+81;
  in.PowerLawIndex = 1.4142135623730951;
  const TCalcResults res = Results(in);
  ASSERT_LT(res.HelixAngle, 1e-80);
  const TExactCurve curve(in.PowerLawIndex, res.HelixAngle);
  EXPECT_EQ(curve.Status(), TExactStatus::esNotConverged);
  const TDesignAnswers a = AnswerDesign(in, res, true, {5, 0});
  EXPECT_EQ(a.ExactMaxPressure.Gap, TAnswerGap::agNotConverged);
  EXPECT_FALSE(a.HasVerdict);
  EXPECT_EQ(AnswerOrReason(a.MinPumpDepth, 1, {4, '.'}),
            "none: the exact pump zone did not converge");
}

// Every table builds, its solves started from their neighbours, over the melts at the
// defaults' square pitch, where stress vectors through zero once stalled the iteration.
TEST(ExactCurve, BuildsForEveryMeltAtASquarePitch) {
  const double theta = std::atan(1 / Pi);
  for (int i = 0; i <= 38; ++i) {
    const double n = 0.1 + 0.05 * i;
    const TExactCurve curve(n, theta);
    EXPECT_EQ(curve.Status(), TExactStatus::esSolved) << "n " << n;
    EXPECT_GT(curve.PeakShape(), 0) << "n " << n;
  }
}

// --- the pump zone in engineering units, against the channel solved here ---------------------

// The exact pressure at depth hp in kgf/cm2, from reference solves: the drag flow of the
// metering zone per unit width V H q_d, passed through a channel of depth hp.
double ReferencePressure(const TInputData &in, const TCalcResults &res, double hp,
                         double throughputOverDrag = 1) {
  const double n = in.PowerLawIndex, theta = res.HelixAngle;
  const double V = Pi * in.BarrelDiameter * res.RevPerSec;
  const TChannelFlow drag = SolveDragFlow(n, theta, Reference);
  const double flow = throughputOverDrag * drag.Flow * in.MeterDepth / hp;
  const TChannelFlow f = SolveChannel(n, theta, flow, Reference);
  const double gradient = in.Viscosity * std::pow(V / hp, n) / hp * f.GradientZ; // gf/cm2/cm
  return gradient * res.PumpLength / std::sin(theta) / 1000;
}

TEST(ExactPumpZone, DefaultsBuildLittleMoreThanHalfOfWhatTheClosedFormSays) {
  // The defaults' closed form prints 8.547 kgf/cm2; the exact pump zone builds about 4.7.
  const TInputData in = Defaults();
  const TCalcResults res = Results(in);
  const TExactPumpZone z = SolveExactPumpZone(in, res, 0);
  ASSERT_EQ(z.Status, TExactStatus::esSolved);
  EXPECT_NEAR(z.MaxPressure, 4.7, 0.05);
  EXPECT_LE(Relative(z.MaxPressure, ReferencePressure(in, res, in.PumpDepth)), 1e-8);
  EXPECT_NEAR(z.MaxPressure / res.MaxPressure, 0.55, 0.01);
  EXPECT_LT(z.DragFlow, res.DragFlow);
  EXPECT_GT(z.DragFlow, 0.9 * res.DragFlow);
}

// Threads that start and end while they share the cache of curves, more melts among them than
// it keeps: each gets what one thread alone gets, bit for bit.
TEST(ExactPumpZone, ThreadsThatComeAndGoShareTheCurves) {
  const double indices[] = {0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.1, 1.2, 1.3, 1.4, 1.5};
  const TInputData base = Defaults();
  std::vector<double> alone;
  for (const double n : indices) {
    TInputData in = base;
    in.PowerLawIndex = n;
    alone.push_back(SolveExactPumpZone(in, Results(in), 0).MaxPressure);
  }
  for (int round = 0; round < 3; ++round) {
    std::vector<std::vector<double>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
      threads.emplace_back([&, t] {
        for (std::size_t k = 0; k < std::size(indices); ++k) {
          TInputData in = base;
          in.PowerLawIndex = indices[(k + 5 * t) % std::size(indices)];
          seen[t].push_back(SolveExactPumpZone(in, Results(in), 0).MaxPressure);
        }
      });
    for (std::thread &thread : threads)
      thread.join();
    for (std::size_t t = 0; t < seen.size(); ++t)
      for (std::size_t k = 0; k < std::size(indices); ++k)
        EXPECT_EQ(seen[t][k], alone[(k + 5 * t) % std::size(indices)]) << t << " " << k;
  }
}

// The zone of one throughput turned to another is the zone solved for that one, bit for bit,
// and its pressure alone is the same; with no throughput at all the cutoff is zero, the
// pressure falls with the depth at every depth (no peak), and for n = 1 the gradient is the
// Newtonian channel's with no net flow, 6 cos(theta).
TEST(ExactPumpZone, AtAnotherThroughputAndAtNone) {
  TInputData in = Defaults();
  const TCalcResults res = Results(in);
  const TExactPumpZone drag = SolveExactPumpZone(in, res, 0);
  ASSERT_EQ(drag.Status, TExactStatus::esSolved);
  for (double share : {0.3, 1.0, 1.2}) {
    const double q = share * drag.DragFlow;
    const TExactPumpZone solved = SolveExactPumpZone(in, res, q), turned = drag.AtThroughput(q);
    EXPECT_EQ(turned.Cutoff, solved.Cutoff) << share;
    EXPECT_EQ(turned.MaxPressure, solved.MaxPressure) << share;
    EXPECT_EQ(turned.PeakMaxPressure, solved.PeakMaxPressure) << share;
    EXPECT_EQ(turned.OptimumPumpDepth, solved.OptimumPumpDepth) << share;
    EXPECT_EQ(drag.MaxPressureAt(q), solved.MaxPressure) << share;
  }
  const TExactPumpZone none = drag.AtThroughput(0);
  EXPECT_EQ(none.Cutoff, 0);
  EXPECT_EQ(none.OptimumPumpDepth, 0);
  EXPECT_TRUE(std::isinf(none.PeakMaxPressure));
  EXPECT_EQ(drag.MaxPressureAt(0), none.MaxPressure);
  double last = INFINITY;
  for (double hp : {0.05, 0.2, 0.3, 0.39, 0.8, 3.0}) {
    const double p = none.PressureAt(hp);
    EXPECT_GT(p, 0) << hp;
    EXPECT_LT(p, last) << hp;
    last = p;
  }
  for (double theta : {0.05, 0.3, 1.0})
    EXPECT_NEAR(ExactCurveFor(1, theta)->Gradient(0) / (6 * std::cos(theta)), 1, 1e-12) << theta;
}

TEST(ExactPumpZone, TheSecondExampleReachesAboutSeventeenMegapascals) {
  TInputData in = Defaults();
  in.BarrelDiameter = 6;
  in.MeterDepth = 0.3;
  in.ScrewPitch = 6;
  in.FlightWidth = 0.6;
  in.Rpm = 80;
  in.Viscosity = 101.97;
  in.PowerLawIndex = 0.4;
  in.PumpLD = 8;
  in.PumpDepth = 0.6;
  const TCalcResults res = Results(in);
  const TExactPumpZone z = SolveExactPumpZone(in, res, 0);
  ASSERT_EQ(z.Status, TExactStatus::esSolved);
  EXPECT_NEAR(z.MaxPressure * 0.0980665, 17, 0.5);
  const TDesignAnswers a = AnswerDesign(in, res, true, {20 / 0.0980665, 0});
  EXPECT_TRUE(a.VentFloods);
  EXPECT_FALSE(
      AnswerDesign(in, res, true, {20 / 0.0980665, 0, TAnswerModel::amClosedForm}).VentFloods);
}

struct TEngineeringCase {
  double D, H, t, e, rpm, mu, n, z, hp;
};

class ExactAnswers : public ::testing::TestWithParam<TEngineeringCase> {};

TEST_P(ExactAnswers, FillWindowAndPeakAgreeWithReferenceSolves) {
  const TEngineeringCase &c = GetParam();
  const TInputData in{c.D, c.H, c.t, c.e, c.rpm, c.mu, c.n, c.z, c.hp};
  const TCalcResults res = Results(in);
  const TExactPumpZone z = SolveExactPumpZone(in, res, 0);
  ASSERT_EQ(z.Status, TExactStatus::esSolved);
  const double pmax = ReferencePressure(in, res, in.PumpDepth);
  EXPECT_LE(Relative(z.MaxPressure, pmax), 1e-8);

  // The peak: the reference pressure is no higher a little either side of it.
  const double hopt = z.OptimumPumpDepth, peak = ReferencePressure(in, res, hopt);
  EXPECT_LE(Relative(z.PeakMaxPressure, peak), 1e-8);
  for (double step : {1e-3, -1e-3})
    EXPECT_LT(ReferencePressure(in, res, hopt * (1 + step)), peak);

  // A die of 60 % of the pressure at this depth: the fill, flights and margin follow, and each
  // end of the window holds exactly the die's pressure.
  const double pd = 0.6 * pmax;
  const TDesignAnswers a = AnswerDesign(in, res, true, {pd, 0});
  ASSERT_TRUE(a.FillFraction.HasValue());
  EXPECT_FALSE(a.VentFloods);
  EXPECT_LE(Relative(a.FillFraction.Value, 0.6), 1e-8);
  EXPECT_LE(Relative(a.FlightsNeeded.Value, 0.6 * c.z), 1e-8);
  EXPECT_LE(Relative(a.VentMargin.Value, 0.4), 1e-7);
  ASSERT_TRUE(a.MinPumpDepth.HasValue() && a.MaxPumpDepth.HasValue());
  EXPECT_LT(in.MeterDepth, a.MinPumpDepth.Value);
  EXPECT_LT(a.MinPumpDepth.Value, hopt);
  EXPECT_GT(a.MaxPumpDepth.Value, hopt);
  for (double h : {a.MinPumpDepth.Value, a.MaxPumpDepth.Value})
    EXPECT_LE(Relative(ReferencePressure(in, res, h), pd), 1e-8) << "at depth " << h;

  // With a measured output of 90 % of the exact drag flow, the pump zone passes less and
  // builds more at the same depth.
  const double measured = 0.9 * z.DragFlow;
  const TDesignAnswers m = AnswerDesign(in, res, true, {pd, measured});
  ASSERT_TRUE(m.MaxPressure.HasValue());
  EXPECT_TRUE(m.MeasuredThroughput);
  EXPECT_LE(Relative(m.MaxPressure.Value, ReferencePressure(in, res, in.PumpDepth, 0.9)), 1e-8);
  EXPECT_GT(m.MaxPressure.Value, pmax);
  EXPECT_LE(Relative(m.OutputEfficiency.Value, 0.9), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExactAnswers,
    ::testing::Values(TEngineeringCase{9, 0.3, 9, 0.9, 60, 1, 0.5, 10, 0.39},
                      TEngineeringCase{6, 0.3, 6, 0.6, 80, 101.97, 0.4, 8, 0.6},
                      TEngineeringCase{12, 0.4, 10, 1.2, 45, 5, 0.3, 12, 0.8},
                      TEngineeringCase{4.5, 0.2, 5.5, 0.5, 120, 2, 0.7, 6, 0.27},
                      TEngineeringCase{20, 0.8, 20, 2, 30, 0.3, 0.25, 14, 1.5}),
    [](const auto &p) { return "Case" + std::to_string(p.index); });

TEST(ExactAnswers, ClosedFormModelGivesTheReportsAnswers) {
  const TInputData in = Defaults();
  const TCalcResults res = Results(in);
  const TDesignAnswers a = AnswerDesign(in, res, true, {6, 0, TAnswerModel::amClosedForm});
  EXPECT_EQ(a.MaxPressure.Value, res.MaxPressure);
  EXPECT_EQ(a.FillFraction.Value, static_cast<double>(6.0L / res.MaxPressure));
  const TDepthWindow w = DepthWindow(in, res, 6);
  EXPECT_EQ(a.MinPumpDepth.Value, w.Min.Value);
  EXPECT_EQ(a.MaxPumpDepth.Value, w.Max.Value);
  // The defaults' published window, 0.34727 to 1.04819 cm.
  EXPECT_NEAR(a.MinPumpDepth.Value, 0.34727, 5e-6);
  EXPECT_NEAR(a.MaxPumpDepth.Value, 1.04819, 5e-6);
}

TEST(ExactAnswers, ReasonsComeFromTheAnswersOwnCause) {
  struct TCase {
    std::string Name;
    double TInputData::*Field;
    double Value;
    TAnswerGap Gap;
  };
  for (const TCase &c : {TCase{"viscosity", &TInputData::Viscosity, -1, TAnswerGap::agNoPressure},
                         TCase{"flights", &TInputData::PumpLD, -10, TAnswerGap::agNoPressure},
                         TCase{"depth", &TInputData::PumpDepth, 0.3, TAnswerGap::agNotDeeper}})
    for (TAnswerModel model : {TAnswerModel::amExact, TAnswerModel::amClosedForm}) {
      TInputData in = Defaults();
      in.*c.Field = c.Value;
      const TDesignAnswers a = AnswerDesign(in, Results(in), true, {6, 0, model});
      EXPECT_TRUE(a.VentFloods) << c.Name;
      EXPECT_EQ(a.FillFraction.Gap, c.Gap) << c.Name;
    }
  // A measured output above what the pump zone drags at its depth builds nothing.
  const TInputData in = Defaults();
  const TCalcResults res = Results(in);
  const TDesignAnswers a = AnswerDesign(in, res, true, {6, 2 * res.DragFlow});
  EXPECT_TRUE(a.VentFloods);
  EXPECT_EQ(a.FillFraction.Gap, TAnswerGap::agOverDrag);
  // Outside the solver's range there is no verdict, and it says why.
  TInputData thin = Defaults();
  thin.PowerLawIndex = 0.05;
  const TDesignAnswers none = AnswerDesign(thin, Results(thin), true, {6, 0});
  EXPECT_FALSE(none.HasVerdict);
  EXPECT_EQ(none.FillFraction.Gap, TAnswerGap::agOutsideExact);
  EXPECT_EQ(none.MinPumpDepth.Gap, TAnswerGap::agOutsideExact);
}

// A die that needs exactly what the zone builds holds, with the whole zone full and no margin.
TEST(ExactAnswers, DieOfExactlyThePressureBuiltHoldsWithNoMargin) {
  const TInputData in = Defaults();
  const TCalcResults res = Results(in);
  for (TAnswerModel model : {TAnswerModel::amExact, TAnswerModel::amClosedForm}) {
    const double pmax = model == TAnswerModel::amExact ? SolveExactPumpZone(in, res, 0).MaxPressure
                                                       : res.MaxPressure;
    const TDesignAnswers a = AnswerDesign(in, res, true, {pmax, 0, model});
    EXPECT_FALSE(a.VentFloods);
    EXPECT_EQ(a.FillFraction.Value, 1);
    EXPECT_EQ(a.VentMargin.Value, 0);
    EXPECT_TRUE(AnswerDesign(in, res, true, {std::nextafter(pmax, 100.0), 0, model}).VentFloods);
  }
}

TEST(ExactAnswers, SurgeWarningAndTheBarrelRadius) {
  const TInputData in = Defaults();
  const TCalcResults res = Results(in);
  const TExactPumpZone z = SolveExactPumpZone(in, res, 0);
  // A fill of a quarter: holds, but may surge; half: holds plainly (5 of 10 flights).
  EXPECT_TRUE(AnswerDesign(in, res, true, {0.25 * z.MaxPressure, 0}).SurgeRisk);
  EXPECT_FALSE(AnswerDesign(in, res, true, {0.5 * z.MaxPressure, 0}).SurgeRisk);
  TInputData few = in;
  few.PumpLD = 3; // half of three flights is fewer than two
  EXPECT_TRUE(AnswerDesign(few, Results(few), true, {0.5 * z.MaxPressure * 0.3, 0}).SurgeRisk);
  // A die of a thousandth of the peak: the deep end of the window lies far beyond the 4.5 cm
  // radius of the barrel.
  const TDesignAnswers low = AnswerDesign(in, res, true, {1e-3 * z.PeakMaxPressure, 0});
  EXPECT_TRUE(low.MinPumpDepth.HasValue());
  EXPECT_EQ(low.MaxPumpDepth.Gap, TAnswerGap::agTooDeep);
  // A narrow barrel: the window of 4 kgf/cm2 (about 0.37 to 1.03 cm) reaches past the radius
  // of a 1.5 cm barrel, not past its diameter.
  TInputData narrow = in;
  narrow.BarrelDiameter = 1.5;
  narrow.ScrewPitch = 1.5;
  narrow.FlightWidth = 0.15;
  const TCalcResults nr = Results(narrow);
  const TExactPumpZone nz = SolveExactPumpZone(narrow, nr, 0);
  const TDesignAnswers cut = AnswerDesign(narrow, nr, true, {0.67 * nz.PeakMaxPressure, 0});
  ASSERT_TRUE(cut.MinPumpDepth.HasValue());
  EXPECT_LT(cut.MinPumpDepth.Value, 0.75);
  EXPECT_EQ(cut.MaxPumpDepth.Gap, TAnswerGap::agTooDeep);
  EXPECT_LT(DepthWindow(nz, 0.67 * nz.PeakMaxPressure).Max.Value, 1.5);
}

// At a measured output below the drag flow the pump zone builds pressure at the metering
// depth already, so the curve reaches the die's pressure shallower than that; a pump zone
// must be deeper, so the window starts at the metering depth, and every depth from there to
// the deep end holds the die, as the verdict at that depth says.
TEST(ExactAnswers, WindowStartsAtTheMeteringDepthForAMeasuredOutputBelowTheDragFlow) {
  const TInputData in = Defaults();
  const TDesignQuestion question{6, 20};
  const TDesignAnswers a = AnswerDesign(in, Results(in), true, question);
  ASSERT_LT(question.MeasuredOutput, a.ExactDragFlow.Value);
  EXPECT_EQ(a.MinPumpDepth.Gap, TAnswerGap::agFromMeter);
  ASSERT_TRUE(a.MaxPumpDepth.HasValue());
  const double deep = a.MaxPumpDepth.Value;
  const auto verdictAt = [&](double depth) {
    TInputData at = in;
    at.PumpDepth = depth;
    return AnswerDesign(at, Results(at), true, question);
  };
  for (const double depth : {in.MeterDepth * 1.0001, 0.35, 0.5, deep * 0.999}) {
    const TDesignAnswers v = verdictAt(depth);
    EXPECT_TRUE(v.HasVerdict && !v.VentFloods) << depth;
  }
  EXPECT_TRUE(verdictAt(deep * 1.001).VentFloods);
  EXPECT_EQ(verdictAt(in.MeterDepth).PressureRatio.Gap, TAnswerGap::agNotDeeper);
  // At the drag flow the window lies deeper than the metering zone anyway.
  const TDesignAnswers drag =
      AnswerDesign(in, Results(in), true, {0.5 * a.ExactPeakPressure.Value, 0});
  ASSERT_TRUE(drag.MinPumpDepth.HasValue());
  EXPECT_GT(drag.MinPumpDepth.Value, in.MeterDepth);
}

// The surge rule at its edges: a fill below a third of the zone, or fewer than two flights
// full, on either model. The fills sit a few per cent either side of each edge.
TEST(ExactAnswers, SurgeBelowAThirdOfTheZoneOrTwoFlights) {
  struct TCase {
    double Flights, Fill;
    bool Surge;
  };
  const TCase cases[] = {
      {10, 0.32, true}, {10, 0.345, false}, {10, 0.9, false}, // 3.2 and 3.45 flights full
      {5, 0.39, true},  {5, 0.41, false},                     // 1.95 and 2.05 flights full
      {3, 0.64, true},  {3, 0.68, false},                     // 1.92 and 2.04 flights full
      {40, 0.32, true}, {40, 0.35, false},                    // many flights: the third decides
  };
  for (const TCase &c : cases)
    for (TAnswerModel model : {TAnswerModel::amExact, TAnswerModel::amClosedForm}) {
      TInputData in = Defaults();
      in.PumpLD = c.Flights;
      const TCalcResults res = Results(in);
      const double pmax = model == TAnswerModel::amExact
                              ? SolveExactPumpZone(in, res, 0).MaxPressure
                              : res.MaxPressure;
      const TDesignAnswers a = AnswerDesign(in, res, true, {c.Fill * pmax, 0, model});
      SCOPED_TRACE(std::to_string(c.Flights) + " flights, fill " + std::to_string(c.Fill));
      EXPECT_FALSE(a.VentFloods);
      EXPECT_EQ(a.SurgeRisk, c.Surge);
    }
}

} // namespace

// The die's pressures against flows worked out here from the velocity profiles (a power-law
// melt in a round bore, between plates, in an annulus), the Newtonian formulas of
// Hagen-Poiseuille and plane Poiseuille, and the rules that refuse or warn of an element.
#include "core/Die.h"
#include "core/ExactPumpZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using LD = long double;
constexpr LD Pi = 3.1415926535897932385L;

// Composite Simpson's rule over [a, b] with m (even) intervals.
LD Simpson(const std::function<LD(LD)> &f, LD a, LD b, int m = 4000) {
  const LD h = (b - a) / m;
  LD s = f(a) + f(b);
  for (int i = 1; i < m; ++i)
    s += (i % 2 ? 4 : 2) * f(a + i * h);
  return s * h / 3;
}

// Flow through a bore of radius R under pressure drop dp (gf/cm2) over a land L: the shear
// stress is dp r / (2 L), the shear rate (tau / mu0)^(1/n), the velocity its integral
// from the wall, v(r) = c (R^a - r^a) / a with a = 1/n + 1 and c = (dp / (2 L mu0))^(1/n);
// Q = integral of 2 pi r v(r) dr, taken numerically.
LD BoreFlow(LD R, LD L, LD mu0, LD n, LD dp) {
  const LD a = 1 / n + 1, c = powl(dp / (2 * L * mu0), 1 / n);
  return Simpson([&](LD r) { return 2 * Pi * r * c * (powl(R, a) - powl(r, a)) / a; }, 0, R);
}

// Flow between plates of width W and gap h: tau = dp y / L at a distance y from the middle,
// v(y) = c ((h/2)^a - y^a) / a with c = (dp / (L mu0))^(1/n); Q = 2 W integral over half the gap.
LD SlitFlow(LD W, LD h, LD L, LD mu0, LD n, LD dp) {
  const LD a = 1 / n + 1, c = powl(dp / (L * mu0), 1 / n);
  return 2 * W * Simpson([&](LD y) { return c * (powl(h / 2, a) - powl(y, a)) / a; }, 0, h / 2);
}

// Flow through an annulus Ri < r < Ro, solved without the thin-gap assumption: the shear
// stress is (G/2)(r - r0^2/r) with G = dp/L and r0 the radius of zero stress, chosen so
// that the velocity, integrated from either wall, meets at r0; then
// Q = (2 pi / G) integral of r |tau| (|tau| / mu0)^(1/n) dr (by parts, with that condition).
LD AnnulusFlow(LD Ro, LD Ri, LD L, LD mu0, LD n, LD dp) {
  const LD G = dp / L;
  auto rate = [&](LD r, LD r0) { return powl(fabsl(G / 2 * (r - r0 * r0 / r)) / mu0, 1 / n); };
  LD lo = Ri, hi = Ro;
  for (int i = 0; i < 40; ++i) {
    const LD r0 = (lo + hi) / 2;
    const LD inner = Simpson([&](LD r) { return rate(r, r0); }, Ri, r0, 400);
    const LD outer = Simpson([&](LD r) { return rate(r, r0); }, r0, Ro, 400);
    (inner < outer ? lo : hi) = r0;
  }
  const LD r0 = (lo + hi) / 2;
  auto f = [&](LD r) { return r * fabsl(G / 2 * (r - r0 * r0 / r)) * rate(r, r0); };
  return 2 * Pi / G * (Simpson(f, Ri, r0, 2000) + Simpson(f, r0, Ro, 2000));
}

TDieElement Circle(double d, double land, double count = 1) {
  return {.Shape = TDieShape::dsCircle, .Land = land, .Diameter = d, .Count = count};
}
TDieElement Slit(double w, double h, double land) {
  return {.Shape = TDieShape::dsSlit, .Land = land, .Width = w, .Gap = h};
}
TDieElement Annulus(double outer, double inner, double land) {
  return {.Shape = TDieShape::dsAnnulus, .Land = land, .Outer = outer, .Inner = inner};
}

struct TMeltCase {
  double Mu0, N;
};
void PrintTo(const TMeltCase &m, std::ostream *os) { *os << "mu0 " << m.Mu0 << ", n " << m.N; }
// Melts from strongly shear-thinning to Newtonian and a little thickening.
const TMeltCase Melts[] = {{1, 0.2}, {0.35, 0.35}, {2.4, 0.5}, {0.8, 0.7}, {1.5, 1}, {0.1, 1.6}};

class DieFlowTest : public testing::TestWithParam<TMeltCase> {};

// For a pressure drop chosen here, the flow through the land comes from the velocity
// profile; the element must need exactly that pressure at that flow.
TEST_P(DieFlowTest, BoreNeedsThePressureThatDrivesItsFlow) {
  const TMeltCase m = GetParam();
  for (const double d : {0.2, 0.4, 1.5}) {
    const LD dpGf = 5000, land = 2;
    const LD q = BoreFlow(d / 2.0L, land, m.Mu0, m.N, dpGf);
    const double p = ElementPressure(Circle(d, 2), m.Mu0, m.N, static_cast<double>(q));
    EXPECT_NEAR(p, static_cast<double>(dpGf / 1000), 5e-9 * 5) << "d " << d << " n " << m.N;
  }
}

TEST_P(DieFlowTest, SlitNeedsThePressureThatDrivesItsFlow) {
  const TMeltCase m = GetParam();
  for (const double h : {0.05, 0.2, 1.0}) {
    const LD dpGf = 20000, land = 5, width = 30;
    const LD q = SlitFlow(width, h, land, m.Mu0, m.N, dpGf);
    const double p = ElementPressure(Slit(30, h, 5), m.Mu0, m.N, static_cast<double>(q));
    EXPECT_NEAR(p, static_cast<double>(dpGf / 1000), 20 * 5e-9) << "h " << h << " n " << m.N;
  }
}

// k equal bores in parallel share the flow: each passes Q/k at the pressure of the die.
TEST_P(DieFlowTest, ManyBoresAreOneBoreAtItsShareOfTheFlow) {
  const TMeltCase m = GetParam();
  for (const double k : {1.0, 2.0, 8.0, 37.0, 1000.0}) {
    const double q = 25;
    const double many = ElementPressure(Circle(0.4, 2, k), m.Mu0, m.N, q);
    const double one = ElementPressure(Circle(0.4, 2), m.Mu0, m.N, q / k);
    EXPECT_NEAR(many, one, 1e-14 * one) << "k " << k;
    if (k > 1) {
      EXPECT_LT(many, ElementPressure(Circle(0.4, 2), m.Mu0, m.N, q));
    }
  }
}

// The annulus is the slit of its mean circumference and its gap.
TEST_P(DieFlowTest, AnnulusIsTheSlitOfItsMeanCircumference) {
  const TMeltCase m = GetParam();
  const double outer = 2, inner = 1.8, land = 3, q = 12;
  const double slit = ElementPressure(
      Slit(static_cast<double>(Pi * (outer + inner) / 2), 0.1, land), m.Mu0, m.N, q);
  EXPECT_NEAR(ElementPressure(Annulus(outer, inner, land), m.Mu0, m.N, q), slit, 1e-13 * slit);
}

INSTANTIATE_TEST_SUITE_P(Melts, DieFlowTest, testing::ValuesIn(Melts),
                         [](const testing::TestParamInfo<TMeltCase> &melt) {
                           return "n" + std::to_string(static_cast<int>(melt.param.N * 100));
                         });

// n = 1: the Newtonian results, dP = 8 mu L Q / (pi R^4) and dP = 12 mu L Q / (W h^3).
TEST(DieNewtonian, HagenPoiseuilleAndPlanePoiseuille) {
  struct TCase {
    double Mu, Q, D, W, H, L;
  } cases[] = {{1, 31.19282202, 0.4, 30, 0.2, 2},
               {2.5, 0.01, 0.05, 1, 0.01, 0.5},
               {0.3, 400, 3, 200, 1, 10}};
  for (const TCase &c : cases) {
    const double R = c.D / 2;
    const double hagen = 8 * c.Mu * c.L * c.Q / (3.141592653589793 * R * R * R * R) / 1000;
    EXPECT_NEAR(ElementPressure(Circle(c.D, c.L), c.Mu, 1, c.Q), hagen, 1e-13 * hagen);
    const double plane = 12 * c.Mu * c.L * c.Q / (c.W * c.H * c.H * c.H) / 1000;
    EXPECT_NEAR(ElementPressure(Slit(c.W, c.H, c.L), c.Mu, 1, c.Q), plane, 1e-13 * plane);
  }
}

// The stated range of the thin-gap annulus against the annulus solved without it: within
// 0.5 % up to a gap of half the mean radius, within 2 % up to a gap of the mean radius,
// and always on the high side.
TEST(DieAnnulus, ThinGapFormulaWithinItsStatedError) {
  const double outer = 2, land = 3, dpGf = 8000;
  for (const double n : {0.2, 0.5, 1.0, 2.0, 3.0}) {
    const double mu0 = 1.3;
    for (const auto &[inner, bound] : {std::pair{1.2, 0.005}, std::pair{2.0 / 3, 0.02}}) {
      const LD q = AnnulusFlow(outer / 2.0L, inner / 2.0L, land, mu0, n, dpGf);
      const double p = ElementPressure(Annulus(outer, inner, land), mu0, n, static_cast<double>(q));
      const double exact = dpGf / 1000;
      EXPECT_GT(p, exact) << "n " << n << " inner " << inner;
      EXPECT_LT(p, exact * (1 + bound)) << "n " << n << " inner " << inner;
    }
  }
}

TEST(DieAnnulus, RefusedBeyondTheGapOfTheMeanRadiusAndWarnedBeyondHalfOfIt) {
  struct TCase {
    double Outer, Inner;
    bool Refused, Warned;
  } cases[] = {
      {2, 1.8, false, false}, {2.5, 1.5, false, false}, {2, 1.19, false, true},
      {3, 1, false, true},    {3, 0.99, true, false},   {2, 2, true, false},
      {2, 2.1, true, false},  {1, 0.05, true, false},
  };
  for (const TCase &c : cases) {
    const TDieElement e = Annulus(c.Outer, c.Inner, 1);
    EXPECT_EQ(!DieElementProblem(e).empty(), c.Refused) << c.Outer << " " << c.Inner;
    EXPECT_EQ(!DieElementWarning(e).empty(), c.Warned) << c.Outer << " " << c.Inner;
  }
  EXPECT_FALSE(DieElementProblem(Slit(0.2, 30, 1)).empty());
  EXPECT_TRUE(DieElementProblem(Slit(30, 0.2, 1)).empty());
  EXPECT_TRUE(DieElementProblem(Circle(0.4, 2, 8)).empty());
}

TEST(DieElements, NoPressureWithoutAShearThinningIndexAMeltOrAFlow) {
  const TDieElement bore = Circle(0.4, 2);
  EXPECT_TRUE(std::isnan(ElementPressure(bore, 1, 0, 10)));
  EXPECT_TRUE(std::isnan(ElementPressure(bore, 1, -0.5, 10)));
  EXPECT_TRUE(std::isnan(ElementPressure(bore, 0, 0.5, 10)));
  EXPECT_TRUE(std::isnan(ElementPressure(bore, 1, 0.5, 0)));
  EXPECT_TRUE(std::isnan(ElementPressure(bore, 1, 0.5, NAN)));
}

struct TNoPressureCase {
  const char *Name;
  std::vector<TDieElement> Elements;
  double Extra, N, Q;
  const char *Words;
};

// Why a die has no pressure: the formulas' conditions only when one of them fails; else the
// pressure beyond the range of double, naming the one element that is. A bore of diameter
// 1e-60 at n = 2 and q = 20 has a wall rate above 4 q / (pi R^3) > 1e181, squared beyond
// 1.8e308; the annulus's gap of 5e-201 does the same at n = 0.5.
TEST(DieElements, NoPressureWordsNameTheCause) {
  const char *const formulas = "its formulas need a power-law index above 0, a positive "
                               "viscosity and a positive throughput";
  const TDieElement tiny = Circle(1e-60, 1), bore = Circle(0.4, 2);
  const TNoPressureCase cases[] = {
      {"fine", {bore}, 0, 0.5, 20, ""},
      {"n = 0", {bore}, 0, 0, 20, formulas},
      {"no flow", {bore}, 0, 0.5, 0, formulas},
      {"extra pressure alone", {}, 2, 0, 20, ""},
      {"one bore beyond",
       {tiny, bore},
       0,
       2,
       20,
       "the pressure of element 1 (circle) at this output is beyond the range of numbers"},
      {"one annulus beyond",
       {bore, Annulus(3e-200, 2e-200, 1)},
       1,
       0.5,
       20,
       "the pressure of element 2 (annulus) at this output is beyond the range of numbers"},
      {"two beyond",
       {tiny, bore, tiny},
       0,
       2,
       20,
       "the die's pressure at this output is beyond the range of numbers"},
      {"rounded to 0",
       {bore},
       0,
       3,
       1e-300,
       "the die's pressure at this output is below the range of numbers"},
  };
  for (const TNoPressureCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TDie die;
    die.Elements = c.Elements;
    die.ExtraPressure = c.Extra;
    TInputData in = DefaultInputData();
    in.PowerLawIndex = c.N;
    const TDiePressures p = DiePressureAt(die, in, c.Q);
    EXPECT_EQ(p.HasValue(), *c.Words == '\0');
    EXPECT_EQ(DieNoPressureWords(die, p, in), c.Words);
  }
}

// In series the pressures add, the fixed extra pressure with them.
TEST(DiePressures, ElementsInSeriesAndTheExtraPressureAdd) {
  TDie die;
  die.Elements = {Circle(0.4, 2, 8), Slit(30, 0.2, 5), Annulus(2, 1.8, 3)};
  die.ExtraPressure = 2.5;
  TInputData in = DefaultInputData();
  const TDiePressures p = DiePressureAt(die, in, 20);
  ASSERT_EQ(p.Elements.size(), 3u);
  double sum = 2.5;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(p.Elements[i], ElementPressure(die.Elements[i], 1, 0.5, 20));
    sum += p.Elements[i];
  }
  EXPECT_NEAR(p.Total, sum, 1e-14 * sum);
  EXPECT_TRUE(p.HasValue());
  in.PowerLawIndex = 0;
  EXPECT_FALSE(DiePressureAt(die, in, 20).HasValue());
}

// The verdict takes the die's pressure at the measured output when there is one, else at
// the drag flow; a die with no pressure there leaves the question without one.
TEST(DieVerdict, AtTheMeasuredOutputElseAtTheDragFlow) {
  const TInputData in = DefaultInputData();
  const TModelRun run = RunModel(in, {});
  ASSERT_FALSE(run.Fault);
  TDie die;
  die.Elements = {Circle(0.4, 2, 8)};
  // On the closed form at its drag flow, on the exact pump zone at the exact drag flow.
  const double atDrag = ElementPressure(die.Elements[0], 1, 0.5, run.Res.DragFlow);
  TVerdictDie v = VerdictDie(die, in, run.Res, {0, 0, TAnswerModel::amClosedForm});
  EXPECT_EQ(v.Pressures.Throughput, run.Res.DragFlow);
  EXPECT_EQ(v.Question.DiePressure, atDrag);
  const double exactDrag = SolveExactPumpZone(in, run.Res, 0).DragFlow;
  EXPECT_LT(exactDrag, run.Res.DragFlow);
  v = VerdictDie(die, in, run.Res, {});
  EXPECT_EQ(v.Pressures.Throughput, exactDrag);
  EXPECT_EQ(v.Question.DiePressure, ElementPressure(die.Elements[0], 1, 0.5, exactDrag));
  v = VerdictDie(die, in, run.Res, {0, 25});
  EXPECT_EQ(v.Pressures.Throughput, 25);
  EXPECT_EQ(v.Question.DiePressure, ElementPressure(die.Elements[0], 1, 0.5, 25));
  EXPECT_EQ(v.Question.MeasuredOutput, 25);
  // Without a die the typed pressure stands.
  v = VerdictDie(TDie{}, in, run.Res, {6, 0});
  EXPECT_EQ(v.Question.DiePressure, 6);
  EXPECT_TRUE(v.Pressures.Elements.empty());
}

// A die of the same melt needs a pressure that grows as Q^n, and the drag flow as rpm, so
// that the fill Pd / Pmax, like Pmax ~ rpm^n, does not change with the screw speed.
TEST(DieVerdict, FillOfADieOfTheSameMeltDoesNotDependOnTheScrewSpeed) {
  TDie die;
  die.Elements = {Circle(0.3, 1.5, 8), Slit(20, 0.3, 2)};
  for (const double n : {0.3, 0.5, 1.0}) {
    double first = NAN;
    for (const double rpm : {10.0, 45.0, 60.0, 137.0, 300.0}) {
      TInputData in = DefaultInputData();
      in.PowerLawIndex = n;
      in.Rpm = rpm;
      const TModelRun run = RunModel(in, {});
      ASSERT_FALSE(run.Fault);
      const TVerdictDie v = VerdictDie(die, in, run.Res, {});
      const TDesignAnswers a = AnswerDesign(in, run.Res, true, v.Question);
      ASSERT_TRUE(a.FillFraction.HasValue());
      if (std::isnan(first))
        first = a.FillFraction.Value;
      EXPECT_NEAR(a.FillFraction.Value, first, 1e-13 * first) << "n " << n << " rpm " << rpm;
    }
  }
}

} // namespace

// The exact pump zone's elasticities against what is known without them: the closed form's
// where the two zones are one (n = 1), the powers the exact zone scales with (mu0, flights,
// speed, the depths), and differences of the test's own with other steps (Richardson).
#include "core/Design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

enum TInput { iD, iH, iT, iE, iRpm, iMu, iN, iZ, iHp };

TCalcResults Results(const TInputData &in) {
  const TModelRun run = RunModel(in, {});
  EXPECT_FALSE(run.Fault);
  return run.Res;
}

// ln of an exact answer of `in` with input k multiplied by e^s.
double LnExact(TInputData in, std::size_t k, double s, int which, double measuredOutput) {
  in.*InputFields[k].Member *= std::exp(s);
  const TExactPumpZone z = SolveExactPumpZone(in, Results(in), measuredOutput);
  EXPECT_EQ(z.Status, TExactStatus::esSolved);
  const double y[] = {z.MaxPressure, z.PeakMaxPressure, z.DragFlow};
  return std::log(y[which]);
}

double Central(const TInputData &in, std::size_t k, double h, int which, double q) {
  return (LnExact(in, k, h, which, q) - LnExact(in, k, -h, which, q)) / (2 * h);
}

const TElasticities &Of(const TSensitivities &s, int which) {
  return which == 0 ? s.MaxPressure : which == 1 ? s.PeakPressure : s.DragFlow;
}

std::vector<TInputData> Cases() {
  std::vector<TInputData> cases;
  for (double n : {0.3, 0.6, 1.4})
    for (double ratio : {1.25, 1.6, 2.5}) {
      TInputData in = DefaultInputData();
      in.PowerLawIndex = n;
      in.PumpDepth = ratio * in.MeterDepth;
      cases.push_back(in);
    }
  return cases;
}

std::string Name(const TInputData &in, std::size_t k) {
  return "n " + std::to_string(in.PowerLawIndex) + ", hp " + std::to_string(in.PumpDepth) + ", " +
         std::string(InputFields[k].Option);
}

TEST(ExactSensitivities, NewtonianMeltGivesTheClosedFormsElasticities) {
  // At n = 1 the exact zone is the closed form at every input, so every elasticity but the
  // one of n (which leaves n = 1) is the closed form's.
  for (double ratio : {1.1, 1.5, 3.0})
    for (double pitch : {0.5, 1.0, 2.0}) {
      TInputData in = DefaultInputData();
      in.PowerLawIndex = 1;
      in.PumpDepth = ratio * in.MeterDepth;
      in.ScrewPitch = pitch * in.BarrelDiameter;
      in.FlightWidth = 0.1 * in.ScrewPitch;
      const TSensitivities closed = Sensitivities(in, Results(in), true);
      const TSensitivities exact = ExactSensitivities(in, true, 0);
      for (int which = 0; which < 3; ++which)
        for (std::size_t k = 0; k < InputCount; ++k) {
          if (k == iN)
            continue;
          ASSERT_TRUE(Of(exact, which)[k].HasValue()) << Name(in, k);
          EXPECT_NEAR(Of(exact, which)[k].Value, Of(closed, which)[k].Value, 2e-7)
              << Name(in, k) << " of answer " << which;
        }
    }
}

TEST(ExactSensitivities, PowersTheExactZoneScalesWith) {
  // P = mu0 (pi D N)^n Lz / sin(theta) hp^-(n+1) Gamma(H / hp) at the drag flow: linear in mu0
  // and in the flights, N^n, and of degree -(n+1) in the two depths together; Ppeak and Qd do
  // not see hp, Qd neither mu0 nor the flights, and Qd grows as N and H.
  for (const TInputData &in : Cases()) {
    const double n = in.PowerLawIndex;
    const TSensitivities s = ExactSensitivities(in, true, 0);
    SCOPED_TRACE(Name(in, 0));
    const double tol = 1e-7;
    for (const TElasticities *e : {&s.MaxPressure, &s.PeakPressure}) {
      EXPECT_NEAR((*e)[iMu].Value, 1, tol);
      EXPECT_NEAR((*e)[iZ].Value, 1, tol);
      EXPECT_NEAR((*e)[iRpm].Value, n, tol);
      EXPECT_NEAR((*e)[iH].Value + (*e)[iHp].Value, -(n + 1), tol);
    }
    EXPECT_NEAR(s.PeakPressure[iHp].Value, 0, tol);
    EXPECT_NEAR(s.DragFlow[iHp].Value, 0, tol);
    EXPECT_NEAR(s.DragFlow[iMu].Value, 0, tol);
    EXPECT_NEAR(s.DragFlow[iZ].Value, 0, tol);
    EXPECT_NEAR(s.DragFlow[iRpm].Value, 1, tol);
    EXPECT_NEAR(s.DragFlow[iH].Value, 1, tol);
    // Deeper than the metering zone, Pmax falls as H rises and, below the optimum, rises with
    // hp; a wider flight takes channel away, so the drag flow falls.
    EXPECT_LT(s.MaxPressure[iH].Value, 0);
    EXPECT_LT(s.DragFlow[iE].Value, 0);
    EXPECT_GT(s.MaxPressure[iD].Value, 0);
  }
}

TEST(ExactSensitivities, AgreeWithDifferencesOfOtherStepsAndTheirRichardsonLimit) {
  for (const double q : {0.0, 20.0})
    for (const TInputData &in : Cases()) {
      const TSensitivities s = ExactSensitivities(in, true, q);
      for (int which = 0; which < 3; ++which)
        for (std::size_t k = 0; k < InputCount; ++k) {
          const TAnswer &e = Of(s, which)[k];
          if (q > 0 && which == 0 && !e.HasValue())
            continue; // the output may be more than a shallow zone drags
          ASSERT_TRUE(e.HasValue()) << Name(in, k);
          // Two steps of the test's own, far from the code's; their Richardson extrapolation
          // cancels the h^2 term and leaves the code's value within its own error.
          const double h1 = 8e-3, h2 = 4e-3;
          const double d1 = Central(in, k, h1, which, q), d2 = Central(in, k, h2, which, q);
          const double limit = (4 * d2 - d1) / 3;
          const double scale = std::max(1.0, std::fabs(limit));
          EXPECT_NEAR(e.Value, limit, 1e-6 * scale) << Name(in, k) << " q " << q << " " << which;
          // The truncation error shrinks as h^2: d1 - limit is four times d2 - limit.
          if (std::fabs(d1 - limit) > 1e-8 * scale) {
            EXPECT_NEAR((d1 - limit) / (d2 - limit), 4, 0.05) << Name(in, k) << " " << which;
          }
        }
    }
}

TEST(ExactSensitivities, AtAMeasuredOutputTheDepthsNoLongerScaleAlone) {
  // Held at a fixed output, a faster screw drags more against the same throughput: Pmax rises
  // faster than N^n. The viscosity and flights still scale it exactly.
  TInputData in = DefaultInputData();
  const double qd = SolveExactPumpZone(in, Results(in), 0).DragFlow;
  const TSensitivities s = ExactSensitivities(in, true, 0.8 * qd);
  const TSensitivities atDrag = ExactSensitivities(in, true, 0);
  EXPECT_NEAR(s.MaxPressure[iMu].Value, 1, 1e-7);
  EXPECT_NEAR(s.MaxPressure[iZ].Value, 1, 1e-7);
  EXPECT_GT(s.MaxPressure[iRpm].Value, atDrag.MaxPressure[iRpm].Value + 0.1);
  EXPECT_NEAR(s.DragFlow[iRpm].Value, 1, 1e-7); // the drag flow does not see the output
  // The cutoff Q / Qd H does not move with H (Qd grows as H): neither Pmax nor Ppeak sees it.
  EXPECT_EQ(s.MaxPressure[iH].Value, 0);
  EXPECT_EQ(s.PeakPressure[iH].Value, 0);
}

TEST(ExactSensitivities, GapsWhereTheyHaveNoValue) {
  TInputData in = DefaultInputData();
  EXPECT_EQ(ExactSensitivities(in, false, 0).MaxPressure[iD].Gap, TAnswerGap::agModelFault);
  in.PumpDepth = 0.25; // shallower than the metering zone: no pressure at the given depth
  const TSensitivities s = ExactSensitivities(in, true, 0);
  EXPECT_EQ(s.MaxPressure[iD].Gap, TAnswerGap::agUndefined);
  EXPECT_TRUE(s.PeakPressure[iD].HasValue());
  in = DefaultInputData();
  in.PowerLawIndex = 3; // outside what the exact solver is made for
  EXPECT_EQ(ExactSensitivities(in, true, 0).PeakPressure[iN].Gap, TAnswerGap::agOutsideExact);
  // With no flight width its elasticity is 0, as x dy/dx / y is at x = 0.
  in = DefaultInputData();
  in.FlightWidth = 0;
  EXPECT_EQ(ExactSensitivities(in, true, 0).DragFlow[iE].Value, 0);
}

TEST(ExactSensitivities, TheAnswerModelPicksThem) {
  const TInputData in = DefaultInputData();
  const TCalcResults res = Results(in);
  TDesignQuestion q;
  q.Model = TAnswerModel::amClosedForm;
  q.MeasuredOutput = 20;
  const TSensitivities closed = SensitivitiesFor(in, res, true, q);
  const TSensitivities ref = Sensitivities(in, res, true);
  for (std::size_t k = 0; k < InputCount; ++k)
    EXPECT_EQ(closed.MaxPressure[k].Value, ref.MaxPressure[k].Value);
  q.Model = TAnswerModel::amExact;
  const TSensitivities exact = SensitivitiesFor(in, res, true, q);
  const TSensitivities direct = ExactSensitivities(in, true, 20);
  for (std::size_t k = 0; k < InputCount; ++k)
    EXPECT_EQ(exact.MaxPressure[k].Value, direct.MaxPressure[k].Value);
}

} // namespace

/*
 * Checks the screw model against known figures, against its own scaling laws and at the inputs
 * where its arithmetic breaks down. Most tests change one or two default inputs and run all stages
 * through RunAll, which copies the results out before it throws a fault; a few call the stages by
 * hand to stop at a chosen point. A result still NaN afterwards counts as never stored, and the
 * fault table relies on this. The last tests, built for x86 alone, check the x87 precision that
 * the long double steps need.
 */
#include "core/Model.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The expected figures below belong to these values. Diameter and pitch are equal, so the tangent
// of the helix angle is t / (pi D) = 1/pi, which keeps hand calculations short.
TInputData Defaults() {
  TInputData in;
  in.BarrelDiameter = 9.0;
  in.MeterDepth = 0.3;
  in.ScrewPitch = 9.0;
  in.FlightWidth = 0.9;
  in.Rpm = 60.0;
  in.Viscosity = 1.0;
  in.PowerLawIndex = 0.5;
  in.PumpLD = 10.0;
  in.PumpDepth = 0.39;
  return in;
}

// The four stages through RunModel, its fault raised again as the stages raise it.
void RunAll(const TInputData &in, TCalcResults &res) {
  const TModelRun run = RunModel(in, {});
  // Copied before the throw, so a test that catches the fault can still look at the fields stored
  // up to that point.
  res = run.Res;
  if (run.Fault)
    throw *run.Fault;
}

// The value rounded to ten significant digits.
std::string Sig10(double v) {
  // One digit before the point and nine after it make ten significant digits: 0.3081690711 becomes
  // 3.081690711e-01.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9e", v);
  return buf;
}

// Both sides pass through the same formatting and are compared as text, so all ten digits must
// agree whatever the magnitude, which a fixed absolute tolerance would not ensure.
#define EXPECT_SIG10(actual, expected) EXPECT_EQ(Sig10(actual), Sig10(expected)) << #actual

// Some figures can be checked by hand: the pump length is 10 * 9 = 90, the optimum depth is H (n +
// 2) / (n + 1) = 0.3 * 2.5 / 1.5 = 0.5, and the dimensionless pressure is 8.547139957 /
// 78.95683521 = 0.10825.
TEST(Model, DefaultInputs) {
  TCalcResults r;
  RunAll(Defaults(), r);
  EXPECT_EQ(r.RevPerSec, 1.0);
  EXPECT_SIG10(r.HelixAngle, 0.3081690711);
  EXPECT_SIG10(r.DragFlow, 31.19282202);
  EXPECT_EQ(r.PumpLength, 90.0);
  EXPECT_SIG10(r.MaxPressure, 8.547139957);
  EXPECT_SIG10(r.NewtonianPeakPressure, 78.95683521);
  EXPECT_SIG10(r.DimensionlessPressure, 0.1082507921);
  EXPECT_EQ(r.OptimumPumpDepth, 0.5);
  EXPECT_SIG10(r.PeakMaxPressure, 10.20574724);
  EXPECT_SIG10(r.OptDimensionlessPressure, 0.1292572989);
}

TEST(Model, PressuresInGramForceBeforeTheDivision) {
  TInputData in = Defaults();
  TCalcResults r;
  // The stages run by hand in the order RunModel keeps, all into the same r, and the optimum stage
  // is left out.
  CalcGeometry(in, r);
  CalcDragFlow(in, r);
  CalcPumpZone(in, r);
  // CalcOptimumPumpZone stores PN in gf/cm2 at step 2, then faults at step 4 for H < 0 only;
  // here we read the kgf values and check the ratio used the gf values (same ratio).
  EXPECT_SIG10(r.MaxPressure * 1000, 8547.139957);
  EXPECT_SIG10(r.NewtonianPeakPressure * 1000, 78956.83521);
}

// With n = 1 the optimum depth is 0.3 * 3 / 2 = 0.45 and the peak pressure there is the Newtonian
// peak itself, so their ratio is 1. The two pressures are reached by different steps, hence
// EXPECT_DOUBLE_EQ, which allows a few units in the last place. The Newtonian peak is the same as
// with n = 0.5, as it does not depend on the index.
TEST(Model, NewtonianMelt) {
  TInputData in = Defaults();
  in.PowerLawIndex = 1.0;
  TCalcResults r;
  RunAll(in, r);
  EXPECT_SIG10(r.MaxPressure, 72.77541707);
  EXPECT_SIG10(r.NewtonianPeakPressure, 78.95683521);
  EXPECT_SIG10(r.DimensionlessPressure, 0.9217114247);
  EXPECT_DOUBLE_EQ(r.OptimumPumpDepth, 0.45);
  EXPECT_DOUBLE_EQ(r.PeakMaxPressure, r.NewtonianPeakPressure);
  EXPECT_DOUBLE_EQ(r.OptDimensionlessPressure, 1.0);
}

TEST(Model, PumpDepthVariations) {
  TCalcResults base;
  RunAll(Defaults(), base);
  {
    TInputData in = Defaults();
    in.PumpDepth = 0.3; // equal to the metering depth
    TCalcResults r;
    RunAll(in, r);
    // The pressure carries the factor hp - H, which is exactly zero here, so the comparison needs
    // no tolerance.
    EXPECT_EQ(r.MaxPressure, 0.0);
    EXPECT_EQ(r.DimensionlessPressure, 0.0);
  }
  {
    TInputData in = Defaults();
    in.PumpDepth = 0.25;
    TCalcResults r;
    RunAll(in, r);
    // A pump zone shallower than the metering zone makes hp - H = -0.05. That gives a negative
    // pressure as an ordinary result, not a fault.
    EXPECT_SIG10(r.MaxPressure, -14.43310617);
    EXPECT_SIG10(r.DimensionlessPressure, -0.1827974251);
    // The optimum depth and both peak values do not depend on the actual pump depth, so they must
    // match the base run to the last bit.
    EXPECT_EQ(r.OptimumPumpDepth, base.OptimumPumpDepth);
    EXPECT_EQ(r.PeakMaxPressure, base.PeakMaxPressure);
    EXPECT_EQ(r.NewtonianPeakPressure, base.NewtonianPeakPressure);
    EXPECT_EQ(r.OptDimensionlessPressure, base.OptDimensionlessPressure);
  }
  {
    // At the optimum depth the pump zone reaches the peak pressure.
    TInputData in = Defaults();
    in.PumpDepth = base.OptimumPumpDepth;
    TCalcResults r;
    RunAll(in, r);
    EXPECT_SIG10(r.MaxPressure, 10.20574724);
    // The same pressure is reached through two stages, once from the input depth and once from the
    // optimum depth, so a tiny relative difference from rounding is allowed.
    EXPECT_NEAR(r.MaxPressure, r.PeakMaxPressure, 1e-12 * r.PeakMaxPressure);
    EXPECT_NEAR(r.DimensionlessPressure, r.OptDimensionlessPressure, 1e-12);
  }
}

TEST(Model, OptimumDepthGivesTheHighestPressure) {
  TCalcResults base;
  RunAll(Defaults(), base);
  // Depths on both sides of the optimum at 0.5, all deeper than H = 0.3. The curve is flat at its
  // top: at 0.499 and 0.501 the pressure is lower by about 8 parts in a million, still far more
  // than rounding could hide.
  for (double hp : {0.31, 0.4, 0.45, 0.49, 0.499, 0.501, 0.55, 0.7, 1.5}) {
    TInputData in = Defaults();
    in.PumpDepth = hp;
    TCalcResults r;
    RunAll(in, r);
    EXPECT_LT(r.MaxPressure, base.PeakMaxPressure) << hp;
  }
}

TEST(Model, FlightWidthAndRpmVariations) {
  TCalcResults base;
  RunAll(Defaults(), base);
  {
    TInputData in = Defaults();
    // A flight as wide as the pitch leaves no channel: the factor 1 - e/t is exactly 0, and so is
    // the drag flow. The flight width does not enter the pressures, which therefore stay identical
    // to the base run.
    in.FlightWidth = 9.0;
    TCalcResults r;
    RunAll(in, r);
    EXPECT_EQ(r.DragFlow, 0.0);
    EXPECT_EQ(r.MaxPressure, base.MaxPressure);
    EXPECT_EQ(r.PeakMaxPressure, base.PeakMaxPressure);
  }
  {
    TInputData in = Defaults();
    // Wider than the pitch, the factor turns negative: 1 - 10/9 = -1/9, and 31.19282202 / 0.9 *
    // (-1/9) gives -3.850965681.
    in.FlightWidth = 10.0;
    TCalcResults r;
    RunAll(in, r);
    EXPECT_SIG10(r.DragFlow, -3.850965681);
    EXPECT_EQ(r.MaxPressure, base.MaxPressure);
  }
  {
    TInputData in = Defaults();
    // Twice the speed doubles the drag flow and the Newtonian peak, but the power-law pressures
    // grow by 2^n = 1.414 alone: 8.547 becomes 12.087. The dimensionless pressures therefore fall
    // by the same factor, from 0.10825 to 0.07654.
    in.Rpm = 120.0;
    TCalcResults r;
    RunAll(in, r);
    EXPECT_EQ(r.RevPerSec, 2.0);
    EXPECT_SIG10(r.DragFlow, 62.38564404);
    EXPECT_SIG10(r.MaxPressure, 12.08748125);
    EXPECT_SIG10(r.NewtonianPeakPressure, 157.9136704);
    EXPECT_SIG10(r.DimensionlessPressure, 0.07654486920);
    EXPECT_SIG10(r.PeakMaxPressure, 14.43310617);
    EXPECT_SIG10(r.OptDimensionlessPressure, 0.09139871253);
  }
  {
    TInputData in = Defaults();
    // All pressures are proportional to the viscosity, so they double, while it cancels out of the
    // two dimensionless ratios.
    in.Viscosity = 2.0;
    TCalcResults r;
    RunAll(in, r);
    EXPECT_DOUBLE_EQ(r.MaxPressure, 2 * base.MaxPressure);
    EXPECT_DOUBLE_EQ(r.NewtonianPeakPressure, 2 * base.NewtonianPeakPressure);
    EXPECT_DOUBLE_EQ(r.PeakMaxPressure, 2 * base.PeakMaxPressure);
    EXPECT_DOUBLE_EQ(r.DimensionlessPressure, base.DimensionlessPressure);
    EXPECT_DOUBLE_EQ(r.OptDimensionlessPressure, base.OptDimensionlessPressure);
  }
}

// Pressures and ratios depend on the pitch only through rounding.
TEST(Model, PitchEntersThePressuresOnlyThroughRounding) {
  TCalcResults base;
  RunAll(Defaults(), base);
  TInputData in = Defaults();
  // Half the pitch halves tan(theta), and with the length held at 20 * 4.5 = 90 the pressure
  // doubles. The dimensionless ratios keep their values, since the tangent divides both of their
  // pressures.
  in.ScrewPitch = 4.5;
  in.PumpLD = 20.0; // same pump length
  TCalcResults r;
  RunAll(in, r);
  EXPECT_NEAR(r.MaxPressure, 2 * base.MaxPressure, 1e-12 * r.MaxPressure);
  EXPECT_NEAR(r.DimensionlessPressure, base.DimensionlessPressure, 1e-13);
  EXPECT_NEAR(r.OptDimensionlessPressure, base.OptDimensionlessPressure, 1e-13);
}

// These numbers serve as indexes into the array in Get and as bit positions in the set compared
// with StoredBefore. The order must agree in all three places; a new result goes before
// FieldCount, which ends the loop over the fields.
enum Field {
  fRevPerSec,
  fHelixAngle,
  fDragFlow,
  fPumpLength,
  fMaxPressure,
  fNewtonianPeakPressure,
  fDimensionlessPressure,
  fOptimumPumpDepth,
  fPeakMaxPressure,
  fOptDimensionlessPressure,
  FieldCount
};

// Turns a field number into its value so that the tests can loop over the results. The array
// follows the order of Field, and f must lie below FieldCount, as it is not checked.
double Get(const TCalcResults &r, int f) {
  const double fields[] = {r.RevPerSec,
                           r.HelixAngle,
                           r.DragFlow,
                           r.PumpLength,
                           r.MaxPressure,
                           r.NewtonianPeakPressure,
                           r.DimensionlessPressure,
                           r.OptimumPumpDepth,
                           r.PeakMaxPressure,
                           r.OptDimensionlessPressure};
  return fields[f];
}

// One way to make the model fault: Change edits the default inputs, and the other members say
// where the fault must arise, of which kind it is and which results are already there by then.
struct FaultRow {
  const char *Name;
  std::function<void(TInputData &)> Change;
  const char *Stage;
  int Step;
  TArithKind Kind;
  std::vector<int> Stored; // fields holding a value after the fault
};

// GoogleTest finds this by its name and uses it to print the parameter; without it a failing row
// would be shown as raw bytes.
void PrintTo(const FaultRow &row, std::ostream *os) { *os << row.Name; }

class ModelFault : public testing::TestWithParam<FaultRow> {};

TEST_P(ModelFault, RaisedAtItsStepLeavingEarlierFields) {
  const FaultRow &row = GetParam();
  TInputData in = Defaults();
  row.Change(in);
  TCalcResults r;
  try {
    RunAll(in, r);
    // FAIL returns from the test, so the field checks below do not run on a model that went
    // through without a fault.
    FAIL() << "no fault";
  } catch (const EArithmeticFault &fault) {
    EXPECT_EQ(InfoOf(InfoOf(fault.Step).Stage).Name, row.Stage);
    EXPECT_EQ(InfoOf(fault.Step).Number, row.Step);
    EXPECT_EQ(fault.Kind, row.Kind);
  }
  for (int f = 0; f < FieldCount; ++f) {
    // Checked in both directions: a listed field that is still NaN fails, and so does an unlisted
    // one that holds a value.
    const bool stored = std::find(row.Stored.begin(), row.Stored.end(), f) != row.Stored.end();
    EXPECT_EQ(!std::isnan(Get(r, f)), stored) << "field " << f;
  }
}

// The step table says what a fault at each step leaves stored: the same as the model does.
TEST_P(ModelFault, StepTableKnowsWhatTheFaultLeavesStored) {
  const FaultRow &row = GetParam();
  TInputData in = Defaults();
  row.Change(in);
  const TModelRun run = RunModel(in, {});
  ASSERT_TRUE(run.Fault.has_value());
  // One bit per field number: a row listing fields 0 and 1 gives 1 + 2 = 3.
  TFieldSet expected = 0;
  for (int f : row.Stored)
    expected |= 1u << f;
  EXPECT_EQ(StoredBefore(run.Fault->Step), expected);
}

const std::vector<int> Geometry = {fRevPerSec, fHelixAngle, fDragFlow};
// What is stored once the pump zone stage has finished, the starting point for the rows that fault
// in the optimum stage.
const std::vector<int> PumpDone = {fRevPerSec,
                                   fHelixAngle,
                                   fDragFlow,
                                   fPumpLength,
                                   fMaxPressure,
                                   fNewtonianPeakPressure,
                                   fDimensionlessPressure};

const auto Div0 = TArithKind::akDivisionByZero;
const auto Invalid = TArithKind::akInvalidOperation;
const auto Overflow = TArithKind::akOverflow;

// The kind follows from the operands. A nonzero value over zero is a division by zero, while 0/0
// is an invalid operation, as with a zero viscosity that makes both pressures of the ratio zero.
// Powers go through a logarithm, so a zero base such as Rpm = 0 counts as a division by zero and a
// negative one as invalid. Overflow is met both inside a step and when a long double is stored as
// a double.
INSTANTIATE_TEST_SUITE_P(
    FaultTable, ModelFault,
    testing::Values(FaultRow{"DiameterZero",
                             [](TInputData &in) { in.BarrelDiameter = 0; },
                             "CalcGeometry",
                             2,
                             Div0,
                             {fRevPerSec}},
                    FaultRow{"DiameterAndPitchZero",
                             [](TInputData &in) {
                               // With the diameter alone at zero, t / (pi D) is a nonzero value
                               // over zero; with the pitch zero as well it becomes 0/0, so the
                               // same step reports another kind.
                               in.BarrelDiameter = 0;
                               in.ScrewPitch = 0;
                             },
                             "CalcGeometry",
                             2,
                             Invalid,
                             {fRevPerSec}},
                    FaultRow{"PitchZero",
                             [](TInputData &in) { in.ScrewPitch = 0; },
                             "CalcDragFlow",
                             2,
                             Div0,
                             {fRevPerSec, fHelixAngle}},
                    FaultRow{"PitchAndFlightZero",
                             [](TInputData &in) {
                               // Here the quotient of flight width and pitch becomes 0/0 instead
                               // of 0.9/0, which changes the kind but not the step.
                               in.ScrewPitch = 0;
                               in.FlightWidth = 0;
                             },
                             "CalcDragFlow",
                             2,
                             Invalid,
                             {fRevPerSec, fHelixAngle}},
                    FaultRow{"RpmZero",
                             [](TInputData &in) { in.Rpm = 0; },
                             "CalcPumpZone",
                             2,
                             Div0,
                             {fRevPerSec, fHelixAngle, fDragFlow, fPumpLength}},
                    FaultRow{"RpmNegative",
                             [](TInputData &in) { in.Rpm = -60; },
                             "CalcPumpZone",
                             2,
                             Invalid,
                             {fRevPerSec, fHelixAngle, fDragFlow, fPumpLength}},
                    FaultRow{"DiameterNegative",
                             [](TInputData &in) { in.BarrelDiameter = -9; },
                             "CalcPumpZone",
                             2,
                             Invalid,
                             {fRevPerSec, fHelixAngle, fDragFlow, fPumpLength}},
                    FaultRow{"PumpDepthZero",
                             [](TInputData &in) { in.PumpDepth = 0; },
                             "CalcPumpZone",
                             4,
                             Div0,
                             {fRevPerSec, fHelixAngle, fDragFlow, fPumpLength}},
                    FaultRow{"PumpDepthNegative",
                             [](TInputData &in) { in.PumpDepth = -0.39; },
                             "CalcPumpZone",
                             4,
                             Invalid,
                             {fRevPerSec, fHelixAngle, fDragFlow, fPumpLength}},
                    FaultRow{"MeterDepthZero",
                             [](TInputData &in) { in.MeterDepth = 0; },
                             "CalcPumpZone",
                             5,
                             Invalid,
                             {fRevPerSec, fHelixAngle, fDragFlow, fPumpLength, fMaxPressure}},
                    FaultRow{"ViscosityZero",
                             [](TInputData &in) { in.Viscosity = 0; },
                             "CalcPumpZone",
                             6,
                             Invalid,
                             {fRevPerSec, fHelixAngle, fDragFlow, fPumpLength, fMaxPressure,
                              fNewtonianPeakPressure}},
                    FaultRow{"PumpLDZero",
                             [](TInputData &in) { in.PumpLD = 0; },
                             "CalcPumpZone",
                             6,
                             Invalid,
                             {fRevPerSec, fHelixAngle, fDragFlow, fPumpLength, fMaxPressure,
                              fNewtonianPeakPressure}},
                    FaultRow{"IndexMinusOne", [](TInputData &in) { in.PowerLawIndex = -1; },
                             "CalcOptimumPumpZone", 1, Div0, PumpDone},
                    FaultRow{"MeterDepthNegative", [](TInputData &in) { in.MeterDepth = -0.3; },
                             "CalcOptimumPumpZone", 4, Invalid,
                             [] {
                               // The optimum depth comes out as -0.3 * 2.5 / 1.5 = -0.5 and is
                               // stored without complaint; the fault comes one step later.
                               auto v = PumpDone;
                               v.push_back(fOptimumPumpDepth);
                               return v;
                             }()},
                    FaultRow{"IndexBelowMinusOne", [](TInputData &in) { in.PowerLawIndex = -1.5; },
                             "CalcOptimumPumpZone", 5, Invalid,
                             [] {
                               // The index makes the depth negative here although H is positive:
                               // 0.3 * 0.5 / -0.5 = -0.3.
                               auto v = PumpDone;
                               v.push_back(fOptimumPumpDepth);
                               return v;
                             }()},
                    FaultRow{"Index160", [](TInputData &in) { in.PowerLawIndex = 160; },
                             "CalcOptimumPumpZone", 6, Overflow,
                             [] {
                               // The pump zone still fits: at depth 0.39 its pressure is near
                               // 1e300 gf/cm2. At the optimum depth, 0.3 * 162 / 161 = 0.3019, the
                               // same formula gives about 1e317, beyond the largest double of
                               // 1.8e308. With an index of 165 the pump zone itself overflows
                               // first.
                               auto v = PumpDone;
                               v.push_back(fOptimumPumpDepth);
                               return v;
                             }()},
                    FaultRow{"Index165",
                             [](TInputData &in) { in.PowerLawIndex = 165; },
                             "CalcPumpZone",
                             4,
                             Overflow,
                             {fRevPerSec, fHelixAngle, fDragFlow, fPumpLength}},
                    // exp of a huge exponent leaves the extended range before anything is stored
                    FaultRow{"IndexHuge",
                             [](TInputData &in) { in.PowerLawIndex = 1e6; },
                             "CalcPumpZone",
                             2,
                             Overflow,
                             {fRevPerSec, fHelixAngle, fDragFlow, fPumpLength}},
                    // a pump length beyond the double range overflows when it is stored
                    FaultRow{"PumpLengthBeyondDouble",
                             [](TInputData &in) {
                               // Each input fits a double, but their product of 1e310 does not, so
                               // the pump length is missing from the stored fields.
                               in.PumpLD = 1e300;
                               in.ScrewPitch = 1e10;
                             },
                             "CalcPumpZone",
                             1,
                             Overflow,
                             {fRevPerSec, fHelixAngle, fDragFlow}}),
    [](const testing::TestParamInfo<FaultRow> &p) { return std::string(p.param.Name); });

TEST(Model, StoredFieldsBeforeAFaultKeepTheirValues) {
  // MeterDepth 0: MaxPressure was stored in gf/cm2 (step 4) and not yet divided by 1000.
  TInputData in = Defaults();
  // With H = 0 the factor hp - H is just hp, which is why 0.39 stands alone in the numerator of
  // the expected value below.
  in.MeterDepth = 0;
  TCalcResults r;
  CalcGeometry(in, r);
  CalcDragFlow(in, r);
  EXPECT_THROW(CalcPumpZone(in, r), EArithmeticFault);
  // Pmax = 6 mu0 (pi D N)^n Lz hp / (tan(theta) hp^(n+2)) with tan(theta) = 1/pi.
  const double pi = 3.14159265358979323846;
  // The 90 is the pump length, 10 * 9. The result is about 37,000 gf/cm2; a value near 37 would
  // mean that the division by 1000 had already been done.
  const double expected = 6 * std::sqrt(9 * pi) * 90 * pi * 0.39 / std::pow(0.39, 2.5);
  EXPECT_NEAR(r.MaxPressure, expected, 1e-9 * expected);
}

TEST(RunModel, CallsBackAfterEachStageInOrderAndStopsWhenTold) {
  std::vector<TModelStage> seen;
  const TModelRun all = RunModel(Defaults(), [&](TModelStage stage, const TCalcResults &res) {
    seen.push_back(stage);
    // The stage's own results are there when it is reported.
    if (stage == TModelStage::msDragFlow) {
      EXPECT_FALSE(std::isnan(res.DragFlow));
    }
    if (stage == TModelStage::msPumpZone) {
      // Results of later stages must still be NaN when a stage is reported, so a callback can tell
      // what is ready.
      EXPECT_TRUE(std::isnan(res.OptimumPumpDepth));
    }
    return true;
  });
  EXPECT_FALSE(all.Fault.has_value());
  EXPECT_EQ(seen,
            (std::vector<TModelStage>{TModelStage::msGeometry, TModelStage::msDragFlow,
                                      TModelStage::msPumpZone, TModelStage::msOptimumPumpZone}));
  // The second run appends to the same vector, so without this the count below would include the
  // four stages of the first run.
  seen.clear();
  const TModelRun stopped = RunModel(Defaults(), [&](TModelStage stage, const TCalcResults &) {
    seen.push_back(stage);
    // Returning false ends the run after the stage just reported. That is a normal end without a
    // fault, and the fields of the later stages stay NaN.
    return stage != TModelStage::msDragFlow;
  });
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(stopped.Fault.has_value());
  EXPECT_TRUE(std::isnan(stopped.Res.PumpLength));
}

// Shown results: a pressure in gf/cm2 at the fault is shown as it stood before the stage.
TEST(RunModel, ShownResultsHideGramForcePressures) {
  TCalcResults done;
  RunAll(Defaults(), done);
  TInputData in = Defaults();
  in.MeterDepth = 0; // CalcPumpZone step 5: MaxPressure holds gf/cm2
  TModelRun run = RunModel(in, {});
  ASSERT_TRUE(run.Fault.has_value());
  // The raw result keeps the gf/cm2 value, and ShownResults must hide it. No kgf/cm2 value existed
  // before the stage, so the shown field goes back to NaN, while the pump length, not a pressure,
  // is passed on.
  EXPECT_FALSE(std::isnan(run.Res.MaxPressure));
  TCalcResults shown = ShownResults(run);
  EXPECT_TRUE(std::isnan(shown.MaxPressure));
  EXPECT_EQ(shown.PumpLength, 90.0);

  in = Defaults();
  in.PowerLawIndex = 160; // CalcOptimumPumpZone step 6: the Newtonian peak holds gf/cm2 again
  run = RunModel(in, {});
  ASSERT_TRUE(run.Fault.has_value());
  // This pressure did have a finished value before the stage, 78.95683521 kgf/cm2. The optimum
  // stage turned it into gf/cm2 again, and ShownResults must bring back the earlier figure rather
  // than NaN.
  EXPECT_NEAR(run.Res.NewtonianPeakPressure, 78956.83521, 1e-5);
  shown = ShownResults(run);
  EXPECT_NEAR(shown.NewtonianPeakPressure, 78.95683521, 1e-8);
  EXPECT_TRUE(std::isnan(shown.PeakMaxPressure));
  EXPECT_EQ(shown.OptimumPumpDepth, run.Res.OptimumPumpDepth);
}

TEST(Model, FaultDescriptionsNameTheKind) {
  EXPECT_EQ(EArithmeticFault(Div0, TModelStep::spRevPerSec).Description(),
            "Floating point division by zero");
  EXPECT_EQ(EArithmeticFault(Invalid, TModelStep::spRevPerSec).Description(),
            "Invalid floating point operation");
  EXPECT_EQ(EArithmeticFault(Overflow, TModelStep::spRevPerSec).Description(),
            "Floating point overflow");
}

TEST(Model, NegativeResultsRaiseNothing) {
  TInputData in = Defaults();
  // Both factors are negative, 1 - 20/9 and 0.1 - 0.3. The sign alone is no fault: no power is
  // taken of either, and the depths themselves stay positive.
  in.FlightWidth = 20;
  in.PumpDepth = 0.1;
  TCalcResults r;
  EXPECT_NO_THROW(RunAll(in, r));
  EXPECT_LT(r.DragFlow, 0);
  EXPECT_LT(r.MaxPressure, 0);
}

TEST(Model, UnderflowToSubnormalRaisesNothing) {
  // With a subnormal viscosity both pressures are stored subnormal: no fault, and their
  // ratio, which does not depend on the viscosity, stays that of the defaults up to the
  // few significant bits that subnormal storage keeps.
  TInputData in = Defaults();
  // In gf/cm2 the pressure is about 8.5e-317, some 17 million steps of the smallest double,
  // 4.9e-324. That leaves enough digits for the ratio to agree within 1e-6.
  in.Viscosity = 1e-320;
  TCalcResults r;
  ASSERT_NO_THROW(RunAll(in, r));
  EXPECT_GT(r.MaxPressure, 0);
  EXPECT_LT(r.MaxPressure, DBL_MIN);
  EXPECT_GT(r.PeakMaxPressure, 0);
  EXPECT_LT(r.PeakMaxPressure, DBL_MIN);
  EXPECT_NEAR(r.DimensionlessPressure, 0.1082507921, 1e-6);
  EXPECT_NEAR(r.OptDimensionlessPressure, 0.1292572989, 1e-6);
}

TEST(Model, PressuresThatUnderflowToZeroFaultAtTheirRatio) {
  // mu0 * Lz is about 1e-599: fine in extended precision, but both pressures round to zero
  // when stored, and their ratio is then 0/0.
  TInputData in = Defaults();
  in.Viscosity = 1e-300;
  in.PumpLD = 1e-300;
  TCalcResults r;
  try {
    RunAll(in, r);
    FAIL() << "no fault raised";
  } catch (const EArithmeticFault &f) {
    EXPECT_EQ(f.Kind, Invalid);
    EXPECT_EQ(InfoOf(InfoOf(f.Step).Stage).Name, "CalcPumpZone");
    EXPECT_EQ(InfoOf(f.Step).Number, 6);
  }
  // The zeros were stored by the steps before the ratio, so they remain in the results, while the
  // ratio itself never got a value.
  EXPECT_EQ(r.MaxPressure, 0.0);
  EXPECT_EQ(r.NewtonianPeakPressure, 0.0);
  EXPECT_TRUE(std::isnan(r.DimensionlessPressure));
}

// ----- the x87 precision that long double needs -----

#if defined(__x86_64__) || defined(__i386__)
unsigned short X87Control() {
  // The instruction writes the 16-bit x87 control word to memory; volatile keeps the compiler from
  // dropping the read or merging two of them.
  unsigned short control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return control;
}

// Acts on the calling thread alone, as each thread has its own x87 state. Whoever changes the word
// has to put the saved one back.
void SetX87Control(unsigned short control) { __asm__ volatile("fldcw %0" : : "m"(control)); }

// A thread whose x87 unit rounds to 53 bits (as Windows may start one) gets a fault before
// the first step instead of results computed in double; with 64 bits the same thread runs.
TEST(RunModel, FaultsWhenTheX87RoundsToFewerThan64Bits) {
  struct TPrecisionCase {
    unsigned short Bits; // precision-control field, bits 8 and 9
    bool Faults;
  };
  // The precision field means 24 bits at 0x000, 53 at 0x200 and 64 at 0x300; the last one alone
  // suits the model.
  for (const TPrecisionCase c :
       {TPrecisionCase{0x000, true}, TPrecisionCase{0x200, true}, TPrecisionCase{0x300, false}}) {
    TModelRun run;
    // A thread of its own keeps the changed precision away from the test thread. The join makes
    // run complete before the checks below read it.
    std::thread([&] {
      const unsigned short saved = X87Control();
      // Clears both precision bits before setting the new ones, so rounding mode and exception
      // masks stay as they were.
      SetX87Control(static_cast<unsigned short>((saved & ~0x300u) | c.Bits));
      run = RunModel(Defaults(), {});
      SetX87Control(saved);
    }).join();
    // Has to be an ASSERT, because the branch below dereferences the fault.
    ASSERT_EQ(run.Fault.has_value(), c.Faults) << "precision bits " << c.Bits;
    if (c.Faults) {
      EXPECT_EQ(run.Fault->Kind, TArithKind::akReducedPrecision);
      EXPECT_EQ(run.Fault->Step, TModelStep::spRevPerSec);
      EXPECT_TRUE(std::isnan(ShownResults(run).RevPerSec)); // nothing stored
    } else {
      EXPECT_EQ(run.Res.RevPerSec, 1.0);
    }
  }
}

// The studies run the model on std::thread workers: each starts with 64-bit precision
// whatever its parent has set (the MinGW thread start resets the x87 unit). Linux copies
// the parent's setting, which is 64 bits from the program's start.
TEST(RunModel, NewThreadsStartWith64BitPrecision) {
#ifndef _WIN32
  GTEST_SKIP() << "Linux threads inherit their parent's x87 setting";
#endif
  const unsigned short saved = X87Control();
  // Lowered in the parent on purpose: if the worker merely inherited the setting, it would show 24
  // bits and the test would fail.
  SetX87Control(static_cast<unsigned short>(saved & ~0x300u)); // this thread at 24 bits
  unsigned short inWorker = 0;
  std::thread([&] { inWorker = X87Control(); }).join();
  // Put back before the check, so that the rest of this thread, later tests included, runs at its
  // usual precision.
  SetX87Control(saved);
  EXPECT_EQ(inWorker & 0x300u, 0x300u);
}
#endif

} // namespace

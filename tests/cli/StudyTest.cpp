// Design studies in-process: sweep values, option checking, units, case evaluation.
#include "cli/StudyOptions.h"
#include "study/StudyOutcome.h"
#include "study/StudyRows.h"
#include "study/StudyRunner.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <sstream>

namespace {

// Checks the study code by calling it directly, with small helpers that build axes and option
// texts. Option texts go through ParseStudy, which gives back either a study or an error message;
// a study turns a case index into inputs, EvaluateCase turns inputs into an outcome with results,
// and the row functions turn those into text. The tests share no changing state and take their
// inputs from DefaultInputData(), so they can run in any order. Doubles are compared exactly where
// the very value matters and with a tolerance where rounding is expected.
TSweepAxis Axis(double from, double to, std::uint64_t count) {
  TSweepAxis axis;
  axis.From = from;
  axis.To = to;
  axis.Count = count;
  return axis;
}

TEST(SweepValues, EvenlySpacedWithExactEnds) {
  // Quarters of 0..1 are exact in binary: every value is known exactly.
  const TSweepAxis quarters = Axis(0, 1, 5);
  const double expected[] = {0, 0.25, 0.5, 0.75, 1};
  for (std::uint64_t i = 0; i < 5; ++i)
    EXPECT_EQ(quarters.Value(i), expected[i]) << i;

  // Ends that are not exact in binary still come out as the very doubles given.
  for (const TSweepAxis &axis : {Axis(0.1, 0.7, 7), Axis(0.7, 0.1, 7), Axis(-3.3, 1e-3, 1000)}) {
    EXPECT_EQ(axis.Value(0), axis.From);
    // Exact on purpose: reaching the end by adding or multiplying a rounded step could miss To by
    // the last bit.
    EXPECT_EQ(axis.Value(axis.Count - 1), axis.To);
    for (std::uint64_t i = 1; i < axis.Count; ++i) {
      const double step = axis.Value(i) - axis.Value(i - 1);
      // Count values leave Count - 1 gaps: 0.1 to 0.7 in 7 values steps by 0.6 / 6 = 0.1. The
      // difference is signed, so the falling axis must step by -0.1.
      EXPECT_NEAR(step, (axis.To - axis.From) / static_cast<double>(axis.Count - 1), 1e-12);
    }
  }
}

// The last axis changes with each case, the first only when the last has run through. With two rpm
// values, case 3 takes depth 3 / 2 = 1 and rpm 3 % 2 = 1, which is 0.4 and 60.
TEST(SweepValues, GridOrderFirstAxisSlowest) {
  TStudy study;
  TSweepAxis depth = Axis(0.3, 0.5, 3);
  // Field is the zero-based position of the input, in the same order as the columns of
  // CsvHeader().
  depth.Field = 8; // pump-depth
  TSweepAxis rpm = Axis(30, 60, 2);
  rpm.Field = 4; // rpm
  study.Axes = {depth, rpm};
  ASSERT_EQ(study.CaseCount(), 6u);
  const double depths[] = {0.3, 0.3, 0.4, 0.4, 0.5, 0.5};
  const double rpms[] = {30, 60, 30, 60, 30, 60};
  const TInputData base = DefaultInputData();
  for (std::uint64_t i = 0; i < 6; ++i) {
    const TInputData in = study.CaseInputs(base, i);
    // The middle depth 0.4 is computed and may be off by rounding, hence the tolerance; rpm takes
    // just the two ends of its axis, which must be exact.
    EXPECT_NEAR(in.PumpDepth, depths[i], 1e-15) << i;
    EXPECT_EQ(in.Rpm, rpms[i]) << i;
    // An input without an axis keeps its base value in each case.
    EXPECT_EQ(in.BarrelDiameter, base.BarrelDiameter);
  }
}

using TOpt = std::optional<std::string>;
// An option left out stays nullopt, which is distinct from an option given with some text. The
// arguments are positional, so a table row passes std::nullopt for those it skips.
TStudyTexts Texts(std::vector<std::string> sweeps, TOpt format = {}, TOpt units = {},
                  TOpt flowUnits = {}, TOpt density = {}) {
  TStudyTexts texts;
  texts.Sweeps = std::move(sweeps);
  texts.Format = std::move(format);
  texts.Units = std::move(units);
  texts.FlowUnits = std::move(flowUnits);
  texts.MeltDensity = std::move(density);
  return texts;
}

TStudyTexts Design(std::optional<std::string> die, std::optional<std::string> measured = {},
                   std::optional<std::string> shard = {}) {
  TStudyTexts texts;
  texts.DiePressure = std::move(die);
  texts.MeasuredOutput = std::move(measured);
  texts.Shard = std::move(shard);
  return texts;
}

struct ParseErrorCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only characters
  // GoogleTest accepts there.
  const char *name;
  TStudyTexts texts;
  std::string error; // exact
};

const ParseErrorCase ParseErrorCases[] = {
    {"UnknownInput", Texts({"pump-dept=0.3:0.5:3"}), "--sweep: unknown input 'pump-dept'"},
    {"NoEquals", Texts({"pump-depth"}), "--sweep: 'pump-depth' is not NAME=FROM:TO:COUNT"},
    {"NoCount", Texts({"pump-depth=0.3:0.5"}),
     "--sweep: 'pump-depth=0.3:0.5' is not NAME=FROM:TO:COUNT with two numbers"},
    {"NotANumber", Texts({"rpm=6O:120:3"}),
     "--sweep: 'rpm=6O:120:3' is not NAME=FROM:TO:COUNT with two numbers"},
    {"CountOne", Texts({"rpm=30:120:1"}),
     "--sweep: the count '1' is not a whole number of at least 2"},
    {"CountNotWhole", Texts({"rpm=30:120:2.5"}),
     "--sweep: the count '2.5' is not a whole number of at least 2"},
    {"SweptTwice", Texts({"rpm=30:120:3", "rpm=1:2:2"}), "--sweep: input 'rpm' is swept twice"},
    {"ThreeSweeps", Texts({"rpm=30:120:3", "pump-ld=1:2:2", "pump-depth=1:2:2"}),
     "--sweep: at most two inputs can be swept"},
    {"TooManyCases", Texts({"rpm=30:120:4294967296", "pump-ld=1:2:4294967296"}),
     "--sweep: too many cases"},
    // At most 2^53 = 9007199254740992 cases: one count over it, a count beyond 64 bits, a
    // grid whose product is 2^54, and one whose product would wrap 64 bits to a small number.
    {"CountOverTwoTo53", Texts({"rpm=1:2:9007199254740993"}), "--sweep: too many cases"},
    {"CountNearTwoTo64", Texts({"rpm=1:2:18446744073709551615"}), "--sweep: too many cases"},
    {"CountBeyond64Bits", Texts({"rpm=1:2:99999999999999999999999"}), "--sweep: too many cases"},
    {"GridOfTwoTo54", Texts({"rpm=1:2:134217728", "pump-ld=1:2:134217728"}),
     "--sweep: too many cases"},
    {"GridWrapping64Bits", Texts({"rpm=1:2:4294967297", "pump-ld=1:2:4294967295"}),
     "--sweep: too many cases"},
    {"UnknownFormat", Texts({}, "xml"),
     "--format: unknown format 'xml' (report, csv, json or summary)"},
    {"SummaryOfASweep", Texts({"rpm=30:120:3"}, "summary"),
     "--format: a summary is of one case, not of a sweep"},
    {"DiePressureZero", Design("0"), "--die-pressure: '0' is not a positive number"},
    {"DiePressureNegative", Design("-6"), "--die-pressure: '-6' is not a positive number"},
    {"DiePressureText", Design("six"), "--die-pressure: 'six' is not a positive number"},
    {"MeasuredOutputZero", Design({}, "0.0"), "--measured-output: '0.0' is not a positive number"},
    {"ShardZero", Design({}, {}, "0/3"), "--shard: '0/3' is not K/N with 1 <= K <= N"},
    {"ShardBeyond", Design({}, {}, "4/3"), "--shard: '4/3' is not K/N with 1 <= K <= N"},
    {"ShardNoSlash", Design({}, {}, "1-3"), "--shard: '1-3' is not K/N with 1 <= K <= N"},
    // A study has at most 2^53 cases, so N beyond that is refused; numbers beyond 64 bits once
    // read as 2^53 + 1 each, which let K > N pass.
    {"ShardOverTwoTo53", Design({}, {}, "1/9007199254740993"),
     "--shard: '1/9007199254740993': N is more than 2^53, the most cases a study has"},
    {"ShardBeyond64Bits", Design({}, {}, "18446744073709551621/18446744073709551617"),
     "--shard: '18446744073709551621/18446744073709551617': N is more than 2^53, the most "
     "cases a study has"},
    {"SweepAsReport", Texts({"rpm=30:120:3"}, "report"),
     "--format: a sweep is written as csv or json, not as a report"},
    {"UnknownUnit", Texts({}, std::nullopt, "atm"),
     "--units: unknown unit 'atm' (kgf-cm2, mpa, bar, psi or pa)"},
    {"UnknownFlowUnit", Texts({}, std::nullopt, std::nullopt, "m3-h"),
     "--flow-units: unknown unit 'm3-h' (cm3-s, l-h, kg-h or m3-s)"},
    {"KgPerHourWithoutDensity", Texts({}, std::nullopt, std::nullopt, "kg-h"),
     "--flow-units: kg-h needs --melt-density G_PER_CM3"},
    {"DensityNotANumber", Texts({}, std::nullopt, std::nullopt, "kg-h", "O.9"),
     "--melt-density: 'O.9' is not a positive number"},
    {"DensityZero", Texts({}, std::nullopt, std::nullopt, "kg-h", "0"),
     "--melt-density: '0' is not a positive number"},
    {"MeasuredOutputSweptAndGiven",
     [] {
       TStudyTexts t = Design({}, "25");
       t.Sweeps = {"measured-output=10:40:4"};
       return t;
     }(),
     "--measured-output: goes without --sweep measured-output (the output is either given or "
     "swept)"},
    {"MeasuredOutputSweptFromZero", Texts({"measured-output=0:40:4"}),
     "--sweep: measured-output runs between outputs, FROM and TO positive numbers in the "
     "--flow-units unit"},
    {"MeasuredOutputSweptToNegative", Texts({"rpm=30:60:2", "measured-output=40:-1:4"}),
     "--sweep: measured-output runs between outputs, FROM and TO positive numbers in the "
     "--flow-units unit"},
    {"MeasuredOutputSweptTwice", Texts({"measured-output=1:2:2", "measured-output=3:4:2"}),
     "--sweep: input 'measured-output' is swept twice"},
};

// GoogleTest finds this through the argument's type and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ParseErrorCase &c, std::ostream *os) { *os << c.name; }

class StudyParseError : public ::testing::TestWithParam<ParseErrorCase> {};

TEST_P(StudyParseError, NamesTheOption) {
  const TStudyParse parse = ParseStudy(GetParam().texts, '.');
  // A refused text must leave no study behind, so a caller can tell failure from the empty
  // optional alone.
  EXPECT_FALSE(parse.Study.has_value());
  EXPECT_EQ(parse.Error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Table, StudyParseError, ::testing::ValuesIn(ParseErrorCases),
                         [](const auto &test) { return std::string(test.param.name); });

// The measured output swept beside an input: the inputs of each case leave it out, its
// question has it in cm3/s from the --flow-units unit, and the rows have output-efficiency.
TEST(StudyParse, MeasuredOutputSweptInTheFlowUnit) {
  TStudyTexts texts = Texts({"measured-output=36:108:3", "rpm=30:90:2"}, {}, {}, "l-h");
  const TStudyParse parse = ParseStudy(texts, '.');
  ASSERT_TRUE(parse.Study) << parse.Error;
  const TStudy &study = *parse.Study;
  EXPECT_EQ(study.CaseCount(), 6u);
  EXPECT_TRUE(study.HasMeasuredOutput());
  const TInputData base = DefaultInputData();
  const double outputs[] = {10, 20, 30}; // 36, 72 and 108 l/h
  for (std::uint64_t i = 0; i < 6; ++i) {
    TInputData expected = base;
    expected.Rpm = i % 2 == 0 ? 30 : 90;
    const TInputData in = study.CaseInputs(base, i);
    for (const TInputField &field : InputFields)
      EXPECT_EQ(in.*field.Member, expected.*field.Member) << field.Option << " of case " << i;
    EXPECT_NEAR(study.CaseQuestion(i).MeasuredOutput, outputs[i / 2], 1e-13) << i;
  }
  EXPECT_NE(CsvHeader(study).find(",output-efficiency\n"), std::string::npos);
  EXPECT_FALSE(ParseStudy(Texts({"rpm=30:90:2"}), '.').Study->HasMeasuredOutput());
}

TEST(StudyParse, FormatsAndNumbersUnderTheSeparator) {
  // With ',' as decimal symbol the colons still part the fields: FROM 0,5, TO 0,3 and COUNT 3.
  const TStudyParse sweep = ParseStudy(Texts({"pump-depth=0,5:0,3:3"}), ',');
  ASSERT_TRUE(sweep.Study) << sweep.Error;
  EXPECT_EQ(sweep.Study->Format, TOutputFormat::ofCsv); // a sweep defaults to csv
  ASSERT_EQ(sweep.Study->Axes.size(), 1u);
  EXPECT_EQ(sweep.Study->Axes[0].Field, 8);
  EXPECT_EQ(sweep.Study->Axes[0].From, 0.5); // FROM above TO is kept as given
  EXPECT_EQ(sweep.Study->Axes[0].To, 0.3);

  // Without any option the study has no axes and falls back to the report, while a sweep falls
  // back to csv.
  const TStudyParse none = ParseStudy(Texts({}), '.');
  ASSERT_TRUE(none.Study);
  EXPECT_EQ(none.Study->Format, TOutputFormat::ofReport);
  EXPECT_TRUE(none.Study->Axes.empty());
}

// The largest studies still accepted: 2^53 cases, in one sweep or as a grid.
TEST(StudyParse, TwoTo53CasesAreAccepted) {
  for (const TStudyTexts &texts : {Texts({"rpm=1:2:9007199254740992"}),
                                   Texts({"rpm=1:2:67108864", "pump-ld=1:2:134217728"})}) {
    const TStudyParse parse = ParseStudy(texts, '.');
    ASSERT_TRUE(parse.Study) << parse.Error;
    EXPECT_EQ(parse.Study->CaseCount(), std::uint64_t{1} << 53);
  }
  const TStudyParse shard = ParseStudy(Design({}, {}, "9007199254740992/9007199254740992"), '.');
  ASSERT_TRUE(shard.Study) << shard.Error;
  EXPECT_EQ(shard.Study->Shard.K, std::uint64_t{1} << 53);
  EXPECT_EQ(shard.Study->Shard.N, std::uint64_t{1} << 53);
}

TEST(Units, DocumentedFactors) {
  // 1 kgf/cm2 = 9.80665 N / 1e-4 m2 = 98066.5 Pa; 1 psi = 6894.757... Pa (0.45359237 kgf per
  // 0.0254^2 m2): the psi factor is their quotient, 14.2233433...
  TUnits units;
  // A fresh TUnits converts nothing: pressure stays in kgf/cm2 and flow in cm3/s.
  EXPECT_EQ(units.ToPressure(8.5), 8.5);
  EXPECT_EQ(units.ToFlow(31.25), 31.25);
  units.Pressure = TPressureUnit::puMPa;
  EXPECT_EQ(units.ToPressure(1), 0.0980665);
  units.Pressure = TPressureUnit::puBar;
  EXPECT_EQ(units.ToPressure(1), 0.980665);
  units.Pressure = TPressureUnit::puPsi;
  // The psi factor is a rounded quotient, so it gets a tolerance, unlike the decimal factors
  // above.
  EXPECT_NEAR(units.ToPressure(1), 98066.5 / 6894.757293168361, 1e-12);
  EXPECT_NEAR(units.ToPressure(1), 14.2233, 1e-4);
  units.Flow = TFlowUnit::fuLH;
  // 1 cm3/s is 3600 cm3 in an hour, which is 3.6 l.
  EXPECT_EQ(units.ToFlow(1), 3.6);
  units.Flow = TFlowUnit::fuKgH;
  units.MeltDensity = 0.75;
  EXPECT_DOUBLE_EQ(units.ToFlow(10), 27.0); // 7.5 g/s is 27 kg/h
}

// A fault keeps every field stored before it, except a pressure still in gf/cm2.
TEST(EvaluateCase, FaultKeepsWhatWasStoredInItsOwnUnit) {
  TInputData in = DefaultInputData();
  in.BarrelDiameter = 0; // CalcGeometry step 2, after RevPerSec was stored
  // The fault comes back as an outcome beside the partial results; a field that was never stored
  // reads as NaN.
  TCaseResult r = EvaluateCase(in);
  EXPECT_EQ(r.Outcome, TCaseOutcome::coDivisionByZero);
  // The default 60 rpm is one turn per second.
  EXPECT_EQ(r.Res.RevPerSec, 1);
  EXPECT_TRUE(std::isnan(r.Res.HelixAngle));

  in = DefaultInputData();
  in.MeterDepth = 0; // CalcPumpZone step 5, after MaxPressure was stored in gf/cm2
  r = EvaluateCase(in);
  EXPECT_EQ(r.Outcome, TCaseOutcome::coInvalidOperation);
  EXPECT_EQ(r.Res.RevPerSec, 1);
  EXPECT_FALSE(std::isnan(r.Res.DragFlow));
  // The default pump-ld 10 times the barrel diameter 9.
  EXPECT_EQ(r.Res.PumpLength, 90); // step 1 stored it, in cm
  // MaxPressure had been stored, but in gf/cm2: shown as kgf/cm2 it would read 1000 times too
  // large, so it must be NaN.
  EXPECT_TRUE(std::isnan(r.Res.MaxPressure));
  EXPECT_TRUE(std::isnan(r.Res.NewtonianPeakPressure));
  EXPECT_TRUE(std::isnan(r.Res.DimensionlessPressure));
  EXPECT_TRUE(std::isnan(r.Res.OptimumPumpDepth));

  in = DefaultInputData();
  // The optimum depth checked further down for index 160 has the form (n + 2) * depth / (n + 1);
  // at n = -1 its divisor is 0.
  in.PowerLawIndex = -1; // CalcOptimumPumpZone step 1
  r = EvaluateCase(in);
  EXPECT_EQ(r.Outcome, TCaseOutcome::coDivisionByZero);
  // The three stages before the fault are run by hand, one after another into the same results, to
  // get the reference values.
  TCalcResults expected;
  CalcGeometry(in, expected);
  CalcDragFlow(in, expected);
  CalcPumpZone(in, expected);
  // Comparing bit patterns demands the identical double; plain equality would also take 0 for -0
  // and would never match two NaNs.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(r.Res.NewtonianPeakPressure),
            std::bit_cast<std::uint64_t>(expected.NewtonianPeakPressure));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(r.Res.MaxPressure),
            std::bit_cast<std::uint64_t>(expected.MaxPressure));
  EXPECT_TRUE(std::isnan(r.Res.OptimumPumpDepth));

  in = DefaultInputData();
  in.PowerLawIndex = 160; // overflow of the peak pressure, CalcOptimumPumpZone step 6
  r = EvaluateCase(in);
  EXPECT_EQ(r.Outcome, TCaseOutcome::coOverflow);
  // Index 160 and the default meter depth 0.3 give 162 * 0.3 / 161, about 0.302; it was stored
  // before the overflow and is kept.
  EXPECT_DOUBLE_EQ(r.Res.OptimumPumpDepth, 162 * 0.3 / 161); // step 1, in cm
  EXPECT_TRUE(std::isnan(r.Res.PeakMaxPressure));
  EXPECT_TRUE(std::isnan(r.Res.OptDimensionlessPressure));
  // Clears the values of the previous case, so that none of them can pass for a result of this
  // one.
  expected = {};
  CalcGeometry(in, expected);
  CalcDragFlow(in, expected);
  CalcPumpZone(in, expected);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(r.Res.NewtonianPeakPressure),
            std::bit_cast<std::uint64_t>(expected.NewtonianPeakPressure));
  EXPECT_EQ(CaseOutcomeName(r.Outcome), "overflow");
}

// A result that the model stored but that its unit takes beyond the double: the row is an
// overflow and the cell is empty, for a flow as for a pressure. (1e308 cm3/s is beyond the
// double in l/h, x 3.6; 1e308 kgf/cm2 in psi, x 14.22.)
TEST(Rows, ConvertedBeyondTheDoubleIsAnOverflow) {
  struct TCase {
    const char *Name;
    double TCalcResults::*Result;
    TUnits Units;
    const char *Column;
  };
  TUnits lh, psi;
  lh.Flow = TFlowUnit::fuLH;
  psi.Pressure = TPressureUnit::puPsi;
  const TCase cases[] = {{"flow", &TCalcResults::DragFlow, lh, "drag-flow-l-h"},
                         {"pressure", &TCalcResults::MaxPressure, psi, "max-pressure-psi"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const TInputData in = DefaultInputData();
    TCaseResult res = EvaluateCase(in);
    ASSERT_EQ(res.Outcome, TCaseOutcome::coFinished);
    TStudy study;
    study.Units = c.Units;
    std::string json;
    AppendJsonRow(json, in, res, study, (1u << InputCount) - 1);
    EXPECT_NE(json.find("\"outcome\":\"finished\""), std::string::npos) << json;
    res.Res.*c.Result = 1e308;
    json.clear();
    AppendJsonRow(json, in, res, study, (1u << InputCount) - 1);
    EXPECT_NE(json.find("\"outcome\":\"overflow\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"" + std::string(c.Column) + "\":null"), std::string::npos) << json;
  }
}

TEST(Rows, CsvAndJsonOfOneCase) {
  const TInputData in = DefaultInputData();
  TCaseResult res;
  res.Outcome = TCaseOutcome::coDivisionByZero;
  res.Res.RevPerSec = 0.5;
  res.Res.HelixAngle = 0.1;
  std::string csv, json;
  AppendCsvRow(csv, in, res, {}, (1u << InputCount) - 1 - (1u << 4)); // rpm not read
  EXPECT_EQ(csv, "9,0.3,9,0.9,,1,0.5,10,0.39,division-by-zero,0.5,0.1,,,,,,,,\n");
  AppendJsonRow(json, in, res, {}, (1u << InputCount) - 1);
  EXPECT_EQ(json, "{\"barrel-diameter\":9,\"meter-depth\":0.3,\"screw-pitch\":9,"
                  "\"flight-width\":0.9,\"rpm\":60,\"viscosity\":1,\"power-law-index\":0.5,"
                  "\"pump-ld\":10,\"pump-depth\":0.39,\"outcome\":\"division-by-zero\","
                  "\"rev-per-sec\":0.5,\"helix-angle\":0.1,\"drag-flow\":null,"
                  "\"pump-length\":null,\"max-pressure\":null,"
                  "\"newtonian-peak-pressure\":null,\"dimensionless-pressure\":null,"
                  "\"optimum-pump-depth\":null,\"peak-max-pressure\":null,"
                  "\"opt-dimensionless-pressure\":null}\n");
  EXPECT_EQ(CsvHeader(TStudy{}),
            "barrel-diameter,meter-depth,screw-pitch,flight-width,rpm,viscosity,power-law-index,"
            "pump-ld,pump-depth,outcome,rev-per-sec,helix-angle,drag-flow,pump-length,"
            "max-pressure,newtonian-peak-pressure,dimensionless-pressure,optimum-pump-depth,"
            "peak-max-pressure,opt-dimensionless-pressure\n");
}

// --- The depth window of every row ------------------------------------------------------
//
// A study's rows reuse the depth window of the row before while what it is worked out from
// stays the same; these hold every row's window to that row's own inputs: the row as it is
// written alone (a fresh memo), and each end of its window run as the pump depth, where the
// zone must build exactly the row's die pressure. The sweeps change what the window rests on
// one by one: the metering depth the throughput's cut-off depth (at the drag flow) and the
// peak; the speed the scale of the pressure and, at a measured output, the cut-off; the
// flight width only the drag flow, and so the cut-off at a measured output and the pressure
// of a die of elements at the drag flow.

struct TWindowStudy {
  const char *Name;
  std::vector<std::string> Sweeps;
};
const TWindowStudy WindowSweeps[] = {
    {"MeterDepth", {"meter-depth=0.2:0.35:7"}},
    {"Rpm", {"rpm=40:160:7"}},
    {"FlightWidth", {"flight-width=0.5:2:7"}},
    {"MeterDepthByRpm", {"meter-depth=0.22:0.34:4", "rpm=60:150:4"}},
    {"RpmByFlightWidth", {"rpm=60:150:3", "flight-width=0.5:2:4"}},
};

struct TWindowQuestion {
  const char *Name;
  std::optional<std::string> DiePressure, MeasuredOutput;
  std::vector<std::string> Dies;
};
const TWindowQuestion WindowQuestions[] = {
    {"DiePressure", "4", {}, {}},
    {"DiePressureAtAnOutput", "3", "18", {}},
    {"DieElements", {}, {}, {"circle:diameter=0.3,land=2"}},
    {"DieElementsAtAnOutput", {}, "18", {"circle:diameter=0.3,land=2"}},
};

void PrintTo(const TWindowStudy &s, std::ostream *os) { *os << s.Name; }
void PrintTo(const TWindowQuestion &q, std::ostream *os) { *os << q.Name; }

std::vector<std::string> CsvCells(const std::string &line) {
  std::vector<std::string> cells(1);
  for (const char c : line)
    if (c == ',')
      cells.emplace_back();
    else
      cells.back() += c;
  return cells;
}

std::vector<std::string> CsvLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The cell of `column` in a CSV row under `header`, as a number; NaN when empty.
double CellValue(const std::vector<std::string> &header, const std::string &row,
                 const std::string &column) {
  const auto at = std::find(header.begin(), header.end(), column);
  EXPECT_NE(at, header.end()) << column;
  const std::vector<std::string> cells = CsvCells(row);
  const std::size_t i = static_cast<std::size_t>(at - header.begin());
  if (at == header.end() || i >= cells.size() || cells[i].empty())
    return NAN;
  double value = NAN;
  std::from_chars(cells[i].data(), cells[i].data() + cells[i].size(), value);
  return value;
}

class DepthWindowRows
    : public ::testing::TestWithParam<std::tuple<TWindowStudy, TWindowQuestion, const char *>> {};

TEST_P(DepthWindowRows, EveryRowHasItsOwnWindow) {
  const auto &[sweep, question, model] = GetParam();
  TStudyTexts texts;
  texts.Sweeps = sweep.Sweeps;
  texts.DiePressure = question.DiePressure;
  texts.MeasuredOutput = question.MeasuredOutput;
  texts.Dies = question.Dies;
  texts.AnswerModel = model;
  const TStudyParse parse = ParseStudy(texts, '.');
  ASSERT_TRUE(parse.Study) << parse.Error;
  const TStudy &study = *parse.Study;
  TStudyBase base;
  base.In = DefaultInputData();
  // One thread, one block: each row follows the row before with the same memo.
  std::string rows;
  ASSERT_EQ(RunStudy(study, base, {1, study.CaseCount()},
                     [&](std::string_view bytes) {
                       rows.append(bytes);
                       return 0;
                     },
                     {}),
            0);
  const std::vector<std::string> lines = CsvLines(rows);
  ASSERT_EQ(lines.size(), study.CaseCount() + 1);
  const std::vector<std::string> header = CsvCells(lines[0]);
  const unsigned known = (1u << InputCount) - 1;
  int ends = 0;
  for (std::uint64_t k = 0; k < study.CaseCount(); ++k) {
    const TInputData in = study.CaseInputs(base.In, k);
    std::string alone;
    AppendCsvRow(alone, in, EvaluateCase(in), study, known);
    EXPECT_EQ(lines[k + 1] + "\n", alone) << "row " << k;
    for (const char *end : {"min-pump-depth", "max-pump-depth"}) {
      const double depth = CellValue(header, lines[k + 1], end);
      if (std::isnan(depth))
        continue;
      ++ends;
      TInputData atEnd = in;
      atEnd.PumpDepth = depth;
      std::string row;
      AppendCsvRow(row, atEnd, EvaluateCase(atEnd), study, known);
      EXPECT_NEAR(CellValue(header, row, "die-to-max-pressure"), 1, 1e-9)
          << end << " of row " << k << ": " << depth << " cm";
    }
  }
  // Most rows have a window: the test is not passing on empty cells.
  EXPECT_GE(ends, static_cast<int>(study.CaseCount()));
}

INSTANTIATE_TEST_SUITE_P(Grids, DepthWindowRows,
                         ::testing::Combine(::testing::ValuesIn(WindowSweeps),
                                            ::testing::ValuesIn(WindowQuestions),
                                            ::testing::Values("exact", "closed-form")),
                         [](const auto &p) {
                           std::string model = std::get<2>(p.param);
                           model.erase(std::remove(model.begin(), model.end(), '-'), model.end());
                           return std::string(std::get<0>(p.param).Name) + "_" +
                                  std::get<1>(p.param).Name + "_" + model;
                         });

} // namespace

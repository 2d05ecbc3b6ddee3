// The pieces of the agreement check: the distance in ulps, rows compared cell by cell, the
// 1 % rule over a whole output, the output file's shape, and the random cases.
#include "tests/agreement/Agreement.h"

#include "study/StudyOutcome.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

struct TUlpCase {
  double A, B;
  std::uint64_t Ulps;
};

// Worked out from the binary layout: 2^52 doubles in each binade [1, 2), and the double
// just below 1 is 1 - 2^-53, half a step of the binade above.
const TUlpCase UlpCases[] = {
    {1.0, 1.0, 0},
    {1.0, 1.0 + 0x1p-52, 1},
    {1.0 + 0x1p-52, 1.0, 1},
    {1.0 - 0x1p-53, 1.0, 1},
    {1.0 - 0x1p-53, 1.0 + 0x1p-52, 2},
    {1.0, 2.0, std::uint64_t{1} << 52},
    {0.0, -0.0, 0},
    {0x1p-1074, -0x1p-1074, 2},
    {-1.0, -1.0 - 0x1p-52, 1},
    {DBL_MAX, std::numeric_limits<double>::infinity(), 1},
    {-DBL_MAX, DBL_MAX, 2 * ((std::uint64_t{0x7FF} << 52) - 1)},
};

TEST(UlpDistance, CountsTheDoublesBetween) {
  for (const TUlpCase &c : UlpCases)
    EXPECT_EQ(UlpDistance(c.A, c.B), c.Ulps) << c.A << " " << c.B;
}

struct TRowCase {
  const char *A, *B;
  bool Identical, Agree;
  std::uint64_t MaxUlps;
  int DifferingCells;
};

// 0.1 is 0x3FB999999999999A; 0.10000000000000002 and ...03 are the next two doubles up.
const TRowCase RowCases[] = {
    {"9,0.3,finished,0.1,\n", "9,0.3,finished,0.1,\n", true, true, 0, 0},
    {"9,finished,0.1,2\n", "9,finished,0.10000000000000002,2\n", false, true, 1, 1},
    {"9,finished,0.1,2\n", "9,finished,0.09999999999999999,2.0000000000000004\n", false, true, 1,
     2},
    {"9,finished,0.1\n", "9,finished,0.10000000000000003\n", false, false, 2, 1},
    {"9,finished,0.1\n", "9,overflow,0.1\n", false, false, 0, 1},
    {"9,finished,,0.1\n", "9,finished,0,0.1\n", false, false, 0, 1},
    {"9,finished,0.1\n", "9,finished,0.1,\n", false, false, 0, 0},
    {"5e-324,x\n", "1e-323,x\n", false, true, 1, 1}, // the two smallest subnormals
};

TEST(CompareRows, CellByCell) {
  for (const TRowCase &c : RowCases) {
    const TRowComparison r = CompareRows(c.A, c.B);
    SCOPED_TRACE(std::string(c.A) + " | " + c.B);
    EXPECT_EQ(r.Identical, c.Identical);
    EXPECT_EQ(r.Agree, c.Agree);
    EXPECT_EQ(r.MaxUlps, c.MaxUlps);
    EXPECT_EQ(r.DifferingCells, c.DifferingCells);
  }
}

// `cases` outputs, the first `offByOne` of them with a row one ulp off on the second side.
struct TOutputPair {
  std::vector<TCaseOutput> A, B;
};
TOutputPair Outputs(int cases, int offByOne) {
  TOutputPair p;
  for (int i = 0; i < cases; ++i) {
    p.A.push_back({"report " + std::to_string(i) + "\r\n", "0.1,finished\n"});
    p.B.push_back(p.A.back());
    if (i < offByOne)
      p.B.back().Row = "0.10000000000000002,finished\n";
  }
  return p;
}

TEST(CompareOutputs, AtMostOnePercentOfTheRowsMayDifferByAnUlp) {
  const struct {
    int Cases, OffByOne;
    bool Passes;
  } table[] = {
      {100, 0, true}, {100, 1, true}, {100, 2, false}, {1000, 10, true}, {1000, 11, false}};
  for (const auto &c : table) {
    const TOutputPair p = Outputs(c.Cases, c.OffByOne);
    const TAgreement a = CompareOutputs(p.A, p.B);
    EXPECT_EQ(a.RowsDiffering, c.OffByOne);
    EXPECT_EQ(a.RowsDisagreeing, 0);
    EXPECT_EQ(a.MaxUlps, c.OffByOne > 0 ? 1u : 0u);
    EXPECT_EQ(a.Passes(), c.Passes) << c.Cases << " " << c.OffByOne;
  }
}

TEST(CompareOutputs, OneDifferingReportOrLostCaseFails) {
  TOutputPair p = Outputs(500, 0);
  p.B[321].Report = "report 321\n";
  TAgreement a = CompareOutputs(p.A, p.B);
  EXPECT_EQ(a.ReportsDiffering, 1);
  EXPECT_FALSE(a.Passes());
  EXPECT_NE(a.FirstProblem.find("case 322"), std::string::npos) << a.FirstProblem;

  p = Outputs(500, 0);
  p.B.pop_back();
  EXPECT_FALSE(CompareOutputs(p.A, p.B).Passes());
}

TEST(CompareOutputs, ARowTwoUlpsOffFails) {
  TOutputPair p = Outputs(1000, 0);
  p.B[7].Row = "0.10000000000000003,finished\n";
  const TAgreement a = CompareOutputs(p.A, p.B);
  EXPECT_EQ(a.RowsDisagreeing, 1);
  EXPECT_EQ(a.MaxUlps, 2u);
  EXPECT_FALSE(a.Passes());
}

TEST(ReadOutputFile, CasesInOrderWithTheirReportAndRow) {
  const std::string text = CaseMarker(1) + "line 1\r\nline 2\r\n" + std::string(RowMarker) +
                           "9,finished\n" + CaseMarker(2) + std::string(RowMarker) + "8,overflow\n";
  std::vector<TCaseOutput> outputs;
  ASSERT_TRUE(ReadOutputFile(text, outputs));
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].Report, "line 1\r\nline 2\r\n");
  EXPECT_EQ(outputs[0].Row, "9,finished\n");
  EXPECT_EQ(outputs[1].Report, "");
  EXPECT_EQ(outputs[1].Row, "8,overflow\n");

  const std::string broken[] = {
      CaseMarker(2) + std::string(RowMarker) + "9\n", // numbering starts at 1
      CaseMarker(1) + "line\r\n",                     // no row
      CaseMarker(1) + std::string(RowMarker) + "9",   // row without its end
      CaseMarker(1) + std::string(RowMarker) + "9\n" + CaseMarker(3) + std::string(RowMarker) +
          "8\n",
  };
  for (const std::string &b : broken) {
    std::vector<TCaseOutput> ignored;
    EXPECT_FALSE(ReadOutputFile(b, ignored)) << b;
  }
}

TEST(MakeCaseFile, TheSameSeedGivesTheSameCases) {
  EXPECT_EQ(MakeCaseFile(42, 50), MakeCaseFile(42, 50));
  EXPECT_NE(MakeCaseFile(42, 50), MakeCaseFile(43, 50));
}

// Every case reads, lies in the ranges the generator promises, and the model finishes it:
// the agreement is about numbers, not about faults.
TEST(MakeCaseFile, CasesAreInTheEngineeringRange) {
  std::vector<TInputTexts> cases;
  ASSERT_TRUE(ReadCaseFile(MakeCaseFile(20261215, 1000), cases));
  ASSERT_EQ(cases.size(), 1000u);
  for (const TInputTexts &texts : cases) {
    TInputData in;
    ASSERT_TRUE(ReadInputs(texts, in, '.').InputOk) << texts[0];
    const double d = in.BarrelDiameter, h = in.MeterDepth;
    // Ranges widened by the rounding of three significant digits.
    EXPECT_TRUE(d >= 2 && d <= 30) << d;
    EXPECT_TRUE(h >= 0.0199 * d && h <= 0.1001 * d) << h << " " << d;
    EXPECT_TRUE(in.ScrewPitch >= 0.799 * d && in.ScrewPitch <= 1.201 * d);
    EXPECT_TRUE(in.PowerLawIndex >= 0.15 && in.PowerLawIndex <= 1.0);
    EXPECT_GT(in.PumpDepth, h);
    EXPECT_EQ(EvaluateCase(in).Outcome, TCaseOutcome::coFinished) << texts[0];
  }
}

} // namespace

// The agreement check between two builds of the program (Linux and Windows): random cases
// in the engineering range written as a case file, each case's 31-line report and study row
// written by one process into one output file, and two such outputs compared.
#pragma once

#include "core/InputData.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `count` cases, one per line, the nine input texts separated by single spaces, "." as the
// decimal symbol. The same seed gives the same file on every system: the generator is
// std::mt19937_64, whose sequence the language fixes, read without any distribution.
std::string MakeCaseFile(std::uint64_t seed, int count);

// The cases of a case file; lines that are empty or start with "#" are left out. False
// when a line does not hold nine texts.
bool ReadCaseFile(std::string_view text, std::vector<TInputTexts> &cases);

// One case's outputs as the batch command makes them: the report it writes for FILE "-",
// and its row for --format csv (without the header line).
struct TCaseOutput {
  std::string Report;
  std::string Row;
};

// The output file of a run over cases holds, per case, CaseMarker(N) (N from 1), the
// report's bytes, RowMarker and the row.
std::string CaseMarker(int number);
inline constexpr std::string_view RowMarker = "== row\n";
// False when the text does not have that shape.
bool ReadOutputFile(std::string_view text, std::vector<TCaseOutput> &outputs);

// The distance between two doubles in units in the last place: how many steps from one
// double to the next lead from a to b (0 when equal; +0 and -0 are equal). Not for NaNs.
std::uint64_t UlpDistance(double a, double b);

// How two rows of the same case compare, cell by cell (cells separated by ","): the same
// text, or two numbers some ulps apart.
struct TRowComparison {
  bool Identical = true;
  bool Agree = true;         // every differing cell is a number on both sides, within 1 ulp
  std::uint64_t MaxUlps = 0; // over the differing cells that are numbers on both sides
  int DifferingCells = 0;
};
TRowComparison CompareRows(std::string_view a, std::string_view b);

// The figures of two output files compared case by case.
struct TAgreement {
  int Cases = 0;
  int ReportsDiffering = 0;
  int RowsDiffering = 0;   // not byte for byte the same
  int RowsDisagreeing = 0; // differing beyond 1 ulp, in a cell that is not a number, or in shape
  std::uint64_t MaxUlps = 0;
  std::string FirstProblem; // the first case that breaks the rules, described; empty if none
  // Same number of cases, every report identical, every row within 1 ulp, and at most 1 %
  // of the rows differing.
  bool Passes() const;
};
TAgreement CompareOutputs(const std::vector<TCaseOutput> &a, const std::vector<TCaseOutput> &b);
// The figures in a few lines, for the test's log.
std::string AgreementText(const TAgreement &agreement);

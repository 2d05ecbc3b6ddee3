// Design studies of the batch command: sweeps of one or two inputs over evenly spaced
// values, each case through the four model stages, written as CSV or JSON Lines in the
// chosen units, in case order, by every core.
#pragma once

#include "core/DecimalSweep.h"
#include "core/Design.h"
#include "core/InputData.h"
#include "core/Model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TOutputFormat { ofReport, ofCsv, ofJson, ofSummary };
enum class TPressureUnit { puKgfCm2, puMPa, puBar, puPsi };
enum class TFlowUnit { fuCm3S, fuLH, fuKgH };

// Factors from the model's units (kgf/cm2, cm3/s) to the chosen ones. 1 kgf/cm2 is
// 98066.5 Pa exactly (1 kgf = 9.80665 N); 1 psi is 0.45359237 kgf per 6.4516 cm2 exactly.
inline constexpr double KgfCm2ToMPa = 0.0980665;
inline constexpr double KgfCm2ToBar = 0.980665;
inline constexpr double KgfCm2ToPsi = 6.4516 / 0.45359237; // 14.2233433...
inline constexpr double Cm3SToLH = 3.6;                    // 3600 s/h, 1000 cm3/l

struct TUnits {
  TPressureUnit Pressure = TPressureUnit::puKgfCm2;
  TFlowUnit Flow = TFlowUnit::fuCm3S;
  double MeltDensity = 0; // g/cm3, for kg/h only

  double ToPressure(double kgfCm2) const;
  double ToFlow(double cm3S) const;
  double FromPressure(double value) const; // back to kgf/cm2
  double FromFlow(double value) const;     // back to cm3/s
  std::string_view PressureName() const;   // "kgf/cm2", "MPa", "bar", "psi"
  std::string_view FlowName() const;       // "cm3/s", "l/h", "kg/h"
  // What a column name in this unit ends with: "" for the default units, else "-mpa",
  // "-bar", "-psi", "-l-h", "-kg-h", so that a file says what it holds.
  std::string_view PressureSuffix() const;
  std::string_view FlowSuffix() const;
};

// One swept input: COUNT values from FROM to TO, both included.
struct TSweepAxis {
  int Field = 0; // index into InputFields
  double From = 0, To = 0;
  std::uint64_t Count = 2;
  // The texts' exact values, where they have at most 19 significant digits and exponents
  // within +-30: value i is then the double nearest to the exact rational value.
  std::optional<TDecimal> ExactFrom, ExactTo;

  // Exactly From at 0 and To at Count - 1; in between the double nearest to
  // From + i (To - From) / (Count - 1) of the texts as typed, or where the texts or the
  // case are beyond the exact arithmetic, std::lerp in long double rounded to double
  // (finite and monotonic).
  double Value(std::uint64_t i) const;
  // Works out every value once, for an axis of up to a million values: a sweep asks for
  // each of them many times over.
  void Tabulate();

private:
  double Compute(std::uint64_t i) const;
  std::vector<double> Table;
};

// The K-th of N contiguous slices of a study's cases (K from 1).
struct TShard {
  std::uint64_t K = 1, N = 1;
};

struct TStudy {
  std::vector<TSweepAxis> Axes; // empty: one case; two: a grid, the first varies slowest
  TOutputFormat Format = TOutputFormat::ofReport;
  TUnits Units;
  // Die pressure (kgf/cm2) and measured output (cm3/s) for the design columns; 0: not given.
  TDesignQuestion Question;
  TShard Shard;
  std::uint64_t CaseCount() const;
  // The cases of this study's shard: [first, end).
  std::uint64_t FirstCase() const;
  std::uint64_t EndCase() const;
  // The inputs of case i: base with the swept fields set.
  TInputData CaseInputs(const TInputData &base, std::uint64_t i) const;
};

// The option texts of a study as the command line gave them.
struct TStudyTexts {
  std::vector<std::string> Sweeps; // NAME=FROM:TO:COUNT
  std::optional<std::string> Format, Units, FlowUnits, MeltDensity;
  std::optional<std::string> DiePressure, MeasuredOutput, Shard;
};

struct TStudyParse {
  std::optional<TStudy> Study;
  std::string Error; // "--sweep: unknown input 'pump-dept'"
};

// The --help lines of the study and chart options, with the unit of every column.
std::string StudyHelpText();

// Reads and checks the study options; numbers are read with TextToNumber and `separator`.
TStudyParse ParseStudy(const TStudyTexts &texts, char separator);

// "FROM:TO" as two numbers, for ranges of other options. False when it is not that.
bool ParseNumberPair(std::string_view text, char separator, double &from, double &to);

enum class TCaseOutcome {
  coFinished,
  coInputRejected,
  coDivisionByZero,
  coInvalidOperation,
  coOverflow
};
std::string_view CaseOutcomeName(TCaseOutcome outcome);

// One case after the model. The fields the model stored before a fault are kept, the others
// are unset (quiet NaN); a pressure that the faulting stage still held in gf/cm2 counts as
// not stored.
struct TCaseResult {
  TCaseOutcome Outcome = TCaseOutcome::coFinished;
  TCalcResults Res;
};
TCaseResult EvaluateCase(const TInputData &in);

// The fixed part of a study's cases: the inputs read from their texts. When a text was
// rejected, every case is input-rejected, and the inputs from the rejected one on (other
// than swept ones) were never read.
struct TStudyBase {
  TInputData In;
  int RejectedField = -1;
};

// The CSV header line (with its "\n"), and one case as a CSV line or a JSON object line.
// The design columns follow the twenty of the model when the study has a die pressure
// (die-pressure ... pump-ratio) or a measured output (output-efficiency, last).
std::string CsvHeader(const TStudy &study);
void AppendCsvRow(std::string &out, const TInputData &in, const TCaseResult &res,
                  const TStudy &study, unsigned knownInputs);
void AppendJsonRow(std::string &out, const TInputData &in, const TCaseResult &res,
                   const TStudy &study, unsigned knownInputs);

// Evaluates every case and writes the rows to fd in case order (header first for CSV).
// Returns 0, or the errno of a failed write. `progress` draws a bar on fd 2 once the
// study has run for a second.
int RunStudy(const TStudy &study, const TStudyBase &base, int fd, bool progress);

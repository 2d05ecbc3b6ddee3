// Design studies of the batch command: sweeps of one or two inputs over evenly spaced
// values, each case through the four model stages, written as CSV or JSON Lines in the
// chosen units, in case order, by every core.
#pragma once

#include "core/InputData.h"
#include "core/Model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TOutputFormat { ofReport, ofCsv, ofJson };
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
  std::string_view PressureName() const; // "kgf/cm2", "MPa", "bar", "psi"
  std::string_view FlowName() const;     // "cm3/s", "l/h", "kg/h"
};

// One swept input: COUNT values from FROM to TO, both included.
struct TSweepAxis {
  int Field = 0; // index into InputFields
  double From = 0, To = 0;
  std::uint64_t Count = 2;

  // std::lerp(From, To, i / (Count - 1)) in double: exactly From at 0, exactly To at
  // Count - 1, finite and monotonic in between.
  double Value(std::uint64_t i) const;
};

struct TStudy {
  std::vector<TSweepAxis> Axes; // empty: one case; two: a grid, the first varies slowest
  TOutputFormat Format = TOutputFormat::ofReport;
  TUnits Units;
  std::uint64_t CaseCount() const;
  // The inputs of case i: base with the swept fields set.
  TInputData CaseInputs(const TInputData &base, std::uint64_t i) const;
};

// The names that --format, --units and --flow-units take, in the order of their enums.
inline constexpr std::string_view FormatNames[] = {"report", "csv", "json"};
inline constexpr std::string_view PressureUnitNames[] = {"kgf-cm2", "mpa", "bar", "psi"};
inline constexpr std::string_view FlowUnitNames[] = {"cm3-s", "l-h", "kg-h"};

// The option texts of a study as the command line gave them.
struct TStudyTexts {
  std::vector<std::string> Sweeps; // NAME=FROM:TO:COUNT
  std::optional<std::string> Format, Units, FlowUnits, MeltDensity;
};

struct TStudyParse {
  std::optional<TStudy> Study;
  std::string Error; // "--sweep: unknown input 'pump-dept'"
};

// The --help lines of the study and chart options, with the unit of every column.
std::string StudyHelpText();

// Reads and checks the study options; numbers are read with TextToNumber and `separator`.
// A study has at most 2^53 cases ("--sweep: too many cases"), so that every count and index
// derived from them is exact in a double and cannot wrap.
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
std::string CsvHeader();
void AppendCsvRow(std::string &out, const TInputData &in, const TCaseResult &res,
                  const TUnits &units, unsigned knownInputs);
void AppendJsonRow(std::string &out, const TInputData &in, const TCaseResult &res,
                   const TUnits &units, unsigned knownInputs);

// Evaluates every case and writes the rows to fd in case order (header first for CSV).
// Returns 0, or the errno of a failed write. `progress` draws a bar on fd 2 once the
// study has run for a second.
int RunStudy(const TStudy &study, const TStudyBase &base, int fd, bool progress);

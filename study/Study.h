// Design studies over the model, without Qt: sweeps of one or two inputs over evenly
// spaced values (a grid when two), each case through RunModel, written as CSV or JSON Lines
// rows in the chosen units, in case order, by as many workers as asked for.
//
// Error convention of study: nothing here throws by design. A case that faults is a row
// whose outcome names the kind, with the results the model had stored; an input text that
// was rejected makes every row input-rejected. A sink that fails returns its errno, which
// stops the study and comes back from RunStudy.
#pragma once

#include "core/DecimalSweep.h"
#include "core/Design.h"
#include "core/Die.h"
#include "core/InputData.h"
#include "core/Melt.h"
#include "core/Model.h"
#include "core/Units.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TOutputFormat { ofReport, ofCsv, ofJson, ofSummary };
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
  // each of them many times over. Call again after changing the fields above.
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
  // A die of elements: each row then judges its own die pressure, at that case's verdict
  // throughput (core/Die.h), in place of Question.DiePressure.
  TDie Die;
  // A melt from a data sheet: each case's viscosity is then its mu0 at the case's index n.
  std::optional<TMelt> Melt;
  TShard Shard;
  // For several studies written one after the other into one file (one per case): the
  // optional columns that any of them has, so that every row has the same columns (a
  // case without one leaves its cells empty), and whether this one writes the header.
  struct TSharedColumns {
    bool Design = false;
    std::size_t DieElements = 0;
    bool DieExtra = false, Efficiency = false;
  } Shared;
  bool Header = true;
  std::uint64_t CaseCount() const;
  // The cases of this study's shard: [FirstCase(), EndCase()).
  std::uint64_t FirstCase() const;
  std::uint64_t EndCase() const;
  // The inputs of case i: base with the swept fields set, and the viscosity of the melt.
  TInputData CaseInputs(const TInputData &base, std::uint64_t i) const;
};

enum class TCaseOutcome {
  coFinished,
  coInputRejected,
  coDivisionByZero,
  coInvalidOperation,
  coOverflow,
  coReducedPrecision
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
// The same from a model run already made.
TCaseResult CaseResultOf(const TModelRun &run);

// The fixed part of a study's cases: the inputs read from their texts. When a text was
// rejected, every case is input-rejected, and the inputs from the rejected one on (other
// than swept ones) were never read.
struct TStudyBase {
  TInputData In;
  int RejectedField = -1;
};

// The CSV header line (with its "\n"), and one case as a CSV line or a JSON object line.
// A pressure or flow column in another unit than the model's carries the unit in its name.
// The design columns follow the twenty of the model when the study has a die pressure or a
// die (die-pressure, with a die one column per element, die-1-pressure ..., and
// die-extra-pressure, then fill-fraction ... pump-ratio) or a measured output
// (output-efficiency, last). Among the
// model's columns a finished row has no empty cell: a unit conversion that leaves the
// double range makes the row an overflow.
std::string CsvHeader(const TStudy &study);
void AppendCsvRow(std::string &out, const TInputData &in, const TCaseResult &res,
                  const TStudy &study, unsigned knownInputs);
void AppendJsonRow(std::string &out, const TInputData &in, const TCaseResult &res,
                   const TStudy &study, unsigned knownInputs);

// How a study is run: by how many threads, in blocks of how many cases. The rows are the
// same whatever these are.
struct TStudyRunner {
  unsigned Workers = 1;           // threads that format blocks; 1 formats on the caller's
  std::uint64_t BlockSize = 2048; // cases per block handed to a worker
};
// Takes the rows' bytes in case order, always on the thread that called RunStudy; returns 0,
// or an errno that stops the study.
using TRowSink = std::function<int(std::string_view bytes)>;
// Told on RunStudy's thread after each block written: cases done, of total.
using TStudyProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Evaluates every case of the study's shard and hands the rows to the sink in case order
// (the CSV header first, with the first shard only), whatever the number of workers. Returns 0, or
// the first error of the sink, after which no further row is formatted for long and none is handed
// on; every worker has ended when it returns.
int RunStudy(const TStudy &study, const TStudyBase &base, const TStudyRunner &runner,
             const TRowSink &sink, const TStudyProgress &progress);

// The cases of a design study: one or two swept inputs over evenly spaced values (a grid
// when two), each value the double nearest to the exact decimal value of the texts as typed,
// and the study that holds the axes with what its rows are written in.
#pragma once

#include "core/DecimalSweep.h"
#include "core/Design.h"
#include "core/Die.h"
#include "core/InputData.h"
#include "core/Melt.h"
#include "core/Units.h"
#include "study/StudyShard.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

enum class TOutputFormat { ofReport, ofCsv, ofJson, ofSummary };
// The Field of an axis that sweeps the design question's measured output, in the study's flow
// unit, rather than an input; "measured-output" on the command line.
inline constexpr int MeasuredOutputField = -1;
inline constexpr std::string_view MeasuredOutputName = "measured-output";
// One swept input: COUNT values from FROM to TO, both included.
struct TSweepAxis {
  int Field = 0; // index into InputFields, or MeasuredOutputField
  bool SweepsInput() const { return Field != MeasuredOutputField; }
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
  // The threads that work out the rows; 0: as many as the processors this process may run on.
  unsigned Jobs = 0;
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
  std::uint64_t FirstCase() const { return ShardFirstCase(Shard, CaseCount()); }
  std::uint64_t EndCase() const { return ShardEndCase(Shard, CaseCount()); }
  // The inputs of case i: base with the swept fields set, and the viscosity of the melt.
  TInputData CaseInputs(const TInputData &base, std::uint64_t i) const;
  // The question of case i: Question with a swept measured output converted to cm3/s.
  TDesignQuestion CaseQuestion(std::uint64_t i) const;
  // A measured output given, or swept: the rows have output-efficiency.
  bool HasMeasuredOutput() const;
};

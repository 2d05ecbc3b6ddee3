#include "study/Study.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

double TSweepAxis::Value(std::uint64_t i) const { return i < Table.size() ? Table[i] : Compute(i); }

void TSweepAxis::Tabulate() {
  constexpr std::uint64_t Largest = 1u << 20;
  Table.clear();
  if (Count > Largest)
    return;
  Table.reserve(Count);
  for (std::uint64_t i = 0; i < Count; ++i)
    Table.push_back(Compute(i));
}

double TSweepAxis::Compute(std::uint64_t i) const {
  if (i == 0)
    return From;
  if (i + 1 >= Count)
    return To;
  if (ExactFrom && ExactTo)
    if (const std::optional<double> exact = NearestSweptValue(*ExactFrom, *ExactTo, Count, i))
      return *exact;
  return static_cast<double>(
      std::lerp(static_cast<long double>(From), static_cast<long double>(To),
                static_cast<long double>(i) / static_cast<long double>(Count - 1)));
}

std::uint64_t TStudy::CaseCount() const {
  std::uint64_t n = 1;
  for (const TSweepAxis &axis : Axes)
    n *= axis.Count;
  return n;
}

std::uint64_t TStudy::FirstCase() const {
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(CaseCount()) * (Shard.K - 1) /
                                    Shard.N);
}

std::uint64_t TStudy::EndCase() const {
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(CaseCount()) * Shard.K /
                                    Shard.N);
}

TInputData TStudy::CaseInputs(const TInputData &base, std::uint64_t i) const {
  TInputData in = base;
  // The last axis varies fastest.
  for (std::size_t a = Axes.size(); a-- > 0;) {
    const TSweepAxis &axis = Axes[a];
    in.*InputFields[static_cast<std::size_t>(axis.Field)].Member = axis.Value(i % axis.Count);
    i /= axis.Count;
  }
  if (Melt)
    in.Viscosity = MeltViscosity(*Melt, in.PowerLawIndex);
  return in;
}

std::string_view CaseOutcomeName(TCaseOutcome outcome) {
  switch (outcome) {
  case TCaseOutcome::coFinished:
    return "finished";
  case TCaseOutcome::coInputRejected:
    return "input-rejected";
  case TCaseOutcome::coDivisionByZero:
    return NamesOf(TArithKind::akDivisionByZero).Key;
  case TCaseOutcome::coInvalidOperation:
    return NamesOf(TArithKind::akInvalidOperation).Key;
  case TCaseOutcome::coOverflow:
    return NamesOf(TArithKind::akOverflow).Key;
  case TCaseOutcome::coReducedPrecision:
    return NamesOf(TArithKind::akReducedPrecision).Key;
  }
  return {};
}

TCaseResult EvaluateCase(const TInputData &in) { return CaseResultOf(RunModel(in, {})); }

TCaseResult CaseResultOf(const TModelRun &run) {
  TCaseResult r;
  r.Res = ShownResults(run);
  if (run.Fault) {
    switch (run.Fault->Kind) {
    case TArithKind::akDivisionByZero:
      r.Outcome = TCaseOutcome::coDivisionByZero;
      break;
    case TArithKind::akInvalidOperation:
      r.Outcome = TCaseOutcome::coInvalidOperation;
      break;
    case TArithKind::akOverflow:
      r.Outcome = TCaseOutcome::coOverflow;
      break;
    case TArithKind::akReducedPrecision:
      r.Outcome = TCaseOutcome::coReducedPrecision;
      break;
    }
  }
  return r;
}

namespace {

enum class TColumnKind {
  ckInput,
  ckOutcome,
  ckPlain,
  ckPressure,
  ckFlow,
  // The design columns:
  ckDiePressure,
  ckDieElement, // Input: the element's index
  ckDieExtra,
  ckFill,
  ckMargin,
  ckFloods,
  ckMinDepth,
  ckMaxDepth,
  ckFlights,
  ckPumpRatio,
  ckDieRatio,
  ckSurge,
  ckExactPressure,
  ckExactPeak,
  ckExactDepth,
  ckExactFlow,
  ckAnswerModel,
  ckEfficiency
};

struct TColumn {
  std::string_view Name;
  TColumnKind Kind;
  int Input;                    // ckInput: index into InputFields
  double TCalcResults::*Result; // result columns
};

constexpr TColumn InputColumn(int i) {
  return {InputFields[static_cast<std::size_t>(i)].Option, TColumnKind::ckInput, i, nullptr};
}

constexpr TColumn ResultColumn(const TResultField &field) {
  const TColumnKind kind = field.Kind == TUnitKind::ukPressure ? TColumnKind::ckPressure
                           : field.Kind == TUnitKind::ukFlow   ? TColumnKind::ckFlow
                                                               : TColumnKind::ckPlain;
  return {field.Column, kind, -1, field.Member};
}

constexpr int ModelColumnCount = InputCount + 1 + ResultCount;

// The model's columns of CSV and the keys of JSON, in this order: the inputs, the outcome,
// the results.
constexpr std::array<TColumn, ModelColumnCount> ModelColumns = [] {
  std::array<TColumn, ModelColumnCount> columns{};
  std::size_t c = 0;
  for (int i = 0; i < InputCount; ++i)
    columns[c++] = InputColumn(i);
  columns[c++] = {"outcome", TColumnKind::ckOutcome, -1, nullptr};
  for (const TResultField &field : ResultFields)
    columns[c++] = ResultColumn(field);
  return columns;
}();

// After the model's columns, with a die pressure; a die's own columns follow the first.
constexpr TColumn DieColumns[] = {
    {"die-pressure", TColumnKind::ckDiePressure, -1, nullptr},
    {"fill-fraction", TColumnKind::ckFill, -1, nullptr},
    {"vent-margin", TColumnKind::ckMargin, -1, nullptr},
    {"vent-floods", TColumnKind::ckFloods, -1, nullptr},
    {"min-pump-depth", TColumnKind::ckMinDepth, -1, nullptr},
    {"max-pump-depth", TColumnKind::ckMaxDepth, -1, nullptr},
    {"flights-needed", TColumnKind::ckFlights, -1, nullptr},
    {"pump-ratio", TColumnKind::ckPumpRatio, -1, nullptr},
    {"die-to-max-pressure", TColumnKind::ckDieRatio, -1, nullptr},
    {"surge-risk", TColumnKind::ckSurge, -1, nullptr},
    {"max-pressure-exact", TColumnKind::ckExactPressure, -1, nullptr},
    {"peak-max-pressure-exact", TColumnKind::ckExactPeak, -1, nullptr},
    {"optimum-pump-depth-exact", TColumnKind::ckExactDepth, -1, nullptr},
    {"drag-flow-exact", TColumnKind::ckExactFlow, -1, nullptr},
    {"answer-model", TColumnKind::ckAnswerModel, -1, nullptr},
};
// Last, with a measured output.
constexpr TColumn EfficiencyColumn = {"output-efficiency", TColumnKind::ckEfficiency, -1, nullptr};
constexpr std::size_t MaxColumnCount =
    ModelColumnCount + std::size(DieColumns) + MaxDieElements + 1 + 1;

// The columns of one study with their names, worked out once.
struct TRowFormat {
  std::vector<TColumn> Columns;
  std::vector<std::string> Names;
  TUnits Units;
  TDesignQuestion Question;
  const TDie &Die;
  bool Design = false; // some design column is written

  explicit TRowFormat(const TStudy &study)
      : Units(study.Units), Question(study.Question), Die(study.Die) {
    Columns.assign(ModelColumns.begin(), ModelColumns.end());
    if (study.Question.DiePressure > 0 || Die.Given() || study.Shared.Design) {
      Columns.push_back(DieColumns[0]);
      AddDieColumns(study.Shared);
      Columns.insert(Columns.end(), std::begin(DieColumns) + 1, std::end(DieColumns));
    }
    if (study.Question.MeasuredOutput > 0 || study.Shared.Efficiency)
      Columns.push_back(EfficiencyColumn);
    Design = Columns.size() > ModelColumnCount;
    for (const TColumn &c : Columns) {
      std::string name(c.Name);
      if (c.Kind == TColumnKind::ckDieElement)
        name = "die-" + std::to_string(c.Input + 1) + "-pressure";
      if (c.Kind == TColumnKind::ckPressure || c.Kind == TColumnKind::ckDiePressure ||
          c.Kind == TColumnKind::ckDieElement || c.Kind == TColumnKind::ckDieExtra ||
          c.Kind == TColumnKind::ckExactPressure || c.Kind == TColumnKind::ckExactPeak)
        name += Units.PressureSuffix();
      else if (c.Kind == TColumnKind::ckFlow || c.Kind == TColumnKind::ckExactFlow)
        name += Units.FlowSuffix();
      Names.push_back(std::move(name));
    }
  }

private:
  // die-1-pressure ... for the elements, die-extra-pressure for a fixed extra pressure.
  void AddDieColumns(const TStudy::TSharedColumns &shared) {
    for (std::size_t e = 0; e < std::max(Die.Elements.size(), shared.DieElements); ++e)
      Columns.push_back({{}, TColumnKind::ckDieElement, static_cast<int>(e), nullptr});
    if (Die.ExtraPressure > 0 || shared.DieExtra)
      Columns.push_back({"die-extra-pressure", TColumnKind::ckDieExtra, -1, nullptr});
  }
};

// One case as its row shows it: the outcome after the unit conversions, the answers, and
// the die's pressures at the case's verdict throughput (with a die, for a finished case).
struct TRowCase {
  TCaseOutcome Outcome;
  TDesignAnswers Answers;
  TDiePressures Die;
  bool NoVerdict = false; // no die pressure (a die without one): no verdict either way
};

double ModelValue(const TColumn &column, const TInputData &in, const TCaseResult &res,
                  const TUnits &units, unsigned knownInputs) {
  switch (column.Kind) {
  case TColumnKind::ckInput:
    return (knownInputs >> column.Input & 1u)
               ? in.*InputFields[static_cast<std::size_t>(column.Input)].Member
               : TCalcResults::Unset;
  case TColumnKind::ckPlain:
    return res.Res.*column.Result;
  case TColumnKind::ckPressure:
    return units.ToPressure(res.Res.*column.Result);
  case TColumnKind::ckFlow:
    return units.ToFlow(res.Res.*column.Result);
  default:
    break;
  }
  return TCalcResults::Unset;
}

TRowCase RowCase(const TRowFormat &format, const TInputData &in, const TCaseResult &res,
                 TDepthWindowMemo &window) {
  TRowCase row{res.Outcome, {}, {}};
  if (row.Outcome == TCaseOutcome::coFinished)
    for (const TColumn &column : ModelColumns)
      if ((column.Kind == TColumnKind::ckPressure || column.Kind == TColumnKind::ckFlow) &&
          !std::isfinite(ModelValue(column, in, res, format.Units, 0)))
        row.Outcome = TCaseOutcome::coOverflow;
  const bool finished = row.Outcome == TCaseOutcome::coFinished;
  TDesignQuestion question = format.Question;
  if (finished && format.Die.Given()) {
    TVerdictDie die = VerdictDie(format.Die, in, res.Res, question);
    question = die.Question;
    row.Die = std::move(die.Pressures);
  }
  row.NoVerdict = !(question.DiePressure > 0);
  if (format.Design)
    row.Answers = AnswerDesign(in, res.Res, finished, question, window);
  return row;
}

// The value of a numeric column, NaN when there is none to write.
double ColumnValue(const TColumn &column, const TInputData &in, const TCaseResult &res,
                   const TRowFormat &format, const TRowCase &row, unsigned knownInputs) {
  const TDesignAnswers &a = row.Answers;
  switch (column.Kind) {
  case TColumnKind::ckDiePressure:
    return format.Die.Given() ? format.Units.ToPressure(row.Die.Total)
           : format.Question.DiePressureTyped > 0
               ? format.Question.DiePressureTyped
               : format.Units.ToPressure(format.Question.DiePressure);
  case TColumnKind::ckDieElement:
    return static_cast<std::size_t>(column.Input) < row.Die.Elements.size()
               ? format.Units.ToPressure(row.Die.Elements[static_cast<std::size_t>(column.Input)])
               : TCalcResults::Unset;
  case TColumnKind::ckDieExtra:
    return format.Die.ExtraPressure > 0 ? format.Units.ToPressure(format.Die.ExtraPressure)
                                        : TCalcResults::Unset;
  case TColumnKind::ckDieRatio:
    return a.PressureRatio.Value;
  case TColumnKind::ckExactPressure:
    return format.Units.ToPressure(a.ExactMaxPressure.Value);
  case TColumnKind::ckExactPeak:
    return format.Units.ToPressure(a.ExactPeakPressure.Value);
  case TColumnKind::ckExactDepth:
    return a.ExactOptimumDepth.Value;
  case TColumnKind::ckExactFlow:
    return format.Units.ToFlow(a.ExactDragFlow.Value);
  case TColumnKind::ckFill:
    return a.FillFraction.Value;
  case TColumnKind::ckMargin:
    return a.VentMargin.Value;
  case TColumnKind::ckMinDepth:
    return a.MinPumpDepth.Value;
  case TColumnKind::ckMaxDepth:
    return a.MaxPumpDepth.Value;
  case TColumnKind::ckFlights:
    return a.FlightsNeeded.Value;
  case TColumnKind::ckPumpRatio:
    return a.PumpRatio.Value;
  case TColumnKind::ckEfficiency:
    return a.OutputEfficiency.Value;
  default:
    return ModelValue(column, in, res, format.Units, knownInputs);
  }
}

// The text of a column's number in the row before.
struct TColumnText {
  bool Valid = false;
  unsigned char Length = 0;
  std::uint64_t Bits = 0;
  char Text[32];
};
struct TRowTexts {
  TColumnText Columns[MaxColumnCount];
  TDepthWindowMemo Window; // the row before's depth window
};

// A row is put together in a fixed buffer and appended at once: appending piece by piece
// to the block's string cost a fifth of a sweep. 53 numbers of at most 24 characters and
// the JSON keys of at most 30 (about 3000 characters at most) fit with room to spare.
class TRowBuffer {
public:
  void Put(char c) { *End++ = c; }
  void Put(std::string_view text) {
    std::memcpy(End, text.data(), text.size());
    End += text.size();
  }
  // Shortest text that reads back as the same double; false for NaN and infinities (a
  // converted value beyond the double range), which are written as "no value". In a sweep
  // most columns repeat the row before (the inputs that are not swept, the results that do
  // not depend on the swept ones), so a column's last text is kept and reused for the same
  // bits: the conversion was most of the cost of writing a row.
  bool PutNumber(double value, TColumnText &last) {
    if (!std::isfinite(value))
      return false;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (!last.Valid || last.Bits != bits) {
      last.Length = static_cast<unsigned char>(
          std::to_chars(last.Text, last.Text + sizeof last.Text, value).ptr - last.Text);
      last.Bits = bits;
      last.Valid = true;
    }
    Put(std::string_view(last.Text, last.Length));
    return true;
  }
  std::string_view Text() const { return {Buffer, static_cast<std::size_t>(End - Buffer)}; }

private:
  char Buffer[4096];
  char *End = Buffer;
};

// The outcome and the answer model (quoted in JSON), vent-floods and surge-risk (true/false,
// empty or null where there is no verdict) are words; every other cell a number or nothing.
template <bool Json>
void PutCell(TRowBuffer &row, const TColumn &column, const TInputData &in, const TCaseResult &res,
             const TRowFormat &format, const TRowCase &rowCase, unsigned knownInputs,
             TColumnText &last) {
  if (column.Kind == TColumnKind::ckOutcome) {
    if (Json)
      row.Put('"');
    row.Put(CaseOutcomeName(rowCase.Outcome));
    if (Json)
      row.Put('"');
  } else if (column.Kind == TColumnKind::ckAnswerModel) {
    if (Json)
      row.Put('"');
    row.Put(AnswerModelNames[static_cast<std::size_t>(format.Question.Model)]);
    if (Json)
      row.Put('"');
  } else if (column.Kind == TColumnKind::ckFloods || column.Kind == TColumnKind::ckSurge) {
    const TDesignAnswers &a = rowCase.Answers;
    if (rowCase.Outcome == TCaseOutcome::coFinished && !rowCase.NoVerdict && a.HasVerdict)
      row.Put((column.Kind == TColumnKind::ckFloods ? a.VentFloods : a.SurgeRisk) ? "true"
                                                                                  : "false");
    else if (Json)
      row.Put("null");
  } else if (!row.PutNumber(ColumnValue(column, in, res, format, rowCase, knownInputs), last) &&
             Json) {
    row.Put("null");
  }
}

template <bool Json>
void AppendRow(std::string &out, const TInputData &in, const TCaseResult &res,
               const TRowFormat &format, unsigned knownInputs, TRowTexts &last) {
  const TRowCase rowCase = RowCase(format, in, res, last.Window);
  TRowBuffer row;
  if (Json)
    row.Put('{');
  for (std::size_t c = 0; c < format.Columns.size(); ++c) {
    if (c != 0)
      row.Put(',');
    if (Json) {
      row.Put('"');
      row.Put(format.Names[c]);
      row.Put("\":");
    }
    PutCell<Json>(row, format.Columns[c], in, res, format, rowCase, knownInputs, last.Columns[c]);
  }
  row.Put(Json ? "}\n" : "\n");
  out.append(row.Text());
}

} // namespace

std::string CsvHeader(const TStudy &study) {
  const TRowFormat format(study);
  std::string header;
  for (const std::string &name : format.Names) {
    if (!header.empty())
      header += ',';
    header += name;
  }
  return header + "\n";
}

void AppendCsvRow(std::string &out, const TInputData &in, const TCaseResult &res,
                  const TStudy &study, unsigned knownInputs) {
  TRowTexts last;
  AppendRow<false>(out, in, res, TRowFormat(study), knownInputs, last);
}

void AppendJsonRow(std::string &out, const TInputData &in, const TCaseResult &res,
                   const TStudy &study, unsigned knownInputs) {
  TRowTexts last;
  AppendRow<true>(out, in, res, TRowFormat(study), knownInputs, last);
}

namespace {

// One study's cases as blocks of rows: block b holds cases b * BlockSize up to the next
// block's first case, formatted the same whichever thread formats it.
class TBlockFormatter {
public:
  TBlockFormatter(const TStudy &study, const TStudyBase &base, std::uint64_t blockSize)
      : Total(study.EndCase() - study.FirstCase()), Study(study), Base(base),
        First(study.FirstCase()), BlockSize(blockSize), Known(KnownInputs(study, base)),
        Rows(study) {}

  const std::uint64_t Total;
  std::uint64_t Blocks() const { return (Total + BlockSize - 1) / BlockSize; }
  // Cases done once blocks 0 .. b - 1 are written.
  std::uint64_t CasesBefore(std::uint64_t b) const { return std::min(Total, b * BlockSize); }

  void Format(std::uint64_t block, std::string &out) const {
    out.clear();
    TRowTexts last; // per block: blocks are formatted on any thread
    const std::uint64_t end = CasesBefore(block + 1);
    for (std::uint64_t i = block * BlockSize; i < end; ++i) {
      const TInputData in = Study.CaseInputs(Base.In, First + i);
      TCaseResult res;
      if (Base.RejectedField >= 0)
        res.Outcome = TCaseOutcome::coInputRejected;
      else
        res = EvaluateCase(in);
      if (Study.Format == TOutputFormat::ofJson)
        AppendRow<true>(out, in, res, Rows, Known, last);
      else
        AppendRow<false>(out, in, res, Rows, Known, last);
    }
  }

private:
  // The inputs that hold a value in the rows: the swept ones, and the fixed ones read
  // before a rejected text.
  static unsigned KnownInputs(const TStudy &study, const TStudyBase &base) {
    unsigned known =
        base.RejectedField < 0 ? (1u << InputCount) - 1 : (1u << base.RejectedField) - 1;
    for (const TSweepAxis &axis : study.Axes)
      known |= 1u << axis.Field;
    return known;
  }

  const TStudy &Study;
  const TStudyBase &Base;
  std::uint64_t First; // the shard's first case
  std::uint64_t BlockSize;
  unsigned Known;
  TRowFormat Rows;
};

int RunOnThisThread(const TBlockFormatter &blocks, const TRowSink &sink,
                    const TStudyProgress &progress) {
  std::string out;
  for (std::uint64_t b = 0; b < blocks.Blocks(); ++b) {
    blocks.Format(b, out);
    if (const int error = sink(out))
      return error;
    if (progress)
      progress(blocks.CasesBefore(b + 1), blocks.Total);
  }
  return 0;
}

// Workers take blocks in order and format each into a slot of a ring; the calling thread
// hands the slots to the sink in block order. A worker waits while its block would run
// more than the ring ahead of the writer, so memory stays bounded whatever the study's
// size; a failed write stops every worker at its next block.
class TParallelRun {
public:
  TParallelRun(const TBlockFormatter &blocks, unsigned workers)
      : Blocks(blocks), Count(blocks.Blocks()), Ring(4 * static_cast<std::uint64_t>(workers)) {}

  int Run(unsigned workers, const TRowSink &sink, const TStudyProgress &progress) {
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < workers; ++t)
      threads.emplace_back([this] { Work(); });
    const int error = WriteInOrder(sink, progress);
    for (std::thread &thread : threads)
      thread.join();
    return error;
  }

private:
  struct TSlot {
    std::string Text;
    bool Ready = false;
  };

  void Work() {
    std::string out;
    for (;;) {
      std::uint64_t block;
      {
        std::unique_lock lock(Mutex);
        Changed.wait(lock, [&] { return Stop || Next >= Count || Next < Written + Ring.size(); });
        if (Stop || Next >= Count)
          return;
        block = Next++;
      }
      Blocks.Format(block, out);
      {
        std::lock_guard lock(Mutex);
        TSlot &slot = Ring[block % Ring.size()];
        slot.Text.swap(out);
        slot.Ready = true;
      }
      Changed.notify_all();
    }
  }

  int WriteInOrder(const TRowSink &sink, const TStudyProgress &progress) {
    std::string text;
    while (Written < Count) {
      {
        std::unique_lock lock(Mutex);
        TSlot &slot = Ring[Written % Ring.size()];
        Changed.wait(lock, [&] { return slot.Ready; });
        text.swap(slot.Text);
        slot.Ready = false;
      }
      const int error = sink(text);
      {
        std::lock_guard lock(Mutex);
        ++Written;
        Stop = error != 0;
      }
      Changed.notify_all();
      if (error != 0)
        return error;
      if (progress)
        progress(Blocks.CasesBefore(Written), Blocks.Total);
    }
    return 0;
  }

  const TBlockFormatter &Blocks;
  const std::uint64_t Count;
  std::vector<TSlot> Ring;
  std::mutex Mutex;
  std::condition_variable Changed;
  std::uint64_t Next = 0, Written = 0;
  bool Stop = false;
};

} // namespace

int RunStudy(const TStudy &study, const TStudyBase &base, const TStudyRunner &runner,
             const TRowSink &sink, const TStudyProgress &progress) {
  // The header goes with the first shard only, so that the shards' outputs put one after
  // the other are the whole study.
  if (study.Format != TOutputFormat::ofJson && study.Shard.K == 1 && study.Header) {
    if (const int error = sink(CsvHeader(study)))
      return error;
  }
  const TBlockFormatter blocks(study, base, std::max<std::uint64_t>(1, runner.BlockSize));
  const unsigned workers = std::max(1u, runner.Workers);
  if (workers == 1 || blocks.Blocks() == 1)
    return RunOnThisThread(blocks, sink, progress);
  return TParallelRun(blocks, workers).Run(workers, sink, progress);
}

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

double TSweepAxis::Value(std::uint64_t i) const {
  if (i + 1 >= Count)
    return To;
  return std::lerp(From, To, static_cast<double>(i) / static_cast<double>(Count - 1));
}

std::uint64_t TStudy::CaseCount() const {
  std::uint64_t n = 1;
  for (const TSweepAxis &axis : Axes)
    n *= axis.Count;
  return n;
}

TInputData TStudy::CaseInputs(const TInputData &base, std::uint64_t i) const {
  TInputData in = base;
  // The last axis varies fastest.
  for (std::size_t a = Axes.size(); a-- > 0;) {
    const TSweepAxis &axis = Axes[a];
    in.*InputFields[static_cast<std::size_t>(axis.Field)].Member = axis.Value(i % axis.Count);
    i /= axis.Count;
  }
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
  }
  return {};
}

TCaseResult EvaluateCase(const TInputData &in) {
  const TModelRun run = RunModel(in, {});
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
    }
  }
  return r;
}

namespace {

enum class TColumnKind { ckInput, ckOutcome, ckPlain, ckPressure, ckFlow };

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

constexpr int ColumnCount = InputCount + 1 + ResultCount;

// The columns of CSV and the keys of JSON, in this order: the inputs, the outcome, the
// results.
constexpr std::array<TColumn, ColumnCount> Columns = [] {
  std::array<TColumn, ColumnCount> columns{};
  std::size_t c = 0;
  for (int i = 0; i < InputCount; ++i)
    columns[c++] = InputColumn(i);
  columns[c++] = {"outcome", TColumnKind::ckOutcome, -1, nullptr};
  for (const TResultField &field : ResultFields)
    columns[c++] = ResultColumn(field);
  return columns;
}();

// The value of a numeric column, NaN when there is none to write.
double ColumnValue(const TColumn &column, const TInputData &in, const TCaseResult &res,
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
  case TColumnKind::ckOutcome:
    break;
  }
  return TCalcResults::Unset;
}

// The text of a column's number in the row before.
struct TColumnText {
  bool Valid = false;
  unsigned char Length = 0;
  std::uint64_t Bits = 0;
  char Text[32];
};
struct TRowTexts {
  TColumnText Columns[ColumnCount];
};

// A row is put together in a fixed buffer and appended at once: appending piece by piece
// to the block's string cost a fifth of a sweep. 20 numbers of at most 24 characters and
// the JSON keys (about 820 characters at most) fit with room to spare.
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
  char Buffer[1536];
  char *End = Buffer;
};

template <bool Json>
void AppendRow(std::string &out, const TInputData &in, const TCaseResult &res, const TUnits &units,
               unsigned knownInputs, TRowTexts &last) {
  TRowBuffer row;
  std::size_t c = 0;
  if (Json)
    row.Put('{');
  bool first = true;
  for (const TColumn &column : Columns) {
    if (!first)
      row.Put(',');
    first = false;
    if (Json) {
      row.Put('"');
      row.Put(column.Name);
      row.Put("\":");
    }
    if (column.Kind == TColumnKind::ckOutcome) {
      if (Json)
        row.Put('"');
      row.Put(CaseOutcomeName(res.Outcome));
      if (Json)
        row.Put('"');
    } else if (!row.PutNumber(ColumnValue(column, in, res, units, knownInputs), last.Columns[c]) &&
               Json) {
      row.Put("null");
    }
    ++c;
  }
  row.Put(Json ? "}\n" : "\n");
  out.append(row.Text());
}

} // namespace

std::string CsvHeader() {
  std::string header;
  for (const TColumn &column : Columns) {
    if (!header.empty())
      header += ',';
    header += column.Name;
  }
  return header + "\n";
}

void AppendCsvRow(std::string &out, const TInputData &in, const TCaseResult &res,
                  const TUnits &units, unsigned knownInputs) {
  TRowTexts last;
  AppendRow<false>(out, in, res, units, knownInputs, last);
}

void AppendJsonRow(std::string &out, const TInputData &in, const TCaseResult &res,
                   const TUnits &units, unsigned knownInputs) {
  TRowTexts last;
  AppendRow<true>(out, in, res, units, knownInputs, last);
}

namespace {

// One study's cases as blocks of rows: block b holds cases b * BlockSize up to the next
// block's first case, formatted the same whichever thread formats it.
class TBlockFormatter {
public:
  TBlockFormatter(const TStudy &study, const TStudyBase &base, std::uint64_t blockSize)
      : Total(study.CaseCount()), Study(study), Base(base), BlockSize(blockSize),
        Known(KnownInputs(study, base)) {}

  const std::uint64_t Total;
  std::uint64_t Blocks() const { return (Total + BlockSize - 1) / BlockSize; }
  // Cases done once blocks 0 .. b - 1 are written.
  std::uint64_t CasesBefore(std::uint64_t b) const { return std::min(Total, b * BlockSize); }

  void Format(std::uint64_t block, std::string &out) const {
    out.clear();
    TRowTexts last; // per block: blocks are formatted on any thread
    const std::uint64_t end = CasesBefore(block + 1);
    for (std::uint64_t i = block * BlockSize; i < end; ++i) {
      const TInputData in = Study.CaseInputs(Base.In, i);
      TCaseResult res;
      if (Base.RejectedField >= 0)
        res.Outcome = TCaseOutcome::coInputRejected;
      else
        res = EvaluateCase(in);
      if (Study.Format == TOutputFormat::ofJson)
        AppendRow<true>(out, in, res, Study.Units, Known, last);
      else
        AppendRow<false>(out, in, res, Study.Units, Known, last);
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
  std::uint64_t BlockSize;
  unsigned Known;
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
  if (study.Format != TOutputFormat::ofJson) {
    if (const int error = sink(CsvHeader()))
      return error;
  }
  const TBlockFormatter blocks(study, base, std::max<std::uint64_t>(1, runner.BlockSize));
  const unsigned workers = std::max(1u, runner.Workers);
  if (workers == 1 || blocks.Blocks() == 1)
    return RunOnThisThread(blocks, sink, progress);
  return TParallelRun(blocks, workers).Run(workers, sink, progress);
}

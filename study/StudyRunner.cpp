#include "study/StudyRunner.h"

#include "study/RowFormat.h"
#include "study/StudyRows.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    study_rows::TRowTexts last; // per block: blocks are formatted on any thread
    const std::uint64_t end = CasesBefore(block + 1);
    for (std::uint64_t i = block * BlockSize; i < end; ++i) {
      const TInputData in = Study.CaseInputs(Base.In, First + i);
      TCaseResult res;
      if (Base.RejectedField >= 0)
        res.Outcome = TCaseOutcome::coInputRejected;
      else
        res = EvaluateCase(in);
      const TDesignQuestion question = Study.CaseQuestion(First + i);
      if (Study.Format == TOutputFormat::ofJson)
        study_rows::AppendRow<true>(out, in, res, question, Rows, Known, last);
      else
        study_rows::AppendRow<false>(out, in, res, question, Rows, Known, last);
    }
  }

private:
  // The inputs that hold a value in the rows: the swept ones, and the fixed ones read
  // before a rejected text.
  static unsigned KnownInputs(const TStudy &study, const TStudyBase &base) {
    unsigned known =
        base.RejectedField < 0 ? (1u << InputCount) - 1 : (1u << base.RejectedField) - 1;
    for (const TSweepAxis &axis : study.Axes)
      if (axis.SweepsInput())
        known |= 1u << axis.Field;
    return known;
  }

  const TStudy &Study;
  const TStudyBase &Base;
  std::uint64_t First; // the shard's first case
  std::uint64_t BlockSize;
  unsigned Known;
  study_rows::TRowFormat Rows;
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

// The study runner: every case of a study's shard through the model, the rows handed on in
// case order, formatted by as many workers as asked for.
//
// Error convention of study: nothing here throws by design. A case that faults is a row
// whose outcome names the kind, with the results the model had stored; an input text that
// was rejected makes every row input-rejected. A sink that fails returns its errno, which
// stops the study and comes back from RunStudy.
#pragma once

#include "core/InputData.h"
#include "study/StudyAxes.h"

#include <cstdint>
#include <functional>
#include <string_view>

// The fixed part of a study's cases: the inputs read from their texts. When a text was
// rejected, every case is input-rejected, and the inputs from the rejected one on (other
// than swept ones) were never read.
struct TStudyBase {
  TInputData In;
  int RejectedField = -1;
};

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

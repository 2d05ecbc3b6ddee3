// The study runner: the same rows whatever the number of workers and the block size, in
// grid order, and a failing sink that stops the study and every worker.
#include "study/StudyRunner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

TSweepAxis Axis(int field, double from, double to, std::uint64_t count) {
  TSweepAxis axis;
  axis.Field = field;
  axis.From = from;
  axis.To = to;
  axis.Count = count;
  return axis;
}

// pump-depth (field 8) over 13 values, slowest, and rpm (field 4) over 17: 221 cases,
// some of them faulting (pump depth 0 divides by zero, rpm 0 too).
TStudy Grid(TOutputFormat format) {
  TStudy study;
  study.Axes = {Axis(8, -0.1, 1.1, 13), Axis(4, -40, 120, 17)};
  study.Format = format;
  study.Units.Pressure = TPressureUnit::puPsi;
  return study;
}

TStudyBase Base() {
  TStudyBase base;
  base.In = DefaultInputData();
  return base;
}

struct TCollected {
  std::string Bytes;
  int Calls = 0;
};

std::string Rows(const TStudy &study, unsigned workers, std::uint64_t blockSize) {
  TCollected out;
  const int error = RunStudy(study, Base(), {workers, blockSize},
                             [&](std::string_view bytes) {
                               out.Bytes.append(bytes);
                               ++out.Calls;
                               return 0;
                             },
                             {});
  EXPECT_EQ(error, 0);
  return out.Bytes;
}

struct TRunnerCase {
  unsigned Workers;
  std::uint64_t BlockSize;
};

void PrintTo(const TRunnerCase &c, std::ostream *os) {
  *os << c.Workers << " workers, blocks of " << c.BlockSize;
}

class RunnerBytes : public ::testing::TestWithParam<TRunnerCase> {};

// Many more blocks than the ring holds (4 per worker), blocks of odd sizes, a last block
// that is short: byte for byte the rows of one thread in one block.
TEST_P(RunnerBytes, SameAsOneThreadInOneBlock) {
  for (const TOutputFormat format : {TOutputFormat::ofCsv, TOutputFormat::ofJson}) {
    const TStudy study = Grid(format);
    const std::string expected = Rows(study, 1, study.CaseCount());
    const std::string rows = Rows(study, GetParam().Workers, GetParam().BlockSize);
    EXPECT_EQ(rows.size(), expected.size());
    EXPECT_TRUE(rows == expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RunnerBytes,
                         ::testing::Values(TRunnerCase{1, 7}, TRunnerCase{2, 1}, TRunnerCase{3, 5},
                                           TRunnerCase{4, 7}, TRunnerCase{8, 3}, TRunnerCase{5, 64},
                                           TRunnerCase{3, 220}),
                         [](const auto &p) {
                           return std::to_string(p.param.Workers) + "Workers" +
                                  std::to_string(p.param.BlockSize) + "Cases";
                         });

// Row k holds case k: pump depth from its index k / 17, rpm from k % 17, each taken from the
// axis independently of the runner.
TEST(Runner, GridOrderFirstAxisSlowestAcrossBlocks) {
  const TStudy study = Grid(TOutputFormat::ofCsv);
  const std::string rows = Rows(study, 4, 5);
  std::size_t at = rows.find('\n') + 1; // past the header
  for (std::uint64_t k = 0; k < study.CaseCount(); ++k) {
    const std::size_t end = rows.find('\n', at);
    ASSERT_NE(end, std::string::npos) << k;
    const std::string line = rows.substr(at, end - at);
    std::vector<std::string> fields;
    for (std::size_t p = 0;;) {
      const std::size_t comma = line.find(',', p);
      fields.push_back(line.substr(p, comma - p));
      if (comma == std::string::npos)
        break;
      p = comma + 1;
    }
    ASSERT_GT(fields.size(), 8u);
    EXPECT_EQ(std::stod(fields[8]), study.Axes[0].Value(k / 17)) << k;
    EXPECT_EQ(std::stod(fields[4]), study.Axes[1].Value(k % 17)) << k;
    at = end + 1;
  }
  EXPECT_EQ(at, rows.size());
}

// The sink fails on its n-th call: nothing more reaches it, the error comes back, and every
// worker has stopped (RunStudy returns at all, on a study far longer than the ring).
TEST(Runner, FailingSinkStopsEveryWorker) {
  for (const int failure : {EPIPE, ENOSPC}) {
    for (const int failOn : {1, 2, 9}) {
      SCOPED_TRACE(std::to_string(failure) + " on call " + std::to_string(failOn));
      TStudy study;
      study.Axes = {Axis(8, 0.2, 0.8, 1000), Axis(4, 10, 120, 1000)}; // 10^6 cases
      study.Format = TOutputFormat::ofCsv;
      auto calls = std::make_shared<std::atomic<int>>(0);
      auto done = std::make_shared<std::promise<int>>();
      std::future<int> result = done->get_future();
      std::thread runner([study, calls, done, failure, failOn] {
        const int error = RunStudy(
            study, Base(), {4, 16},
            [&](std::string_view) { return ++*calls >= failOn ? failure : 0; },
            [](std::uint64_t, std::uint64_t) {});
        done->set_value(error);
      });
      // Joined when it has finished, let go only when it hangs. Detached every time, it once
      // ended the Windows build's run under Wine with "Resource deadlock avoided" from a join
      // (winpthreads hands a finished thread's id out again).
      if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        runner.detach();
        FAIL() << "a worker is still waiting";
      }
      runner.join();
      EXPECT_EQ(result.get(), failure);
      EXPECT_EQ(calls->load(), failOn);
    }
  }
}

} // namespace

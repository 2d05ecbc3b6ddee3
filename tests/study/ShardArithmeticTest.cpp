// The slices of a study that --shard K/N hands out, at counts near 2^53 where the product
// of the case count and K no longer fits in 64 bits.
#include "study/StudyAxes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::uint64_t TwoTo(int power) { return std::uint64_t{1} << power; }

TStudy StudyOf(std::uint64_t cases, std::uint64_t k, std::uint64_t n) {
  TStudy study;
  TSweepAxis axis;
  axis.Count = cases;
  study.Axes = {axis};
  study.Shard = {k, n};
  return study;
}

struct TSlice {
  std::uint64_t Cases, K, N, First, End;
};

// Worked out by hand: cases * (K - 1) / N and cases * K / N, rounded down.
const TSlice Slices[] = {
    {TwoTo(53), TwoTo(53) - 1, TwoTo(53), TwoTo(53) - 2, TwoTo(53) - 1},
    {TwoTo(53), TwoTo(53), TwoTo(53), TwoTo(53) - 1, TwoTo(53)},
    {TwoTo(53), 1, TwoTo(53), 0, 1},
    // 3 * 2^51 * (2^52 - 1) / 2^52 = 3 * 2^51 - 1.5
    {3 * TwoTo(51), TwoTo(52), TwoTo(52), 3 * TwoTo(51) - 2, 3 * TwoTo(51)},
    // Fewer cases than shards: most slices are empty, the last ends at the count.
    {3, TwoTo(53) - 1, TwoTo(53), 2, 2},
    {3, TwoTo(53), TwoTo(53), 2, 3},
};

TEST(ShardArithmetic, SlicesNearTwoTo53AreExact) {
  for (const TSlice &s : Slices) {
    const TStudy study = StudyOf(s.Cases, s.K, s.N);
    EXPECT_EQ(study.FirstCase(), s.First) << s.K << "/" << s.N << " of " << s.Cases;
    EXPECT_EQ(study.EndCase(), s.End) << s.K << "/" << s.N << " of " << s.Cases;
  }
}

// Slices meet end to end and differ in size by at most one case, across the whole study.
TEST(ShardArithmetic, SlicesMeetAndShareTheCasesEvenly) {
  const std::uint64_t cases = TwoTo(53) - 1, n = 1000003; // a prime: no even split
  const std::uint64_t small = cases / n;
  for (std::uint64_t k = 1; k <= n; k += k < 10 || k > n - 10 ? 1 : 99991) {
    const TStudy here = StudyOf(cases, k, n);
    const std::uint64_t size = here.EndCase() - here.FirstCase();
    EXPECT_TRUE(size == small || size == small + 1) << k << ": " << size;
    if (k < n) {
      EXPECT_EQ(here.EndCase(), StudyOf(cases, k + 1, n).FirstCase()) << k;
    }
  }
  EXPECT_EQ(StudyOf(cases, 1, n).FirstCase(), 0u);
  EXPECT_EQ(StudyOf(cases, n, n).EndCase(), cases);
}

} // namespace

// Shards of a study: its cases cut into N contiguous slices, so that the outputs of shards
// 1 to N put one after the other are the whole study.
#pragma once

#include <cstdint>

// The K-th of N contiguous slices of a study's cases (K from 1).
struct TShard {
  std::uint64_t K = 1, N = 1;
};

// The cases of the shard among `cases`: [ShardFirstCase, ShardEndCase), the one's end the
// next one's first.
std::uint64_t ShardFirstCase(const TShard &shard, std::uint64_t cases);
std::uint64_t ShardEndCase(const TShard &shard, std::uint64_t cases);

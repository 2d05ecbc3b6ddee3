#include "study/StudyShard.h"

namespace {

// cases * k / n without wrapping: cases and n are at most 2^53, k at most n.
std::uint64_t SliceBound(std::uint64_t cases, std::uint64_t k, std::uint64_t n) {
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(cases) * k / n);
}

} // namespace

std::uint64_t ShardFirstCase(const TShard &shard, std::uint64_t cases) {
  return SliceBound(cases, shard.K - 1, shard.N);
}

std::uint64_t ShardEndCase(const TShard &shard, std::uint64_t cases) {
  return SliceBound(cases, shard.K, shard.N);
}

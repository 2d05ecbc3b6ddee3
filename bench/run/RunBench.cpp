// A whole calculation run on the window's defaults, against the floor of writing the
// same 1184 bytes with four create/append-open, write, close cycles by plain POSIX calls.
// The folder is made under TMPDIR; TMPDIR=/dev/shm gives figures free of disk writeback.
#include "run/Run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

class SilentMessages : public UserMessages {
public:
  void show(const std::string &) override {}
};

// The golden report split at its section boundaries: lines 1-9, 10-13, 14-22, 23-31.
std::vector<std::string> GoldenSections() {
  std::ifstream in(QUORVEL_SOURCE_DIR "/tests/report/default_report.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int lastLines[] = {9, 13, 22, 31};
  std::vector<std::string> sections;
  std::size_t pos = 0;
  int line = 0;
  for (int last : lastLines) {
    const std::size_t start = pos;
    while (line < last && pos < text.size()) {
      pos = text.find("\r\n", pos) + 2;
      ++line;
    }
    sections.push_back(text.substr(start, pos - start));
  }
  return sections;
}

void BM_RunCalculationDefaults(benchmark::State &state) {
  SilentMessages messages;
  for (auto _ : state) {
    TRunResult result = RunCalculation(DefaultInputTexts('.'), "result.txt", '.', messages);
    if (result.Outcome != roFinished) {
      state.SkipWithError("the run did not finish");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1184);
}
BENCHMARK(BM_RunCalculationDefaults);

// Writes the four sections with create/append-open, write, close. blockSize 0 writes a
// section in one call; otherwise in blocks of that size as a buffer of that size would
// (the report file's buffer holds 128 bytes), the rest at close.
void WriteSections(benchmark::State &state, std::size_t blockSize) {
  const std::vector<std::string> sections = GoldenSections();
  std::size_t total = 0;
  for (const std::string &section : sections)
    total += section.size();
  if (total != 1184) {
    state.SkipWithError("tests/report/default_report.txt is not the 1184-byte report");
    return;
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
      const int flags = i == 0 ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY | O_APPEND;
      const int fd = ::open("result.txt", flags, 0666);
      bool ok = fd >= 0;
      const std::string &section = sections[i];
      const std::size_t step = blockSize == 0 ? section.size() : blockSize;
      for (std::size_t at = 0; ok && at < section.size(); at += step) {
        const std::size_t size = std::min(step, section.size() - at);
        ok = ::write(fd, section.data() + at, size) == static_cast<ssize_t>(size);
      }
      if (!ok || ::close(fd) != 0) {
        state.SkipWithError(std::strerror(errno));
        return;
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1184);
}

// The floor: one write per section, twelve system calls in all.
void BM_PosixFloorFourSections(benchmark::State &state) { WriteSections(state, 0); }
BENCHMARK(BM_PosixFloorFourSections);

// The same with the writes a 128-byte buffer makes (eleven instead of four).
void BM_PosixFloor128ByteBlocks(benchmark::State &state) { WriteSections(state, 128); }
BENCHMARK(BM_PosixFloor128ByteBlocks);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;

  // Both benchmarks write result.txt into a folder of their own.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::string folder = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr || ::chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "temporary folder: %s\n", std::strerror(errno));
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::error_code ec;
  std::filesystem::current_path(previous, ec);
  std::filesystem::remove_all(folder, ec);
  return 0;
}

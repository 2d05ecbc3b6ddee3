// Helpers shared by the test folders: a temporary folder (the current folder for the
// length of a test), whole-file reads and writes, CR LF lines, the golden report, a
// recorder of the run's messages, and the default inputs with their results.
#pragma once

#include "core/InputData.h"
#include "core/Model.h"
#include "run/UserMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Makes a fresh folder under the system's temporary folder and makes it the current
// folder; on destruction goes back to the previous current folder and removes it.
class ScopedTempCwd {
public:
  ScopedTempCwd() {
    std::error_code ec;
    Previous = std::filesystem::current_path(ec);
    Path = MakeTempFolder();
    if (Path.empty())
      return;
    std::filesystem::current_path(Path, ec);
    if (ec)
      ADD_FAILURE() << "chdir " << Path << ": " << ec.message();
  }
  ~ScopedTempCwd() {
    std::error_code ec;
    std::filesystem::current_path(Previous, ec);
    if (!Path.empty())
      std::filesystem::remove_all(Path, ec);
  }
  ScopedTempCwd(const ScopedTempCwd &) = delete;
  ScopedTempCwd &operator=(const ScopedTempCwd &) = delete;

  const std::filesystem::path &path() const { return Path; }

  // A new folder "quorvel-test-XXXXXX" in the system's temporary folder (mkdtemp's
  // contract, on every system); empty after a failure, which it reports.
  static std::filesystem::path MakeTempFolder() {
    std::random_device seed;
    std::mt19937 rng(seed());
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    for (int attempt = 0; attempt < 100 && !ec; ++attempt) {
      std::string name = "quorvel-test-";
      for (int i = 0; i < 6; ++i)
        name += "0123456789abcdefghijklmnopqrstuvwxyz"[rng() % 36];
      if (std::filesystem::create_directory(base / name, ec))
        return base / name;
    }
    ADD_FAILURE() << "no temporary folder: " << ec.message();
    return {};
  }

  // Names of the folder's entries, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(Path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  std::filesystem::path Previous;
  std::filesystem::path Path;
};

// A fixture over ScopedTempCwd for tests that name their files by absolute path.
class TempFolderTest : public testing::Test {
protected:
  std::string PathOf(const std::string &name) const { return (Scratch.path() / name).string(); }
  std::vector<std::string> FolderEntries() const { return Scratch.entries(); }

  ScopedTempCwd Scratch;
  const std::filesystem::path &Folder = Scratch.path();
};

inline std::string ReadFileBytes(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Splits at CR LF; the text after the last CR LF (empty for a well-formed file) is dropped.
// The parts of `text` between the `at` characters: one more than there are of them.
inline std::vector<std::string> SplitAt(const std::string &text, char at) {
  std::vector<std::string> parts(1);
  for (const char c : text)
    if (c == at)
      parts.emplace_back();
    else
      parts.back() += c;
  return parts;
}

inline std::vector<std::string> SplitCrLf(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
    lines.push_back(text.substr(start, pos - start));
  return lines;
}

// Lines first..last (1-based, inclusive) of a CR LF text, each with its CR LF.
inline std::string CrLfLines(const std::string &text, int first, int last) {
  std::string out;
  std::size_t pos = 0;
  for (int line = 1; line <= last && pos < text.size(); ++line) {
    std::size_t end = text.find("\r\n", pos);
    end = end == std::string::npos ? text.size() : end + 2;
    if (line >= first)
      out.append(text, pos, end - pos);
    pos = end;
  }
  return out;
}

// A test name from any text: letters and digits kept, '-' as "m", anything else '_'.
inline std::string TestNameOf(std::string_view text) {
  std::string name;
  for (const char c : text)
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : c == '-' ? 'm' : '_';
  return name;
}

// The report of a finished run on the window's default inputs, 31 lines, 1184 bytes.
inline std::string GoldenDefaultReport() {
  return ReadFileBytes(std::filesystem::path(QUORVEL_SOURCE_DIR) /
                       "tests/report/default_report.txt");
}

// The golden report with `separator` in every number text (from column 52 of the lines whose
// "=" stands in column 49); the labels keep their full stops.
inline std::string GoldenDefaultReportWith(char separator) {
  std::string text = GoldenDefaultReport();
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    if (end - start > 51 && text[start + 48] == '=')
      std::replace(text.begin() + static_cast<std::ptrdiff_t>(start + 51),
                   text.begin() + static_cast<std::ptrdiff_t>(end), '.', separator);
    start = end + 2;
  }
  return text;
}

// Records what the run shows instead of showing it; the "user" closes every box at once.
class RecordingMessages : public UserMessages {
public:
  void show(const std::string &text) override { Shown.push_back(text); }
  std::vector<std::string> Shown;
};

// The results of the default inputs to ten significant digits, as the model's documented
// values; at the report's three decimals they print exactly as the full values do.
inline TCalcResults DefaultResults() {
  TCalcResults res;
  res.RevPerSec = 1.0;
  res.HelixAngle = 0.3081690711;
  res.DragFlow = 31.19282202;
  res.PumpLength = 90.0;
  res.MaxPressure = 8.547139957;
  res.NewtonianPeakPressure = 78.95683521;
  res.DimensionlessPressure = 0.1082507921;
  res.OptimumPumpDepth = 0.5;
  res.PeakMaxPressure = 10.20574724;
  res.OptDimensionlessPressure = 0.1292572989;
  return res;
}

// Helpers of the report tests: a temporary folder per test, whole-file reads, a
// message recorder and the results of the default inputs.
#pragma once

#include "core/InputData.h"
#include "core/Model.h"
#include "core/UserMessages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace report_test {

class TRecordedMessages : public UserMessages {
public:
  void show(const std::string &text) override { Shown.push_back(text); }
  std::vector<std::string> Shown;
};

inline std::string ReadWholeFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Splits at CR LF; the text after the last CR LF (empty for a well-formed file) is dropped.
inline std::vector<std::string> SplitCrLf(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
    lines.push_back(text.substr(start, pos - start));
  return lines;
}

// The first `count` lines of a CR LF text, each with its CR LF.
inline std::string FirstLines(const std::string &text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < count; ++i)
    end = text.find("\r\n", end) + 2;
  return text.substr(0, end);
}

// A test name from any text: letters and digits kept, '-' as "m", anything else '_'.
inline std::string TestNameOf(std::string_view text) {
  std::string name;
  for (const char c : text)
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : c == '-' ? 'm' : '_';
  return name;
}

// A fresh folder for each test, removed with everything in it afterwards.
class TempFolderTest : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorvel-report-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Folder = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }
  std::string PathOf(const std::string &name) const { return (Folder / name).string(); }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(Folder))
      names.push_back(entry.path().filename().string());
    return names;
  }

  std::filesystem::path Folder;
};

// The default inputs, read from the window's default texts.
inline TInputData DefaultInputs() {
  TRecordedMessages messages;
  TInputData in;
  EXPECT_TRUE(ReadInputs(DefaultInputTexts, in, messages));
  return in;
}

// The results of the default inputs to ten significant digits; at the report's three
// decimals they print exactly as the full values do.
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

} // namespace report_test

// File helpers for tests that write reports: a temporary folder that is the current
// folder for the length of a test, whole-file reads and writes, and the golden report.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

// Makes a fresh folder under the system's temporary folder and makes it the current
// folder; on destruction goes back to the previous current folder and removes it.
class ScopedTempCwd {
public:
  ScopedTempCwd() {
    std::error_code ec;
    Previous = std::filesystem::current_path(ec);
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
      return;
    }
    Path = pattern;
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

inline std::string ReadFileBytes(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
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

#ifdef QUORVEL_SOURCE_DIR
// The report of a finished run on the window's default inputs, 31 lines, 1184 bytes.
inline std::string GoldenDefaultReport() {
  return ReadFileBytes(std::filesystem::path(QUORVEL_SOURCE_DIR) /
                       "tests/report/default_report.txt");
}
#endif

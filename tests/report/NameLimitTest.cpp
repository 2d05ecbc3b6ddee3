// The file-name limit as each file system counts it: 255 bytes per component on Linux,
// 255 UTF-16 units per component on Windows. Both rules are checked on both systems.
#include "report/NameLimit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Times(std::size_t n, const std::string &text) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += text;
  return out;
}

const std::string Ketsu = "\xE7\xB5\x90";   // U+7D50, 3 bytes, 1 UTF-16 unit
const std::string Nut = "\xF0\x9F\x94\xA9"; // U+1F529, 4 bytes, 2 UTF-16 units (a pair)
const std::string Umlaut = "\xC3\xBC";      // U+00FC, 2 bytes, 1 UTF-16 unit

struct TLimitCase {
  const char *what;
  std::string name;
  std::size_t bytes, units; // the longest component in each unit, counted by hand
};

const TLimitCase LimitCases[] = {
    {"empty", "", 0, 0},
    {"plain", "out.txt", 7, 7},
    {"255 ASCII", Times(255, "a"), 255, 255},
    {"256 ASCII in a folder", "dir/" + Times(256, "a"), 256, 256},
    {"long path of short parts", Times(200, "d") + "/" + Times(200, "f"), 200, 200},
    // 85 CJK characters are 255 bytes: the most that Linux takes, a third of Windows'.
    {"85 CJK", Times(85, Ketsu), 255, 85},
    {"86 CJK", Times(86, Ketsu), 258, 86},
    {"92 CJK and .txt", Times(92, Ketsu) + ".txt", 280, 96},
    {"255 CJK", Times(255, Ketsu), 765, 255},
    {"256 CJK", Times(256, Ketsu), 768, 256},
    {"127 pairs and one", Times(127, Nut) + "a", 509, 255},
    {"128 pairs", Times(128, Nut), 512, 256},
    {"Latin with umlauts", Times(200, Umlaut), 400, 200},
    // Windows separators: "\", "/", and ":" after a drive letter; on Linux all are bytes.
    {"drive and name", "C:" + Times(254, "a"), 256, 254},
    {"drive path", "C:\\" + Times(255, "a") + "\\x", 260, 255},
    {"UNC", "\\\\server\\share\\" + Times(255, "b"), 270, 255},
    {"mixed separators", "a\\" + Times(255, "c") + "/d", 257, 255},
    // Bytes that are no UTF-8 character become one U+FFFD each.
    {"Latin-1 bytes", "M\xFCller" + Times(249, "x"), 255, 255},
    {"stray continuation", "\x9B" + Times(254, "x"), 255, 255},
};

TEST(NameLimit, LongestComponentAsEachFileSystemCountsIt) {
  for (const TLimitCase &c : LimitCases) {
    EXPECT_EQ(LongestComponent(c.name, TNameUnit::Bytes), c.bytes) << c.what;
    EXPECT_EQ(LongestComponent(c.name, TNameUnit::Utf16), c.units) << c.what;
  }
}

// The system's rule is the one its file systems apply, at 255 of its units.
TEST(NameLimit, TooLongByThisSystemsUnit) {
#ifdef _WIN32
  EXPECT_EQ(SystemNameUnit, TNameUnit::Utf16);
#else
  EXPECT_EQ(SystemNameUnit, TNameUnit::Bytes);
#endif
  for (const TLimitCase &c : LimitCases) {
    const std::size_t count = SystemNameUnit == TNameUnit::Bytes ? c.bytes : c.units;
    EXPECT_EQ(NameTooLong(c.name), count > 255) << c.what;
  }
}

} // namespace

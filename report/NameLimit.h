// How long a file name may be, counted as the file system counts it: each component of a
// path (the parts between separators) holds at most 255 units, bytes on Linux (NAME_MAX of
// ext4, XFS, Btrfs, tmpfs), UTF-16 code units on Windows (NTFS, exFAT and FAT's long names).
// Every writer of this program asks the same question before it creates anything: the
// 31-line report, rows, the summary and the chart. A name over the limit is refused whole
// (ENAMETOOLONG), never cut: cut, it could name another file.
#pragma once

#include <cstddef>
#include <string_view>

enum class TNameUnit {
  Bytes, // separators "/"
  Utf16  // separators "\", "/" and the ":" after a drive letter; the name is UTF-8
};
#ifdef _WIN32
inline constexpr TNameUnit SystemNameUnit = TNameUnit::Utf16;
#else
inline constexpr TNameUnit SystemNameUnit = TNameUnit::Bytes;
#endif

inline constexpr std::size_t MaxNameComponent = 255;

// The length of the longest component of `name` in `unit`. In UTF-16 a character beyond
// U+FFFF counts 2 (a surrogate pair), every other character 1, and a byte that is not part
// of a UTF-8 character 1 (it becomes U+FFFD).
std::size_t LongestComponent(std::string_view name, TNameUnit unit);

// True when a component of `name` is longer than this system's file systems take.
inline bool NameTooLong(std::string_view name) {
  return LongestComponent(name, SystemNameUnit) > MaxNameComponent;
}

// The text a fuzz target reads from libFuzzer's bytes, and the decimal separator to read it
// with: a first byte ';' picks "," (and is not part of the text), so that both separators
// are fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct TFuzzText {
  std::string_view Text;
  char Separator;
};

inline TFuzzText FuzzTextOf(const std::uint8_t *data, std::size_t size) {
  if (size > 0 && data[0] == ';')
    return {std::string_view(reinterpret_cast<const char *>(data) + 1, size - 1), ','};
  return {std::string_view(reinterpret_cast<const char *>(data), size), '.'};
}

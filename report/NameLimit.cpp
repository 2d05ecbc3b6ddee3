#include "report/NameLimit.h"

#include "core/Utf8.h"

#include <algorithm>

namespace {

bool IsSeparator(char c, TNameUnit unit) {
  return c == '/' || (unit == TNameUnit::Utf16 && (c == '\\' || c == ':'));
}

// UTF-16 units of one UTF-8 component, as the conversion to UTF-16 makes them: a character
// beyond U+FFFF is a surrogate pair, every other character one unit, and each byte that is
// not part of a character one U+FFFD.
std::size_t Utf16Units(std::string_view component) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < component.size();) {
    const std::size_t length = Utf8CharLength(component, i);
    units += length == 4 ? 2 : 1;
    i += length == 0 ? 1 : length;
  }
  return units;
}

} // namespace

std::size_t LongestComponent(std::string_view name, TNameUnit unit) {
  std::size_t longest = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !IsSeparator(name[i], unit))
      continue;
    const std::string_view component = name.substr(start, i - start);
    longest =
        std::max(longest, unit == TNameUnit::Bytes ? component.size() : Utf16Units(component));
    start = i + 1;
  }
  return longest;
}

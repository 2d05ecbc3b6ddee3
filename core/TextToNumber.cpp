// STUB: replaced by the exact scanner.
#include "InputData.h"
#include <cstdlib>
#include <string>
std::optional<double> TextToNumber(std::string_view text) {
  std::string s(text);
  char *end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end) return std::nullopt;
  return v;
}

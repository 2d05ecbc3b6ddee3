#include "core/Utf8.h"

std::size_t Utf8CharLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
  };
  if (at >= text.size())
    return 0;
  const unsigned lead = byte(0);
  if (lead < 0x80)
    return 1;
  // The first continuation byte's range depends on the lead; the later ones are 80..BF.
  unsigned low = 0x80, high = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;  // E0 80..9F would be overlong
    high = lead == 0xED ? 0x9F : 0xBF; // ED A0..BF would be a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;  // F0 80..8F would be overlong
    high = lead == 0xF4 ? 0x8F : 0xBF; // F4 90.. would be beyond U+10FFFF
  } else {
    return 0;
  }
  if (byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF)
      return 0;
  return length;
}

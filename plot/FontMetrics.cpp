// Advance widths of DejaVu Sans in font units (2048 to the em), read from its TrueType
// tables: the printable ASCII characters in order, then the few others the chart writes.
#include "plot/FontMetrics.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

constexpr double UnitsPerEm = 2048;

// Indexed by code point minus 32, so the entries must stay in order from the space to the tilde:
// "A", code 65, takes entry 33, which is 1401 units.
constexpr std::array<std::uint16_t, 95> RegularAscii{
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
// Shares its index with RegularAscii, so both tables must keep the same order; entry 33 is 1585
// here.
constexpr std::array<std::uint16_t, 95> BoldAscii{
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188,
    2048, 1585, 1561, 1503, 1700, 1399, 1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741,
    1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485, 936,  748,  936,  1716, 1024,
    1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362, 702,  2134, 1458, 1407,
    1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};

using TWidths = std::array<std::pair<char32_t, std::uint16_t>, 22>;
// Searched by code point, so the order is free. The size is fixed in TWidths, and a new character
// needs room there and an entry in both tables.
constexpr TWidths RegularOther{
    {{0xB5, 1303},   {0x3BC, 1303},  {0xB7, 651},    {0xB2, 821},    {0xD7, 1716},   {0x2070, 821},
     {0xB9, 821},    {0xB3, 821},    {0x2074, 821},  {0x2075, 821},  {0x2076, 821},  {0x2077, 821},
     {0x2078, 821},  {0x2079, 821},  {0x207B, 1081}, {0x2264, 1716}, {0x2013, 1024}, {0x2212, 1716},
     {0x2191, 1716}, {0x2193, 1716}, {0x2190, 1716}, {0x2192, 1716}}};
// Holds the same code points as RegularOther; one left out here would be measured as a full em in
// bold text.
constexpr TWidths BoldOther{
    {{0xB5, 1507},   {0x3BC, 1507},  {0xB7, 778},    {0xB2, 897},    {0xD7, 1716},   {0x2070, 897},
     {0xB9, 897},    {0xB3, 897},    {0x2074, 897},  {0x2075, 897},  {0x2076, 897},  {0x2077, 897},
     {0x2078, 897},  {0x2079, 897},  {0x207B, 1081}, {0x2264, 1716}, {0x2013, 1024}, {0x2212, 1716},
     {0x2191, 1716}, {0x2193, 1716}, {0x2190, 1716}, {0x2192, 1716}}};

// The next code point of UTF-8 text; a malformed byte stands for itself.
char32_t NextCodePoint(std::string_view text, std::size_t &i) {
  // Read as unsigned, because plain char may be signed and bytes from 0x80 up would then compare
  // as negative.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // Needs i inside the text. Each call consumes at least this byte, so a loop over the text ends
  // even on malformed input.
  const unsigned char lead = byte(i++);
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = more == 3   ? lead & 0x07u
               : more == 2 ? lead & 0x0Fu
               : more == 1 ? lead & 0x1Fu
                           : lead;
  // Stops at the end of the text or at a byte that continues nothing, leaving that byte for the
  // next call. The bytes E2 81 B6 give 0x2, then 0x81, then 0x2076.
  for (; more > 0 && i < text.size() && (byte(i) & 0xC0) == 0x80; --more)
    c = (c << 6) | (byte(i++) & 0x3Fu);
  return c;
}

double Advance(char32_t c, bool bold) {
  // Control characters and code 127 miss this range and, being absent from the other table, count
  // as a full em.
  if (c >= 32 && c < 127)
    return (bold ? BoldAscii : RegularAscii)[c - 32];
  const TWidths &other = bold ? BoldOther : RegularOther;
  const auto found =
      std::find_if(other.begin(), other.end(), [c](const auto &entry) { return entry.first == c; });
  return found != other.end() ? found->second : UnitsPerEm;
}

} // namespace

TTextExtent DejaVuSansExtent(std::string_view text, double size, bool bold) {
  // Summed in font units and scaled once at the end: "10" at size 13 is 2606 / 2048 * 13, about
  // 16.5 pixels. Height depends on the size alone, so empty text has no width but full height.
  double units = 0;
  for (std::size_t i = 0; i < text.size();)
    units += Advance(NextCodePoint(text, i), bold);
  // Ascent to the top of the digits and capitals (0.729 em) and a little more for accents;
  // descent to the bottom of "g" and "y".
  return {units / UnitsPerEm * size, 0.76 * size, 0.24 * size};
}

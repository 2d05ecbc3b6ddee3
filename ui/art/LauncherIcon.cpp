#include "ui/art/LauncherIcon.h"

#include <array>
#include <cctype>
#include <charconv>

namespace {

constexpr QRgb Outline = 0xff2e3436;
constexpr QRgb None = 0;

// Back to front: hopper, heater and cooling bands, barrel, the screw in its bore, the
// outlet arrow. Below 32 px the bore narrows to a line between light walls, and the flights
// and the barrel's highlight are left out.
constexpr std::array<TIconShape, 17> Shapes{{
    {"M4 8H32L24 20V28H12V20Z", 0xffeeeeec, Outline, 1.5, 0},
    {"M9 12H27L22 18H14Z", 0xff3465a4, None, 0, 0},
    {"M24 20H32V28H24Z", 0xffef2929, 0xffa40000, 1.5, 0},
    {"M36 20H44V28H36Z", 0xffef2929, 0xffa40000, 1.5, 0},
    {"M24 48H32V56H24Z", 0xffef2929, 0xffa40000, 1.5, 0},
    {"M36 48H44V56H36Z", 0xffef2929, 0xffa40000, 1.5, 0},
    {"M8 48H20V56H8Z", 0xff33c4de, 0xff0e7c91, 1.5, 0},
    {"M4 28H48V48H4Z", 0xffbabdb6, Outline, 1.5, 0},
    {"M6 30H46V32H6Z", 0xffeeeeec, None, 0, 32},
    {"M8 36H44V40H8Z", 0xff555753, None, 0, 0},
    {"M8 32H44V44H8Z", 0xff555753, None, 0, 32},
    {"M9 32H12L15 44H12Z", 0xff729fcf, None, 0, 32},
    {"M16 32H19L22 44H19Z", 0xff729fcf, None, 0, 32},
    {"M23 32H26L29 44H26Z", 0xff729fcf, None, 0, 32},
    {"M30 32H33L36 44H33Z", 0xff729fcf, None, 0, 32},
    {"M37 32H40L43 44H40Z", 0xff729fcf, None, 0, 32},
    {"M48 32H52V22L62 38L52 54V44H48Z", 0xfffce94f, 0xffc4a000, 1.5, 0},
}};

// Hopper, the barrel as a frame round its screw, the arrow. Drawn for 16 px, where four units
// are a pixel: every edge level or upright on that grid, the hopper and the arrow's head in
// steps of whole pixels (the head's columns 7, 5 and 3 pixels tall round the screw's row),
// so that nothing is half covered.
constexpr std::array<std::string_view, 4> Symbolic{{
    "M4 8H32V12H28V16H24V24H12V16H8V12H4Z",
    "M4 28H48V48H4ZM8 32V44H44V32Z",
    "M12 36H40V40H12Z",
    "M52 24H56V28H60V32H64V44H60V48H56V52H52Z",
}};

// Reads one number at `at`, skipping spaces and commas before it.
bool ReadNumber(std::string_view data, std::size_t &at, double &value) {
  while (at < data.size() && (data[at] == ' ' || data[at] == ','))
    ++at;
  const char *begin = data.data() + at;
  const auto [end, error] = std::from_chars(begin, data.data() + data.size(), value);
  if (error != std::errc())
    return false;
  at += static_cast<std::size_t>(end - begin);
  return true;
}

} // namespace

std::span<const TIconShape> LauncherIconShapes() { return Shapes; }
std::span<const std::string_view> LauncherSymbolicPaths() { return Symbolic; }

QPainterPath IconPath(std::string_view data) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  QPointF at;
  std::size_t i = 0;
  while (i < data.size()) {
    const char command = data[i++];
    double x = 0, y = 0;
    if (command == 'Z') {
      path.closeSubpath();
      at = path.currentPosition();
    } else if ((command == 'M' || command == 'L') && ReadNumber(data, i, x) &&
               ReadNumber(data, i, y)) {
      at = QPointF(x, y);
      command == 'M' ? path.moveTo(at) : path.lineTo(at);
    } else if (command == 'H' && ReadNumber(data, i, x)) {
      at.setX(x);
      path.lineTo(at);
    } else if (command == 'V' && ReadNumber(data, i, y)) {
      at.setY(y);
      path.lineTo(at);
    } else if (command != ' ') {
      return {};
    }
  }
  return path;
}

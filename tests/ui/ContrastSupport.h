// Contrast of two colours as WCAG 2 defines it, written out here for the tests that check
// what the windows draw: relative luminance from the sRGB channels, then (L1 + 0.05) /
// (L2 + 0.05) with the lighter over the darker.
#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

inline double Luminance(const QColor &c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

inline double Contrast(const QColor &a, const QColor &b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

/*
 * Picks colours by measuring contrast against a background: one function chooses from a list, the
 * other blends a faint colour towards a strong one until the ratio is met.
 */
#include "ui/study/Contrast.h"

#include "ui/main/Layout.h"

#include <cmath>

namespace {

// `t` runs from 0 (all `a`) to 1 (all `b`); alpha is dropped, so the blend is opaque.
QColor Mixed(const QColor &a, const QColor &b, double t) {
  const QColor x = a.toRgb(), y = b.toRgb();
  return QColor::fromRgbF(static_cast<float>(x.redF() + (y.redF() - x.redF()) * t),
                          static_cast<float>(x.greenF() + (y.greenF() - x.greenF()) * t),
                          static_cast<float>(x.blueF() + (y.blueF() - x.blueF()) * t));
}

} // namespace

QColor StandingOut(const QColor &background, std::initializer_list<QColor> candidates,
                   double ratio) {
  QColor best;
  // An empty list leaves `best` an invalid QColor.
  double most = 0;
  for (const QColor &candidate : candidates) {
    const double contrast = ContrastRatio(candidate, background);
    if (contrast >= ratio)
      return candidate;
    if (contrast > most) {
      most = contrast;
      best = candidate;
    }
  }
  return best;
}

QColor Strengthened(const QColor &faint, const QColor &strong, const QColor &background,
                    double ratio) {
  // Opaque first: a placeholder drawn half transparent reads as its blend with the field.
  const QColor solid = Mixed(background, faint, faint.alphaF());
  if (ContrastRatio(solid, background) >= ratio)
    return solid;
  // Steps of a twentieth: step 5 is a quarter of the way, and step 20 has reached `strong`'s own
  // red, green and blue.
  for (int step = 1; step <= 20; ++step) {
    const QColor nearer = Mixed(solid, strong, step / 20.0);
    if (ContrastRatio(nearer, background) >= ratio)
      return nearer;
  }
  return strong;
}

// Colours picked to stand out from what they are drawn on, by the contrast that WCAG 2
// measures (ContrastRatio, ui/main/Layout.h): the sensitivity bars and the placeholders of the
// study window.
#pragma once

#include <QColor>

#include <initializer_list>

// The first of `candidates` with at least `ratio` against `background`, else the one with
// the most.
QColor StandingOut(const QColor &background, std::initializer_list<QColor> candidates,
                   double ratio);

// `faint` moved towards `strong` just far enough to have `ratio` against `background` (as far
// as `strong` itself, when even that falls short).
QColor Strengthened(const QColor &faint, const QColor &strong, const QColor &background,
                    double ratio);

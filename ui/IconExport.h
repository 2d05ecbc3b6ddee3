// The application icon for the desktop's icon theme, made from the same drawing as the
// window's icon: PNGs at the theme's sizes and an SVG.
#pragma once

#include <QImage>
#include <QString>

// The icon at `size` x `size` pixels. Whole multiples of the drawn size repeat each pixel, so
// the 16-colour drawing stays crisp; other sizes are averaged.
QImage IconImageAt(int size);

// The drawn icon as SVG: one path of pixel-sized squares per colour, so any scale shows
// exactly the pixels of the drawing.
QString IconSvg();

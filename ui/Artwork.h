// The program's pictures, drawn with QPainter once and kept: the extruder schematic of the
// main window, the application icon, and the glyphs of the OK and Close buttons.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

inline constexpr int PictureWidth = 371, PictureHeight = 154;
inline constexpr int IconSize = 32;
inline constexpr int GlyphSize = 18;

// Longitudinal section of a vented single-screw extruder, 371 x 154, 24-bit colour (kept as
// RGB32, the format the screen paints fastest), white ground.
const QImage &ExtruderPicture();
// 32 x 32, drawn in the 16 colours of the standard palette only.
const QImage &IconImage();
QIcon ApplicationIcon();
// Green tick of the OK buttons; open door under an exit sign for Close.
QPixmap TickGlyph();
QPixmap DoorGlyph();

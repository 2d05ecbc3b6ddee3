// Where the study window goes: beside the main window, never over it when the screen has
// room for both (right of it, else left of it, else below or above it), and where it has not, at
// the place that covers the least of it. Pure geometry on outer (framed) rectangles in the screen's
// logical pixels, so that it can be worked out for any screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

struct TStudyPlacement {
  QRect Frame;         // the study window's outer rectangle
  bool Covers = false; // it covers part of the main window: it should take the focus
};

// The space left between the two windows when they stand side by side.
inline constexpr int PlacementGap = 8;

// A place for a study window of outer size `preferred` (at least `minimum` where the screen
// allows) in `screen`, the available area, beside `main`, the main window's outer rectangle.
// The first side that holds the preferred size wins; else the first that holds the minimum,
// with as much of the preferred width (or height) as it has room for and the whole height
// (or width) of the screen; else the whole preferred size (cut to the screen) where it covers
// the least of the main window.
TStudyPlacement PlaceBeside(const QRect &screen, const QRect &main, QSize preferred, QSize minimum);

// A place the window already has (restored from the settings, or left by the user) is kept
// when it lies inside `screen` and covers nothing of `main`; one that pokes out of the screen
// is moved (and cut) into it when it then covers nothing; otherwise the window is placed
// anew with its size as the preferred one.
TStudyPlacement KeepOrPlace(const QRect &screen, const QRect &main, const QRect &current,
                            QSize minimum);

// The frame the window system will draw round a window that has none yet: a title bar and
// borders at least as large as the usual desktops' at 1x, so that a window placed before it
// is framed (at start-up neither window is) does not end below the screen.
inline constexpr QMargins UnknownFrame(8, 40, 8, 8);

// The frame to place a window with: its own once framed, else the one the main window has,
// else UnknownFrame.
QMargins ExpectedFrame(QMargins own, QMargins main);

// The study window's outer rectangle, for a window of client sizes `preferred` and `minimum`
// in a frame of `frame`: beside `main` (the main window's outer rectangle) as PlaceBeside
// says, or, where it has a place already (`keptAt`, the position of its frame, with the
// client size `preferred`), as KeepOrPlace says.
TStudyPlacement PlaceStudyWindow(const QRect &screen, const QRect &main, QMargins frame,
                                 QSize preferred, QSize minimum, const QPoint *keptAt);

// What a screen reader is told about the controls whose standard description falls short:
// combo boxes with a name (Qt's own combo box interface names one by the entry it shows, so
// the user hears "/ []" instead of "Drive", "kgf/cm2" instead of "Pressure unit"), the picture
// (a plain widget, announced as a filler), the two windows (frames), the chart (a chart with
// its description) and the read-outs of the study window (their whole text).
#pragma once

#include <functional>

class QAccessibleEvent;
class QComboBox;
class QWidget;

// Hands Qt the interfaces below for every such control made from now on.
// Called before the first of them is made; calling it again does nothing.
void InstallAccessibleInterfaces();

// Tells screen readers that something the program shows has changed (a read-out's text, an
// answer in a table). Qt 6.4 knows no live regions: this is the event a screen reader hears
// for one. Every such announcement of the program goes through here.
void Announce(QAccessibleEvent &event);
// Test seam: also hands each announcement to `watch` (none: stop). Qt passes events on to a
// handler of its own only while a screen reader is active, which no test platform is.
void WatchAnnouncements(std::function<void(QAccessibleEvent &)> watch);

// What a screen reader is told about the controls whose standard description falls short:
// the drive selector (Qt's own combo box interface names it by the entry it shows, so the
// user hears "/ []" instead of "Drive") and the picture (a plain widget, announced as a
// filler).
#pragma once

class QComboBox;
class QWidget;

// Hands Qt the interfaces below for every drive selector and picture made from now on.
// Called before the first of them is made; calling it again does nothing.
void InstallAccessibleInterfaces();

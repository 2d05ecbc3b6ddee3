// What the study window keeps from one start of the program to the next: the units, the melt
// density, the die pressure, the measured output, its place and size, and whether it was
// open. An INI file, $XDG_CONFIG_HOME/quorvel/quorvel.conf (~/.config when that is not set).
// Only the study window and the start-up's question whether to reopen it read the file; the
// main window and the report never do.
#pragma once

#include "core/Units.h"

#include <QByteArray>
#include <QString>

struct TStudySettings {
  TUnits Units;              // MeltDensity 0: not given
  double DiePressure = 0;    // kgf/cm2; 0: not given
  double MeasuredOutput = 0; // cm3/s; 0: not given
  // The measured output as typed in kg/h without a density (no cm3/s to keep); 0: none.
  double MeasuredOutputAsTyped = 0;
  QByteArray Geometry; // QWidget::saveGeometry; empty: the window's own size
  bool Open = false;   // the window was open when the program ended
};

QString StudySettingsPath();

// The settings as stored. A missing, unreadable or corrupt file, and every value of the wrong
// type or out of range, gives that value's default: nothing here fails.
TStudySettings LoadStudySettings();
// Writes the settings; a file that cannot be written is left as it is, without a word.
void SaveStudySettings(const TStudySettings &settings);

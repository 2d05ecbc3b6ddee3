// What the study window keeps from one start of the program to the next: the units, the melt
// density, the die pressure, the measured output, the answers' model, its place and size,
// whether it was open, the melt and die groups, and the case files used last. An INI file,
// $XDG_CONFIG_HOME/quorvel/quorvel.conf (~/.config when that is not set). Only the study
// window and the start-up's question whether to reopen it read the file; the main window and
// the report never do.
#pragma once

#include "core/Design.h"
#include "core/Die.h"
#include "core/Melt.h"
#include "core/Units.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The melt group: the main window's melt or a data sheet's, with each field's number (none
// where it is empty).
struct TMeltSettings {
  bool FromSheet = false;
  TShiftLaw Law = TShiftLaw::slArrhenius;
  std::optional<double> Consistency, Index, MeltTemperature, ReferenceTemperature, LawValue;
};

// The die group: a typed pressure (TStudySettings::DiePressure) or elements in series.
struct TDieSettings {
  bool FromElements = false;
  std::vector<TDieElement> Elements; // each one ParseDieElement reads, at most MaxDieElements
  double ExtraPressure = 0;          // kgf/cm2; 0: none
};

struct TStudySettings {
  TUnits Units;              // MeltDensity 0: not given
  double DiePressure = 0;    // kgf/cm2; 0: not given
  double MeasuredOutput = 0; // cm3/s; 0: not given
  // The measured output as typed in kg/h without a density (no cm3/s to keep); 0: none.
  double MeasuredOutputAsTyped = 0;
  // What the verdict and the answers rest on: the exact pump zone or the report's closed form.
  TAnswerModel Model = TAnswerModel::amExact;
  QByteArray Geometry; // QWidget::saveGeometry; empty: the window's own size
  bool Open = false;   // the window was open when the program ended
  TMeltSettings Melt;
  TDieSettings Die;
  // Case files opened or saved last, most recent first: absolute names of existing regular
  // files, at most five (ui/study/StudyCases.h).
  QStringList RecentCases;
  // Why the file could not be read ("not a regular file", "over 1 MB", "not a settings
  // file", the system's words): it then gives the defaults and is never written over. Empty
  // when it was read or is missing.
  std::string Unread;
};

// The file's name as bytes, as the environment gives them: a folder name need not be UTF-8.
std::string StudySettingsPath();

// A settings file longer than this is not read: the program's own file is a few hundred
// bytes, and a huge one would hold up the start and the close.
inline constexpr std::size_t MaxStudySettingsBytes = std::size_t{1} << 20;

// The settings as stored. A missing, unreadable or corrupt file, and every value of the wrong
// type or out of range, gives that value's default: nothing here fails. Only a regular file
// is read (a FIFO or device gives the defaults at once, never waits); one over
// MaxStudySettingsBytes gives the defaults with a note on stderr. A file that exists but
// could not be read (not a regular file, too long, bytes that are not a settings file's
// text) says why in TStudySettings::Unread.
TStudySettings LoadStudySettings();
// Writes the settings whole (report/WholeFile.h), keeping the keys of the file that this
// version does not know. Only to a regular file that reads, or a new name: a FIFO, device,
// a file too long or of binary bytes, anything that cannot be read or written, is left as it
// is, with a note on stderr; the running program keeps its settings in memory.
void SaveStudySettings(const TStudySettings &settings);

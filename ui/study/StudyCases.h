// Case files in the study window: the case it describes written as the batch command's case
// file (case/Case.h), a case file read back as a pinned case shown beside the live one, and
// the cases used last. A case that is opened never goes into the main window's fields.
#pragma once

#include "case/Case.h"
#include "ui/study/StudyContent.h"

#include <QString>
#include <QStringList>

// A case shown beside the live one: what it is, worked out in the window's units.
struct TPinnedCase {
  QString Name;    // the file it was read from, or what it was pinned from
  TStudyCase Case; // in the window's units as they stand
  TStudyView View;
};

// The study's case of a case file as the batch command reads it: an input the file leaves out
// stands at its default, the melt's consistency gives the viscosity, the die and the question
// in the file's units. Numbers are written with `live`'s separator and shown in its units and
// answer model, under its captions. A melt that the batch command refuses (a temperature
// without its law, both laws, a viscosity beyond the range of numbers) is named in Refused,
// in its words.
TStudyCase StudyCaseOfFile(const TCase &file, const TStudyCase &live);

// The cases used last, most recent first, at most this many.
inline constexpr qsizetype MaxRecentCases = 5;
// `names` with `name` first and no name twice, at most MaxRecentCases.
QStringList WithRecentCase(const QStringList &names, const QString &name);
// The names of `names` that are absolute names of existing regular files, at most MaxRecentCases,
// none twice.
QStringList ExistingCaseFiles(const QStringList &names);

// The entries of the File menu's recent cases, one for each of `names` (absolute file names):
// the file's name, and where two have the same name, its folder after it, so that two
// case.toml can be told apart ("case.toml — /path/to/folder"). Ampersands are doubled, as
// a menu entry needs.
QStringList RecentCaseLabels(const QStringList &names);

// A count and its noun, in the singular for one: "1 element", "3 elements".
QString Counted(qsizetype count, const QString &noun);

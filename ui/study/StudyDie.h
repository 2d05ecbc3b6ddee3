// The study window's die: a pressure typed as it is (the die pressure field), or the die as
// its drawing gives it, elements in series from the screw, one a line in the batch command's
// --die form ("circle:diameter=0.4,land=2,count=8"), and an extra pressure for what is not
// modelled. The elements' pressures are taken at the verdict's throughput (core/Die.h) and
// shown one a line with their total.
#pragma once

#include "core/Die.h"
#include "core/Units.h"
#include "ui/study/StudySettings.h"

#include <QGroupBox>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TDieBox : public QGroupBox {
  Q_OBJECT
public:
  explicit TDieBox(QWidget *parent = nullptr);

  // Elements in series rather than a typed pressure.
  bool FromElements() const;
  // The die the fields give, the extra pressure taken from `units`; a line that is not an
  // element, too many of them, or an extra pressure that is not a positive number are named
  // in `problems` and give no die; they are marked in their field and said under the group. What
  // --die would warn of is kept for ShowPressures.
  TDie Die(const TUnits &units, char separator, QStringList &problems);
  // The elements' pressures and their total at the verdict's throughput, in `units`, or
  // why the die has none for the melt of `in`.
  void ShowPressures(const TDie &die, const TDiePressures &pressures, const TInputData &in,
                     const TUnits &units, char separator);
  // The extra pressure's caption in the unit shown.
  void ShowUnit(const TUnits &units);
  QLineEdit *ExtraEdit() const { return Extra; }
  // The group as the settings keep it (the lines that are elements, the extra pressure in
  // kgf/cm2), and the choice and the elements as the settings had them (the extra pressure is
  // the window's to write, as its other design values).
  TDieSettings Settings(const TUnits &units, char separator) const;
  void Restore(const TDieSettings &settings, char separator);

signals:
  void Changed();

private:
  // Die without the marks: the extra pressure's reason goes into `extraProblems`.
  TDie ElementsDie(const TUnits &units, char separator, QStringList &problems,
                   QStringList &extraProblems);

  QComboBox *Kind = nullptr; // a pressure, elements in series
  QPlainTextEdit *Lines = nullptr;
  QLineEdit *Extra = nullptr;
  QLabel *ExtraLabel = nullptr;
  QLabel *Pressures = nullptr;
  QLabel *Reason = nullptr;        // why the lines or the extra pressure give no die
  QWidget *ElementsPart = nullptr; // shown for elements
  QStringList Warnings;            // on the elements of the last Die
};

// The study window's melt: the main window's viscosity and index as they are, or the melt as
// its data sheet gives it, the consistency K in Pa*s^n with its index n and, when the sheet
// gives K at another temperature, the shift to the melt's temperature by the activation
// energy or by the temperature coefficient (core/Melt.h). The report still uses the main
// window's melt; the group says so in a line of its own.
#pragma once

#include "core/Melt.h"
#include "ui/study/StudySettings.h"

#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

class TMeltBox : public QGroupBox {
  Q_OBJECT
public:
  explicit TMeltBox(QWidget *parent = nullptr);

  bool FromSheet() const;
  // The data sheet's melt and its index text, when chosen and every field holds a value of
  // its rule; a field that does not is named in `problems`, in the batch command's words,
  // and there is no melt. So is a melt whose viscosity at the melt's temperature and the
  // sheet's index is beyond the range of numbers, in words that name every field used.
  // Each field refused is marked, and the reasons are shown under the group.
  std::optional<TMelt> Melt(char separator, QStringList &problems);
  // The index n that the data sheet gives, as typed.
  QString IndexText() const;
  // The group as the settings keep it: each field's number, none where it is empty or not
  // a number; and the group as the settings had it.
  TMeltSettings Settings(char separator) const;
  void Restore(const TMeltSettings &settings, char separator);
  // The line under the fields: which melt the report uses, from the main window's texts.
  void ShowReportMelt(const QString &viscosity, const QString &index);

signals:
  void Changed();

private:
  QLineEdit *AddField(const char *name, const QString &caption);
  void ShowChoice();
  // Melt without the marks: what is said of each field goes into `marks` as well.
  std::optional<TMelt> SheetMelt(char separator, QStringList &problems,
                                 std::vector<std::pair<QLineEdit *, QString>> &marks) const;

  QComboBox *Source = nullptr; // as the main window, from a data sheet
  QComboBox *Law = nullptr;    // in the order of TShiftLaw
  QLineEdit *Consistency = nullptr, *Index = nullptr, *MeltTemperature = nullptr,
            *ReferenceTemperature = nullptr, *LawValue = nullptr;
  QLabel *LawLabel = nullptr;
  QLabel *ReportNote = nullptr;
  QLabel *Reason = nullptr; // why the sheet's fields give no melt
  QWidget *Sheet = nullptr; // the fields, shown for a data sheet
};

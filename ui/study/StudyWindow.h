// The study window: a second top-level window beside the main window that follows the nine
// input fields as they are typed and shows the results in units of the user's choice, the
// design answers for a die pressure, the sensitivities and the chart. It only reads the main
// window's fields; it writes no file unless asked to export or to save the case, and it never
// touches the main window: a case file opened is pinned beside the live case, never typed into
// the main window's fields. Built when the user first opens it.
#pragma once

#include "ui/study/StudyCases.h"
#include "ui/study/StudyContent.h"
#include "ui/study/StudySettings.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QTableWidget;
class TReadOut;
class QVBoxLayout;
class TChartView;
class TDieBox;
class TMeltBox;

// The field that a study window follows, with its caption.
struct TFollowedField {
  QLineEdit *Edit;
  QString Caption;
};
using TFollowedFields = std::array<TFollowedField, InputCount>;

class TStudyWindow : public QWidget {
  Q_OBJECT
public:
  // Follows `fields` (Edit1 to Edit9 of the main window, in their order); takes its units,
  // design values, place and size from the settings.
  explicit TStudyWindow(const TFollowedFields &fields, QWidget *parent = nullptr);
  // With the settings already read (the start-up reads them to know whether to open it).
  TStudyWindow(const TFollowedFields &fields, const TStudySettings &settings,
               QWidget *parent = nullptr);
  ~TStudyWindow() override;

  // The settings as they stand, with `open` as whether the window is to reopen next time.
  void SaveSettings(bool open);

  // The case (the nine inputs, die pressure, measured output, melt density) and then every
  // quantity the window shows, as Copy puts it on the clipboard: one per line, caption TAB
  // value TAB unit, each number in a cell of its own.
  QString CopyText() const;
  void CopyToClipboard();
  // The case as the batch command's --format csv writes it with the same units and design
  // values: its header line and the case's row. None for flows in kg/h without a density
  // (the batch command refuses those too).
  std::optional<QString> CsvRowText() const;
  // Puts it on the clipboard, or says in the status line why not.
  void CopyCsvRowToClipboard();
  // Asks for a file name and writes the chart there; a chart that is greyed (the fields give
  // no case) or cannot be drawn is not written. Problems go to the status line.
  void ExportSvg();
  void ExportPng();
  // Test seam: how a file name is asked for (default: the desktop's standard save dialog).
  // An empty answer cancels.
  std::function<QString(const QString &caption, const QString &filter)> AskFileName;

  const TStudyView &View() const { return Current; }

  // Asks for a file name and writes the case the window describes there as a case file: the
  // main window's nine inputs as typed (with a data sheet's melt, its index and no viscosity),
  // the melt, the die, the question and the units. A case the fields do not give is not
  // written; the status line says why.
  void SaveCase();
  // Asks for a case file and pins it; OpenCaseFile pins the file `name`. A file that the
  // reader refuses pins nothing and its message goes to the status line; only a regular
  // file is read, so a FIFO or a device is refused at once.
  void OpenCase();
  bool OpenCaseFile(const QString &name);
  // Pins the live case as it stands, or lets the pinned case go.
  void PinLiveCase();
  void Unpin();
  // The pinned case, in the window's units: its inputs, its run and its answers.
  const std::optional<TPinnedCase> &PinnedCase() const { return Pinned; }
  // The cases opened or saved last, most recent first: those that are still regular files.
  const QStringList &RecentCaseFiles();
  // Test seam: how a file to open is asked for (default: the desktop's standard open dialog).
  std::function<QString(const QString &caption, const QString &filter)> AskOpenFileName;

signals:
  void PinnedCaseChanged();

public:
  // Moves the window, before it is shown, beside `main` on main's screen: where it was
  // (restored or left by the user) when that covers nothing of `main`, else as
  // PlaceBeside says. True when it covers part of `main`, so that it must take the focus.
  bool MoveBeside(const QWidget *main);
  // The least client size at which nothing in the window scrolls, its two columns side by
  // side.
  QSize ContentMinimum() const;
  // The least client size the window is placed at beside the main window: one column wide,
  // as high as two columns need.
  QSize NarrowMinimum() const;

protected:
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  void changeEvent(QEvent *event) override;
  // Ctrl+C anywhere in the window copies every quantity, unless a text field has a selection.
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BuildControls();
  // The units, the design values, the status, the results, the verdict, the answers and their
  // notes, and the buttons.
  void BuildLeftColumn();
  // The chart, the what-if read-out and the sensitivities.
  void BuildRightColumn();
  // File (export, copy, close), View (the units) and Help (keys, manual, About).
  QMenuBar *BuildMenus();
  // The columns side by side where they fit, else one above the other.
  void FitColumns();
  QWidget *BuildUnitsBox();
  QWidget *BuildDesignBox();
  QWidget *BuildButtons();
  void RestoreSettings(const TStudySettings &settings);
  // Whether a stored place restores, and shows at least half a column's width either way.
  bool PlaceFits(const QByteArray &geometry);
  void UnitsChanged();
  // Reads the fields and shows the case anew.
  void Refresh();
  void ShowTables();
  void ShowNotes();
  void ShowSensitivity();
  void ShowWhatIf();
  void WhatIfChanged(double depth);
  // Whether the chart may be written out; if not, the status line says why.
  bool ChartExportable();
  // Asks for a name (given `suffix`, "svg", where it has none) and writes `bytes` there; the
  // name written, or none when cancelled or not written.
  QString WriteAskedFile(const QString &caption, const QString &filter, const QString &suffix,
                         const std::string &bytes);
  // The melt and the die groups, beside the chart.
  void BuildCaseGroups(QVBoxLayout *column);
  // Open, recent, save, pin and unpin in the File menu.
  void AddCaseActions(QMenu *file);
  QWidget *BuildPinnedBox();
  std::optional<TCase> CaseToSave(QStringList &problems);
  void RefreshPinned();
  void ShowPinned();
  void RememberCase(const QString &name);
  void FillRecentMenu();
  // The melt and the die of the window's groups into `c`; their problems to `problems`.
  void AddMeltAndDie(TStudyCase &c, QStringList &problems);
  // The case as the fields now give it; design fields that are not positive numbers go to
  // `problems`.
  TStudyCase CaseNow(QStringList &problems);
  // The captions of the design fields in the current units.
  void ShowDesignCaptions();
  void ShowStatus();
  // The design fields' placeholders at 4.5:1 or better against the field, in any palette.
  void ReadablePlaceholders();
  // A flow can be shown in the unit: kg/h needs the melt density.
  static bool FlowKnown(const TUnits &units);

  TFollowedFields Fields;
  TUnits Units;
  TStudyView Current;
  TStudyCase Case;                    // what Current was worked out from
  std::vector<TQuantity> WhatIfLines; // the what-if depth and its pressure, when there is one
  QString CaseProblems;               // why the fields give no case, or where the model stopped
  QString ExportNote;                 // what the last export did, shown until the next one
  bool HasPlace = false;              // placed before: restored from the settings, or shown already
  QPointer<const QWidget> PlacedBeside; // the main window it was last placed beside
  QMargins PlacedFrame;                 // the frame it was placed with, maybe a guess
  void RefitToFrame();

  QScrollArea *Scroll = nullptr;
  QWidget *Content = nullptr; // everything below the menu bar, in Scroll
  QBoxLayout *Columns = nullptr;
  QVBoxLayout *LeftColumn = nullptr, *RightColumn = nullptr;
  int ChartMinimumHeight = 0; // the chart's own, in two columns
  QComboBox *PressureUnitBox = nullptr;
  QComboBox *FlowUnitBox = nullptr;
  QLineEdit *MeltDensityEdit = nullptr;
  QLineEdit *DiePressureEdit = nullptr;
  QLineEdit *MeasuredOutputEdit = nullptr;
  QComboBox *AnswerModelBox = nullptr; // items in the order of TAnswerModel
  QLabel *DiePressureLabel = nullptr;
  QLabel *MeasuredOutputLabel = nullptr;
  TReadOut *StatusLine = nullptr;
  QTableWidget *ResultsTable = nullptr;
  TReadOut *VerdictLabel = nullptr;
  QTableWidget *AnswersTable = nullptr;
  QTableWidget *SensitivityTable = nullptr;
  TChartView *Chart = nullptr;
  TReadOut *WhatIfLabel = nullptr;
  TReadOut *NotesLabel = nullptr;      // the summary's notes on the answers
  TReadOut *SensitivityNote = nullptr; // whose they are, or why there are none
  QPushButton *CopyButton = nullptr;
  QPushButton *ExportSvgButton = nullptr;
  QPushButton *ExportPngButton = nullptr;
  TMeltBox *MeltBox = nullptr;
  TDieBox *DieBox = nullptr;
  QGroupBox *PinnedBox = nullptr;
  TReadOut *PinnedSummary = nullptr;
  QTableWidget *PinnedTable = nullptr;
  QMenu *RecentMenu = nullptr;
  QStringList RecentCases; // absolute names, most recent first
  std::optional<TPinnedCase> Pinned;
};

// The main window: the nine input fields, the report name, the folder browser, OK and Close.
// OK runs one calculation and carries out the end actions of its outcome.
//
// Error convention of ui: the window never lets a fault reach Qt's event loop. A run's end
// comes back as its TRunResult and becomes the exact box of its outcome; a fault (EQuorvelFault)
// that an action the user started raises (an end action, a change of folder in the browser,
// whose controls pass it on through their FaultRaised signal) goes to the general error
// report, ShowGeneralError, and the window stays as it was. The study window shows no box:
// what its fields cannot give, a model fault and a refused export are said in its status
// line, and a settings file that cannot be read or written is a note on stderr with the
// settings kept in memory.
#pragma once

#include "run/Run.h"
#include "ui/common/Platform.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>

class QAction;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDirectoryListBox;
class TDriveComboBox;
class TFinishForm;
class TFileListBox;
class TImage;
class TPanel;
class TStudyWindow;
struct TStudySettings;
struct TBuiltControls;

class TForm1 : public QWidget {
  Q_OBJECT
public:
  explicit TForm1(QWidget *parent = nullptr);
  ~TForm1() override;

  TPanel *Panel1;
  QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
  TImage *Image1;
  QPushButton *BitBtn1;
  QPushButton *BitBtn2;
  TDriveComboBox *DriveComboBox1;
  TDirectoryListBox *DirectoryListBox1;
  TFileListBox *FileListBox1;
  QGroupBox *GroupBox2;
  QLineEdit *Edit10;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;

  // Every way of closing the window comes here: the window is freed, and as the main window
  // its closing ends the program.
  void FormClose(QCloseEvent *event);
  void BitBtn2Click();
  void BitBtn1Click();

  // Shows the window centred on the screen with the focus in Edit1, its text selected.
  void ShowCentred();

  // "Study window" (F2 anywhere in the window, and the picture's context menu): shows the
  // study window, built on first use, and brings it to the front.
  QAction *StudyAction;
  // Shows the study window, building it on first use, beside this window; `activate` false
  // leaves the focus where it is (a window opened at start-up), unless the screen has no room
  // beside this window and the study window covers part of it.
  TStudyWindow *OpenStudyWindow(bool activate);
  // The same, made from settings already read when it is not there yet.
  TStudyWindow *OpenStudyWindow(bool activate, const TStudySettings &settings);
  // The study window once it has been built, else null.
  TStudyWindow *StudyWindow() const;

  // The finish dialog (FinishForm), made hidden the first time it is asked for: start-up shows
  // the window without it, lighter by a window's worth of controls.
  TFinishForm *FinishDialog();

  // Test seam, handed to RunCalculation.
  TAfterWritingStage AfterWritingStage;

protected:
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  // New regional settings re-make the texts of the fields the user cannot edit.
  void changeEvent(QEvent *event) override;
  // The window's keyboard rules: Tab order among the tab stops, F6 and Shift+F6 through
  // the panes, Enter presses OK (or the focused button), C presses Close while a button has
  // the focus.
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // The controls that the window keeps, from those its layout made, with their texts and
  // accessible names.
  void TakeControls(const TBuiltControls &built);
  // The study window's way in (F2 and the picture's context menu) and the help beside it.
  void BuildStudyAction();
  // The picture's context menu at the picture, for the Menu key and Shift+F10.
  void ShowPictureMenu();
  void MakeStudyWindow(const TStudySettings &settings);
  TStudyWindow *ShowStudyWindow(bool activate);
  // Edit1 to Edit9, in the order of the core's inputs.
  std::array<QLineEdit *, InputCount> InputEdits() const {
    return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9};
  }
  void FocusNext(QWidget *from, bool forward);
  // The panes that F6 visits, in order: the input fields (as the one last used, else
  // Edit1), the drive selector, the folder list, the file list, the report name. The buttons
  // stay out: a plain C on one closes the program.
  std::array<QWidget *, 5> Panes() const;
  void FocusNextPane(QWidget *from, bool forward);
  // Writes the default texts of the fields that the user cannot edit with `separator`.
  void ShowFixedInputs(char separator);

  QtUserMessages Messages;
  QList<QWidget *> TabOrder;
  QPointer<QLineEdit> LastInput;      // the input field that last had the focus
  QMetaObject::Connection FocusWatch; // keeps LastInput
  QPointer<TStudyWindow> Study;       // top-level of its own; goes with this window
};

extern TForm1 *Form1;

// Start-up: creates Form1. The hidden FinishForm comes with the first finished run (see
// TForm1::FinishDialog); Form1 owns it, so both go when the main window closes.
void CreateForms();

#include "ui/main/QuorvelMain.h"

#include "core/Faults.h"
#include "core/InputData.h"
#include "ui/art/Artwork.h"
#include "ui/browser/Browser.h"
#include "ui/common/Help.h"
#include "ui/main/CalcFinished.h"
#include "ui/main/Layout.h"
#include "ui/study/StudyWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <exception>

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : QWidget(parent), Messages(this) {
  const TBuiltControls built = BuildWindow(this, MainWindowDesign, MainWindowControls);
  setWindowIcon(ApplicationIcon());
  new TCaptionColours(this);

  TakeControls(built);

  DriveComboBox1->SetDirList(DirectoryListBox1);
  DirectoryListBox1->SetFileList(FileListBox1);
  // A change of folder that the system refuses, from the user's own action in the browser.
  auto report = [this](const QString &description) {
    ShowGeneralError(description.toStdString(), this);
  };
  connect(DriveComboBox1, &TDriveComboBox::FaultRaised, this, report);
  connect(DirectoryListBox1, &TDirectoryListBox::FaultRaised, this, report);

  BuildStudyAction();

  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  qApp->installEventFilter(this);
  FocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
    for (QLineEdit *edit : InputEdits())
      if (now == edit)
        LastInput = edit;
  });
}

void TForm1::TakeControls(const TBuiltControls &built) {
  Panel1 = built.Get<TPanel>("Panel1");
  QLineEdit **const inputs[] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5,
                                &Edit6, &Edit7, &Edit8, &Edit9};
  QLabel **const labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5,
                             &Label6, &Label7, &Label8, &Label9};
  // The defaults in the user's decimal symbol, so that they read back in a run.
  const TInputTexts defaults = DefaultInputTexts(CurrentDecimalSeparator());
  for (std::size_t i = 0; i < InputFields.size(); ++i) {
    QLineEdit *&edit = *inputs[i];
    QLabel *&label = *labels[i];
    edit = built.Get<QLineEdit>(qPrintable(QStringLiteral("Edit%1").arg(i + 1)));
    edit->setText(QString::fromUtf8(defaults[i]));
    label = built.Get<QLabel>(qPrintable(QStringLiteral("Label%1").arg(i + 1)));
    // Screen readers name a field by its label, not by the group box around it.
    label->setBuddy(edit);
    edit->setAccessibleName(label->text());
  }
  Image1 = built.Get<TImage>("Image1");
  Image1->setAccessibleName(QStringLiteral("Extruder schematic"));
  Image1->setAccessibleDescription(
      QStringLiteral("Section of a vented single-screw extruder: feed, compression, metering, "
                     "vent and pump zones, from the hopper to the outlet"));
  BitBtn1 = built.Get<QPushButton>("BitBtn1");
  BitBtn2 = built.Get<QPushButton>("BitBtn2");
  DriveComboBox1 = built.Get<TDriveComboBox>("DriveComboBox1");
  DirectoryListBox1 = built.Get<TDirectoryListBox>("DirectoryListBox1");
  FileListBox1 = built.Get<TFileListBox>("FileListBox1");
  GroupBox2 = built.Get<QGroupBox>("GroupBox2");
  Edit10 = built.Get<QLineEdit>("Edit10");
  Edit10->setAccessibleName(GroupBox2->title());
  TabOrder = built.TabOrder;
}

void TForm1::BuildStudyAction() {
  // The study window's way in: an action of the whole window, so F2 works wherever the focus
  // is, and the picture's context menu, which also holds the help.
  StudyAction = new QAction(QStringLiteral("Study window"), this);
  StudyAction->setObjectName(QStringLiteral("StudyAction"));
  StudyAction->setShortcut(QKeySequence(Qt::Key_F2));
  StudyAction->setShortcutContext(Qt::WindowShortcut);
  addAction(StudyAction);
  Image1->setContextMenuPolicy(Qt::ActionsContextMenu);
  Image1->addAction(StudyAction);
  // And the help, which the window has no menu bar for.
  auto *separator = new QAction(this);
  separator->setSeparator(true);
  Image1->addAction(separator);
  const QList<QAction *> help = HelpActions(this);
  Image1->addActions(help);
  // F1, unbound in this window before, gives the manual wherever the focus is (the picture
  // holds the action, so its shortcut is the window's).
  for (QAction *a : help)
    if (a->objectName() == QLatin1String("ManualAction")) {
      a->setShortcut(QKeySequence::HelpContents);
      a->setShortcutContext(Qt::WindowShortcut);
    }
  connect(StudyAction, &QAction::triggered, this, [this] { OpenStudyWindow(true); });
}

TForm1::~TForm1() {
  // The focus moves while the controls go, when this is no longer a TForm1.
  disconnect(FocusWatch);
  delete Study.data();
  if (Form1 == this)
    Form1 = nullptr;
}

void TForm1::FormClose(QCloseEvent *event) {
  // The study window closes with the program, to open again at the next start.
  if (Study && Study->isVisible())
    Study->SaveSettings(true);
  delete Study.data();
  setAttribute(Qt::WA_DeleteOnClose);
  event->accept();
}

void TForm1::BitBtn2Click() { close(); }

void TForm1::BitBtn1Click() {
  // The core reads bytes: field texts go as UTF-8, so anything beyond ASCII is simply not a
  // digit; the name goes in the file system's own encoding.
  TInputTexts texts;
  const auto fields = InputEdits();
  for (std::size_t i = 0; i < texts.size(); ++i)
    texts[i] = fields[i]->text().toUtf8().toStdString();
  const std::string fileName = QFile::encodeName(Edit10->text()).toStdString();

  try {
    const TRunResult result =
        RunCalculation(texts, fileName, CurrentDecimalSeparator(), Messages, AfterWritingStage);
    switch (result.Outcome) {
    case roFinished:
      FinishDialog()->ShowModal();
      FileListBox1->Update();
      break;
    case roReportLost:
      FileListBox1->Update();
      break;
    case roInputRejected:
    case roReportNotCreated:
      break;
    case roFault:
      ShowGeneralError(result.FaultDescription(), this);
      break;
    }
  } catch (const EQuorvelFault &fault) {
    ShowGeneralError(fault.Description(), this);
  } catch (const std::exception &error) {
    ShowGeneralError(error.what(), this);
  }
}

TStudyWindow *TForm1::OpenStudyWindow(bool activate) {
  if (!Study)
    MakeStudyWindow(LoadStudySettings());
  return ShowStudyWindow(activate);
}

TStudyWindow *TForm1::OpenStudyWindow(bool activate, const TStudySettings &settings) {
  if (!Study)
    MakeStudyWindow(settings);
  return ShowStudyWindow(activate);
}

void TForm1::MakeStudyWindow(const TStudySettings &settings) {
  TFollowedFields fields;
  const auto edits = InputEdits();
  QLabel *const labels[] = {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9};
  for (std::size_t i = 0; i < fields.size(); ++i)
    fields[i] = {edits[i], labels[i]->text()};
  Study = new TStudyWindow(fields, settings);
}

TStudyWindow *TForm1::ShowStudyWindow(bool activate) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  // Where it has to cover part of this window, it takes the focus: a key typed next must not
  // land unseen in a field behind it.
  if (!Study->isVisible() && Study->MoveBeside(this))
    activate = true;
  Study->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
  Study->show();
  // Not every platform honours showing without activating (the offscreen one does not):
  // hand the activation back to the window that had it.
  if (!activate && active && active != Study)
    active->activateWindow();
  if (activate) {
    Study->raise();
    Study->activateWindow();
  }
  return Study;
}

TStudyWindow *TForm1::StudyWindow() const { return Study; }

void TForm1::ShowCentred() {
  // Centred by the window's outer size as designed; the real frame is only known once the
  // window manager has framed the window.
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.topLeft() + CentredPosition(area.size(), QSize(MainWindowDesign.OuterWidth,
                                                             MainWindowDesign.OuterHeight)));
  }
  Edit1->setFocus(Qt::OtherFocusReason);
  Edit1->selectAll();
  // show() opens the window maximised when the platform passed that request on.
  show();
}

void TForm1::closeEvent(QCloseEvent *event) { FormClose(event); }

void TForm1::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  Panel1->setGeometry(rect()); // the only control that follows the window's size
}

void TForm1::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  switch (event->type()) {
  case QEvent::LocaleChange:
    // The platform's watcher has re-read the separator by the time the window hears of it.
    ShowFixedInputs(CurrentDecimalSeparator());
    break;
  default:
    break;
  }
}

void TForm1::ShowFixedInputs(char separator) {
  // Only the fields the user cannot change: what the user typed stays as typed.
  const TInputTexts defaults = DefaultInputTexts(separator);
  const auto fields = InputEdits();
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    if (!InputFields[i].UserEditable)
      fields[i]->setText(QString::fromUtf8(defaults[i]));
}

void TForm1::FocusNext(QWidget *from, bool forward) {
  QWidget *next = NextTabStop(TabOrder, from, forward);
  if (!next)
    return;
  next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  if (auto *edit = qobject_cast<QLineEdit *>(next))
    edit->selectAll();
}

std::array<QWidget *, 5> TForm1::Panes() const {
  QWidget *inputs = LastInput ? static_cast<QWidget *>(LastInput) : Edit1;
  return {inputs, DriveComboBox1, DirectoryListBox1, FileListBox1, Edit10};
}

void TForm1::FocusNextPane(QWidget *from, bool forward) {
  const std::array<QWidget *, 5> panes = Panes();
  const auto inputs = InputEdits();
  // Where the focus stands, in halves of a pane: the buttons lie between the input fields
  // and the drive selector, as in the window's overall order; elsewhere counts as before
  // the first pane.
  int position = -1;
  for (QWidget *w = from; w != nullptr && position < 0; w = w->parentWidget()) {
    if (std::find(inputs.begin(), inputs.end(), w) != inputs.end())
      position = 0;
    else if (w == BitBtn1 || w == BitBtn2)
      position = 1;
    for (std::size_t i = 1; i < panes.size() && position < 0; ++i)
      if (w == panes[i])
        position = 2 * static_cast<int>(i);
  }
  const int count = static_cast<int>(panes.size());
  int next = 0;
  if (position < 0)
    next = forward ? 0 : count - 1;
  else if (forward)
    next = (position / 2 + 1) % count;
  else
    next = ((position + 1) / 2 - 1 + count) % count;
  QWidget *pane = panes[static_cast<std::size_t>(next)];
  pane->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  if (auto *edit = qobject_cast<QLineEdit *>(pane))
    edit->selectAll(); // entered by keyboard
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress)
    return false;
  auto *widget = qobject_cast<QWidget *>(watched);
  // Key events of other windows (boxes, the dialog, an open drop-down list) are theirs.
  if (!widget || widget->window() != this)
    return false;
  const auto *key = static_cast<QKeyEvent *>(event);
  const Qt::KeyboardModifiers modifiers =
      key->modifiers() &
      (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  auto *button = qobject_cast<QPushButton *>(widget);

  switch (key->key()) {
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    if (modifiers & ~Qt::ShiftModifier)
      return false;
    FocusNext(widget, key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier);
    return true;
  case Qt::Key_F6:
    if (modifiers & ~Qt::ShiftModifier)
      return false;
    FocusNextPane(widget, modifiers == Qt::NoModifier);
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (modifiers != Qt::NoModifier)
      return false; // Shift+Enter opens a folder in the folder list
    (button ? button : BitBtn1)->click();
    return true;
  case Qt::Key_C:
    if (modifiers != Qt::NoModifier || !button)
      return false;
    BitBtn2->click();
    return true;
  case Qt::Key_Menu:
  case Qt::Key_F10:
    // The picture's menu (the study window and the help) from the keyboard, from wherever
    // no menu of the control's own is: a text field keeps its cut, copy and paste (asked of
    // the focus, as a key that a field leaves comes here again from its parents).
    if (modifiers != (key->key() == Qt::Key_Menu ? Qt::NoModifier : Qt::ShiftModifier) ||
        qobject_cast<QLineEdit *>(focusWidget()))
      return false;
    ShowPictureMenu();
    return true;
  default:
    return false;
  }
}

void TForm1::ShowPictureMenu() {
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("PictureMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addActions(Image1->actions());
  menu->popup(Image1->mapToGlobal(Image1->rect().center()));
}

TFinishForm *TForm1::FinishDialog() {
  if (!FinishForm)
    FinishForm = new TFinishForm(this);
  return FinishForm;
}

void CreateForms() { Form1 = new TForm1; }

// The meta-object code beside the class's own, not in one file for every class: start-up then
// maps only the pages of the classes it uses.
#include "moc_QuorvelMain.cpp"

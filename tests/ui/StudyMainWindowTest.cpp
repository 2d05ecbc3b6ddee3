// The study window beside the main window: how it is reached (F2 wherever the focus is, the
// picture's context menu), that it is built only when asked for, that it leaves the main
// window as it was whatever is done in it, and that it serves every user: names, Tab, and
// readable text on light and dark palettes.
#include "tests/ui/ContrastSupport.h"
#include "tests/ui/StudyTestSupport.h"

#include "ui/chart/ChartView.h"
#include "ui/common/Help.h"
#include "ui/main/Layout.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using StudyReach = TStudyTest;

TEST_F(StudyReach, BuiltOnlyWhenFirstOpened) {
  // The form must hold no study window, and the search below also finds one that was created but
  // not stored there.
  EXPECT_EQ(Form1->StudyWindow(), nullptr);
  for (QWidget *w : QApplication::topLevelWidgets())
    EXPECT_EQ(qobject_cast<TStudyWindow *>(w), nullptr);
}

// F2 opens it from every control of the main window that can hold the focus.
TEST_F(StudyReach, F2WhereverTheFocusIs) {
  // A sample of each kind of control: edit fields, a button, a list and a combo box.
  for (const char *name :
       {"Edit1", "Edit5", "Edit9", "Edit10", "BitBtn1", "FileListBox1", "DriveComboBox1"}) {
    SCOPED_TRACE(name);
    QWidget *control = Control(name);
    control->setFocus(Qt::MouseFocusReason);
    Press(Qt::Key_F2);
    ASSERT_NE(Form1->StudyWindow(), nullptr);
    // Needed beside the null check: from the second round on, a pointer alone would not prove that
    // F2 opened the window closed in the round before.
    EXPECT_TRUE(Form1->StudyWindow()->isVisible());
    EXPECT_EQ(Form1->StudyWindow()->windowTitle(), QStringLiteral("Quorvel Study"));
    Form1->StudyWindow()->close();
    // The main window must be active again before the next round, or its control would not get the
    // keyboard focus.
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
  }
}

TEST_F(StudyReach, ContextMenuOfThePicture) {
  QWidget *picture = Control("Image1");
  EXPECT_EQ(picture->contextMenuPolicy(), Qt::ActionsContextMenu);
  QStringList texts;
  for (const QAction *a : picture->actions())
    texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(texts,
            QStringList({"Study window", "-", "&Keyboard shortcuts", "&Manual", "&About Quorvel"}));
  QAction *action = picture->actions().front();
  action->trigger();
  ASSERT_NE(Form1->StudyWindow(), nullptr);
  EXPECT_TRUE(Form1->StudyWindow()->isVisible());
}

// The picture's menu from the keyboard: the Menu key and Shift+F10 open it at the picture
// from the window and from the controls without a menu of their own; a text field keeps its
// own menu, and the keys leave the focus and the fields as they were.
TEST_F(StudyReach, PictureMenuFromTheKeyboard) {
  const QStringList texts = Texts();
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  } keys[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
  for (const char *name : {"", "Image1", "BitBtn1", "BitBtn2", "DriveComboBox1",
                           "DirectoryListBox1", "FileListBox1", "Edit1", "Edit10"})
    for (const auto &k : keys) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(k.Key));
      QWidget *target = *name ? Control(name) : static_cast<QWidget *>(Form1);
      target->setFocus(Qt::MouseFocusReason);
      QTest::keyClick(target, k.Key, k.Modifiers);
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      if (qobject_cast<QLineEdit *>(target)) {
        EXPECT_TRUE(menu == nullptr || menu->objectName() != QLatin1String("PictureMenu"));
      } else {
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QStringLiteral("PictureMenu"));
        EXPECT_EQ(menu->actions(), Control("Image1")->actions());
        const QRect picture(Control("Image1")->mapToGlobal(QPoint(0, 0)),
                            Control("Image1")->size());
        EXPECT_TRUE(picture.contains(menu->geometry().topLeft()));
      }
      if (menu)
        menu->close();
      QTest::qWait(1);
      EXPECT_EQ(Form1->focusWidget(), target);
    }
  // Shift+F10's neighbours are no menu key.
  QTest::keyClick(Form1->BitBtn1, Qt::Key_F10);
  QTest::keyClick(Form1->BitBtn1, Qt::Key_F10, Qt::ControlModifier);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(Texts(), texts);
  EXPECT_FALSE(WindowClosed());
  EXPECT_EQ(Form1->StudyWindow(), nullptr);
}

// F1 gives the manual from every control of the main window, and leaves the fields alone.
TEST_F(StudyReach, F1OpensTheManualFromTheMainWindow) {
  const QStringList texts = Texts();
  for (const char *name : {"Edit1", "Edit10", "BitBtn1", "FileListBox1", "DriveComboBox1"}) {
    SCOPED_TRACE(name);
    Control(name)->setFocus(Qt::MouseFocusReason);
    Press(Qt::Key_F1);
    ASSERT_NE(ManualWindow(), nullptr);
    EXPECT_TRUE(ManualWindow()->isVisible());
    ManualWindow()->close();
    QTest::qWait(1);
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
  }
  EXPECT_EQ(Texts(), texts);
  EXPECT_FALSE(WindowClosed());
}

// Opened at start-up on a screen with room beside the main window: shown, and the main
// window keeps the focus in Edit1. (Screens without room: StudyScreenTest.cpp.)
TEST_F(StudyReach, OpenedAtStartWithoutTakingTheFocus) {
  ASSERT_GE(Form1->screen()->availableGeometry().width(),
            2 * Form1->frameGeometry().width() + 2 * 1100)
      << "run on a screen with room for the study window (see tests/ui/CMakeLists.txt)";
  TStudyWindow *study = Form1->OpenStudyWindow(false);
  QTest::qWait(20);
  EXPECT_TRUE(study->isVisible());
  EXPECT_TRUE(study->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(QApplication::focusWidget(), Form1->Edit1);
  EXPECT_EQ(QApplication::activeWindow(), Form1);
}

TEST_F(StudyReach, ClosingTheMainWindowClosesBoth) {
  // A QPointer turns null when its object is destroyed, so the last check asks for more than a
  // hidden window.
  QPointer<TStudyWindow> study = OpenStudy();
  Form1->close();
  QApplication::processEvents();
  EXPECT_TRUE(study.isNull());
}

// Everything the main window is made of that the study window could disturb.
struct TMainSnapshot {
  // One "name=text" entry for each line edit, so a mismatch tells which field changed.
  QStringList Texts;
  // Position within the parent and size, by object name.
  std::map<QString, QRect> Geometry;
  // The form's geometry(), which leaves out the title bar and borders.
  QRect Frame;
  // Names of the controls that held the focus, in the order Tab reached them.
  QStringList TabRing;
  // Compares member by member, so a field added here is part of the check without further code.
  bool operator==(const TMainSnapshot &) const = default;
};

// Reads texts and geometry first, then walks the Tab ring, which moves the focus. The form must be
// the active window, because the walk asks the application for its focus widget.
TMainSnapshot Snapshot(TWindowTest &, TForm1 *form, const std::function<void()> &tab) {
  TMainSnapshot s;
  for (QLineEdit *edit : form->findChildren<QLineEdit *>())
    s.Texts << edit->objectName() + QLatin1Char('=') + edit->text();
  // Unnamed widgets are left out: they would all share the empty key and overwrite one another.
  for (QWidget *w : form->findChildren<QWidget *>())
    if (!w->objectName().isEmpty())
      s.Geometry[w->objectName()] = w->geometry();
  s.Frame = form->geometry();
  form->Edit1->setFocus(Qt::TabFocusReason);
  // The name is noted before Tab is pressed, so the first entry is Edit1 and seven more follow.
  for (int i = 0; i < 8; ++i) {
    s.TabRing << QApplication::focusWidget()->objectName();
    tab();
  }
  return s;
}

// The main window after everything the study window does: the same texts, places, sizes and
// Tab ring, and no file in the report's folder.
TEST_F(StudyReach, MainWindowUntouched) {
  auto tab = [this] { Press(Qt::Key_Tab); };
  const TMainSnapshot before = Snapshot(*this, Form1, tab);
  ASSERT_EQ(before.TabRing.size(), 8);

  Form1->Edit3->setFocus();
  Press(Qt::Key_F2);
  TStudyWindow *study = Form1->StudyWindow();
  ASSERT_NE(study, nullptr);
  // Exports go to a folder of their own, so that a file in the report's folder at the end can only
  // be a stray one.
  QTemporaryDir exports;
  // Takes the place of the file dialog: a filter that mentions "png" gets c.png, any other gets
  // c.svg.
  study->AskFileName = [&exports](const QString &, const QString &filter) {
    return exports.path() + (filter.contains(QLatin1String("png")) ? QStringLiteral("/c.png")
                                                                   : QStringLiteral("/c.svg"));
  };
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("50"));
  StudyEdit(study, "MeasuredOutputEdit")->setText(QStringLiteral("20"));
  StudyEdit(study, "MeltDensityEdit")->setText(QStringLiteral("0.8"));
  // Steps through indexes 0 to 3 and leaves the last one chosen, so the units differ from the
  // first entry when the window closes.
  for (int i = 0; i < 4; ++i)
    study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"))->setCurrentIndex(i);
  study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(2);
  auto *chart = study->findChild<TChartView *>(QStringLiteral("Chart"));
  chart->SetWhatIfDepth(0.6);
  // Emitted by hand, so whatever listens to the chart reacts here whether or not the setter
  // announces the change.
  emit chart->WhatIfDepthChanged(0.6);
  for (const char *button : {"CopyButton", "ExportSvgButton", "ExportPngButton"})
    study->findChild<QPushButton *>(QString::fromLatin1(button))->click();
  study->findChild<QWidget *>(QStringLiteral("ResultsTable"))->setFocus();
  // The key goes to the study window's own focus widget, which is known even when another window
  // is active.
  QTest::keyClick(study->focusWidget(), Qt::Key_C, Qt::ControlModifier);
  study->close();
  // The second snapshot walks the Tab ring again and needs the main window active for it.
  Form1->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));

  EXPECT_EQ(Snapshot(*this, Form1, tab), before);
  // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
  // noticed.
  EXPECT_TRUE(QDir(Folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(StudyReach, ExportPngAtTwiceTheSize) {
  TStudyWindow *study = OpenStudy();
  QTemporaryDir exports;
  const QString name = exports.path() + QStringLiteral("/chart.png");
  study->AskFileName = [&name](const QString &, const QString &) { return name; };
  study->ExportPng();
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The eight bytes that open every PNG file. peek leaves the read position where it was.
  EXPECT_TRUE(file.peek(8).startsWith("\x89PNG\r\n\x1a\n"));
  QImage image;
  ASSERT_TRUE(image.load(name));
  auto *chart = study->findChild<TChartView *>(QStringLiteral("Chart"));
  // The size is compared with the chart's own rendering at factor 2, so the test needs no fixed
  // pixel numbers.
  EXPECT_EQ(image.size(), chart->Rendered(2.0).size());
  EXPECT_EQ(StatusText(study), QStringLiteral("Wrote %1.").arg(name));
}

// Accepts either outcome and checks it in full: with SVG text the file must match it byte for
// byte, without it there must be no file and the status line must say why.
TEST_F(StudyReach, ExportSvgBytesOrWhyNot) {
  TStudyWindow *study = OpenStudy();
  QTemporaryDir exports;
  const QString name = exports.path() + QStringLiteral("/chart.svg");
  study->AskFileName = [&name](const QString &, const QString &) { return name; };
  study->ExportSvg();
  auto *chart = study->findChild<TChartView *>(QStringLiteral("Chart"));
  const std::string svg = chart->SvgText();
  QFile file(name);
  if (svg.empty()) {
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(StatusText(study).startsWith(QStringLiteral("The chart cannot be drawn")));
  } else {
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), svg);
  }
}

// A name the system refuses: the reason in the study window, no box, the old file intact.
TEST_F(StudyReach, ExportErrorsInTheWindow) {
  TStudyWindow *study = OpenStudy();
  QTemporaryDir exports;
  const QString missing = exports.path() + QStringLiteral("/no/such/folder/chart.png");
  study->AskFileName = [&missing](const QString &, const QString &) { return missing; };
  study->ExportPng();
  EXPECT_EQ(StatusText(study),
            QStringLiteral("Cannot write %1: No such file or directory.").arg(missing));
  // A folder that already bears the chosen name makes the write fail whatever rights the user has,
  // and it must still be a folder afterwards.
  const QString folder = exports.path() + QStringLiteral("/taken.png");
  ASSERT_TRUE(QDir().mkpath(folder));
  study->AskFileName = [&folder](const QString &, const QString &) { return folder; };
  study->ExportPng();
  // Only the start is compared; the reason that follows is left open.
  EXPECT_TRUE(StatusText(study).startsWith(QStringLiteral("Cannot write %1: ").arg(folder)));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // An empty name stands for a cancelled dialog. The status line must still show the message of
  // the failed export before it, which proves that nothing new was said.
  study->AskFileName = [](const QString &, const QString &) { return QString(); };
  study->ExportPng(); // cancelled: nothing said, nothing written
  EXPECT_TRUE(StatusText(study).startsWith(QStringLiteral("Cannot write %1: ").arg(folder)));
}

// A FIFO, even one with a reader, or a device is refused at once: no wait for a reader, no
// "Wrote", and the FIFO stays a FIFO.
TEST_F(StudyReach, ExportNeverToAFifoOrDevice) {
  TStudyWindow *study = OpenStudy();
  QTemporaryDir exports;
  const QString fifo = exports.path() + QStringLiteral("/chart.svg");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
  // A device behind a name with the format's suffix (a bare "/dev/null" would get one).
  const QString device = exports.path() + QStringLiteral("/device.svg");
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
  for (const QString &name : {fifo, device}) {
    study->AskFileName = [&name](const QString &, const QString &) { return name; };
    study->ExportSvg();
    EXPECT_EQ(StatusText(study), QStringLiteral("Cannot write %1: not a regular file.").arg(name));
  }
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
  EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

// A name typed without a suffix gets the one of the chosen format; one with a suffix is
// kept as typed.
TEST_F(StudyReach, ExportAddsTheFormatsSuffix) {
  TStudyWindow *study = OpenStudy();
  QTemporaryDir exports;
  struct {
    const char *Typed, *Written;
    bool Png;
  } cases[] = {{"chart", "chart.svg", false},
               {"chart", "chart.png", true},
               {"chart.svg", "chart.svg", false},
               {"plot.v2", "plot.v2", true},
               {"ends-in-a-dot.", "ends-in-a-dot.svg", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    const QString typed = exports.filePath(QString::fromLatin1(c.Typed));
    const QString written = exports.filePath(QString::fromLatin1(c.Written));
    study->AskFileName = [&typed](const QString &, const QString &) { return typed; };
    c.Png ? study->ExportPng() : study->ExportSvg();
    EXPECT_TRUE(QFileInfo(written).isFile());
    EXPECT_EQ(StatusText(study), QStringLiteral("Wrote %1.").arg(written));
    QFile::remove(written);
    EXPECT_TRUE(QDir(exports.path()).isEmpty()) << "written under another name";
  }
}

// While the fields give no case the chart shown is the last one, greyed: it is not written
// out (no name is even asked for), and the status line says why.
TEST_F(StudyReach, StaleChartIsNotExported) {
  TStudyWindow *study = OpenStudy();
  int asked = 0;
  study->AskFileName = [&asked](const QString &, const QString &) {
    ++asked;
    return QString();
  };
  Form1->Edit1->setText(QStringLiteral("9.0x"));
  for (const bool png : {false, true}) {
    png ? study->ExportPng() : study->ExportSvg();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(StatusText(study),
              QStringLiteral("\"Barrel Diameter (cm)\" is not a number: \"9.0x\"\nNot exported: "
                             "the fields give no case, and the chart shown is of the last one."));
  }
  Form1->Edit1->setText(QStringLiteral("9.0")); // a case again: exported as asked
  study->ExportSvg();
  EXPECT_EQ(asked, 1);
}

// Collects what Tab should reach: controls that accept Tab focus, are enabled and are not hidden
// inside the window. One with a focus proxy is skipped, since it hands the focus on to another
// widget.
std::vector<QWidget *> Focusable(QWidget *window) {
  std::vector<QWidget *> controls;
  for (QWidget *w : window->findChildren<QWidget *>())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() &&
        !w->focusProxy())
      controls.push_back(w);
  return controls;
}

TEST_F(StudyReach, EveryControlNamedAndOnTheTabRing) {
  TStudyWindow *study = OpenStudy();
  ASSERT_TRUE(QTest::qWaitForWindowActive(study));
  const std::vector<QWidget *> controls = Focusable(study);
  // A lower bound, so that the loops below cannot pass merely because the list came out empty or
  // short.
  ASSERT_GE(controls.size(), 12u);
  for (QWidget *w : controls)
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
  auto *chart = study->findChild<TChartView *>(QStringLiteral("Chart"));
  EXPECT_EQ(chart->accessibleDescription(), chart->Description());

  std::set<QWidget *> reached;
  controls.front()->setFocus(Qt::TabFocusReason);
  // Twice as many presses as controls, 24 for 12, leaves room for stops that are not in the list.
  // The set ignores repeated visits.
  for (std::size_t i = 0; i < 2 * controls.size(); ++i) {
    reached.insert(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  for (QWidget *w : controls)
    EXPECT_TRUE(reached.count(w)) << w->objectName().toStdString() << " not reached with Tab";
  EXPECT_EQ(QApplication::focusWidget()->window(), study); // Tab stays inside the window
}

// Every text of the study window at 4.5:1 or better against what it is drawn on, on the
// light palette and on a dark one that arrives while the window is open.
TEST_F(StudyReach, TextsReadableOnLightAndDarkPalettes) {
  TStudyWindow *study = OpenStudy();
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("x")); // the status line shows
  const QPalette light = QApplication::palette();
  for (const QPalette &palette : {light, DarkPalette()}) {
    QApplication::setPalette(palette);
    QApplication::processEvents();
    for (QLabel *label : study->findChildren<QLabel *>())
      EXPECT_GE(Contrast(label->palette().color(label->foregroundRole()),
                         label->parentWidget()->palette().color(QPalette::Window)),
                4.5)
          << label->objectName().toStdString() << " " << label->text().toStdString();
    for (QGroupBox *box : study->findChildren<QGroupBox *>())
      EXPECT_GE(Contrast(box->palette().color(QPalette::WindowText),
                         box->palette().color(QPalette::Window)),
                4.5);
    for (QWidget *w : study->findChildren<QWidget *>())
      if (qobject_cast<QLineEdit *>(w) || w->inherits("QTableWidget")) {
        EXPECT_GE(Contrast(w->palette().color(QPalette::Text), w->palette().color(QPalette::Base)),
                  4.5)
            << w->objectName().toStdString();
      }
    // A placeholder too, as it shows: blended into the field by its transparency.
    for (QLineEdit *edit : study->findChildren<QLineEdit *>()) {
      if (edit->placeholderText().isEmpty())
        continue;
      const QColor base = edit->palette().color(QPalette::Base);
      const QColor hint = edit->palette().color(QPalette::PlaceholderText);
      const double a = hint.alphaF();
      const QColor shown(int(std::lround(base.red() * (1 - a) + hint.red() * a)),
                         int(std::lround(base.green() * (1 - a) + hint.green() * a)),
                         int(std::lround(base.blue() * (1 - a) + hint.blue() * a)));
      EXPECT_GE(Contrast(shown, base), 4.5) << edit->objectName().toStdString();
    }
  }
  QApplication::setPalette(light);
}

// A dark palette as many desktops have it: a bright blue highlight on dark fields.
QPalette DarkBluePalette() {
  QPalette p = DarkPalette();
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
  return p;
}

// The sensitivity bars stand out at 3:1 or better from their row, selected or not, in light
// and dark palettes: measured on the table as drawn, a bar's pixel against the row's beyond
// the bar's end.
TEST_F(StudyReach, SensitivityBarsStandOutFromTheirRows) {
  TStudyWindow *study = OpenStudy();
  auto *table = study->findChild<QTableWidget *>(QStringLiteral("SensitivityTable"));
  ASSERT_GT(table->rowCount(), 3);
  int row = 0; // one whose bar ends well inside its cell
  while (row < table->rowCount() && table->item(row, 2)->data(Qt::UserRole).toDouble() > 0.7)
    ++row;
  ASSERT_LT(row, table->rowCount());
  ASSERT_GT(table->item(row, 2)->data(Qt::UserRole).toDouble(), 0.2);
  const QPalette light = QApplication::palette();
  for (const QPalette &palette : {light, DarkPalette(), DarkBluePalette()})
    for (const bool selected : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "palette with base " << palette.color(QPalette::Base).name().toStdString()
                   << (selected ? ", selected" : ""));
      QApplication::setPalette(palette);
      table->clearSelection();
      if (selected)
        table->selectRow(row);
      QApplication::processEvents();
      const QImage drawn = table->viewport()->grab().toImage();
      const QRect cell = table->visualItemRect(table->item(row, 2));
      const int y = cell.center().y() * drawn.height() / table->viewport()->height();
      const double ratio = double(drawn.width()) / table->viewport()->width();
      const QColor bar = drawn.pixelColor(int((cell.left() + 5) * ratio), y);
      const QColor rest = drawn.pixelColor(int((cell.right() - 4) * ratio), y);
      EXPECT_GE(Contrast(bar, rest), 3.0)
          << "bar " << bar.name().toStdString() << " on " << rest.name().toStdString();
    }
  QApplication::setPalette(light);
}

} // namespace

#include "tests/support/OtherUser.h"

namespace {

// The process's effective ids are nobody's for the object's lifetime (the real and saved ids
// stay root's, so that it can come back): what the study window does meanwhile, it does as a
// user who may write only what others may.
class TActingAsNobody {
public:
  TActingAsNobody() : Acting(::setegid(NobodyId) == 0 && ::seteuid(NobodyId) == 0) {}
  ~TActingAsNobody() {
    (void)::seteuid(0);
    (void)::setegid(0);
  }
  TActingAsNobody(const TActingAsNobody &) = delete;
  TActingAsNobody &operator=(const TActingAsNobody &) = delete;
  const bool Acting;
};

// A file the user may not write is refused as the batch command refuses it, never replaced
// and never "Wrote": a read-only file of the user's own, and another user's file that others
// may only read, in a folder where everyone may create files.
TEST_F(StudyReach, ExportRefusesWhatTheUserMayNotWrite) {
  if (const std::string why = WhyNotTwoUsers(); !why.empty())
    GTEST_SKIP() << why;
  TStudyWindow *study = OpenStudy();
  QTemporaryDir exports;
  const QByteArray folder = QFile::encodeName(exports.path());
  ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
  const struct {
    const char *Name;
    uid_t Owner;
    mode_t Mode;
  } cases[] = {{"own-read-only.svg", NobodyId, 0444}, {"roots.svg", 0, 0644}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString name = exports.filePath(QString::fromLatin1(c.Name));
    const QByteArray path = QFile::encodeName(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old\n");
    file.close();
    ASSERT_EQ(::chown(path.constData(), c.Owner, c.Owner), 0);
    ASSERT_EQ(::chmod(path.constData(), c.Mode), 0);
    study->AskFileName = [&name](const QString &, const QString &) { return name; };
    {
      const TActingAsNobody nobody;
      ASSERT_TRUE(nobody.Acting);
      study->ExportSvg();
    }
    EXPECT_EQ(StatusText(study), QStringLiteral("Cannot write %1: Permission denied.").arg(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old\n"));
    file.close();
    struct stat status {};
    ASSERT_EQ(::stat(path.constData(), &status), 0);
    EXPECT_EQ(status.st_uid, c.Owner);
    EXPECT_EQ(status.st_mode & 07777, c.Mode);
  }
  EXPECT_EQ(QDir(exports.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"own-read-only.svg", "roots.svg"}));
}

} // namespace

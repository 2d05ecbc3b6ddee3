// The study window's menu bar (File: export, copy, close; View: the units; Help: keys,
// manual, About), and the help reached from the main window's picture, which keeps its keys
// and has no menu bar.
#include "tests/ui/StudyTestSupport.h"

#include "about/About.h"
#include "ui/common/Help.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include <algorithm>

namespace {

QAction *Action(QWidget *window, const char *name) {
  auto *action = window->findChild<QAction *>(QString::fromLatin1(name));
  EXPECT_NE(action, nullptr) << name;
  return action;
}

QStringList MenuTitles(QWidget *window) {
  QStringList titles;
  if (auto *bar = window->findChild<QMenuBar *>())
    for (const QAction *menu : bar->actions())
      titles << menu->text();
  return titles;
}

using StudyMenus = TStudyTest;

TEST_F(StudyMenus, FileViewHelp) {
  TStudyWindow *study = OpenStudy();
  EXPECT_EQ(MenuTitles(study), QStringList({"&File", "&View", "&Help"}));
  // The keys the menus promise.
  const struct {
    const char *Action;
    QKeySequence Keys;
  } keys[] = {{"CopyAction", QKeySequence(Qt::CTRL | Qt::Key_C)},
              {"CopyCsvAction", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
              {"CloseAction", QKeySequence(Qt::CTRL | Qt::Key_W)},
              {"ManualAction", QKeySequence(Qt::Key_F1)}};
  for (const auto &k : keys)
    EXPECT_EQ(Action(study, k.Action)->shortcut(), k.Keys) << k.Action;
  for (const char *name : {"ExportSvgAction", "ExportPngAction", "ShortcutsAction", "AboutAction"})
    EXPECT_NE(study->findChild<QAction *>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(StudyMenus, CtrlWClosesTheStudyWindowOnly) {
  TStudyWindow *study = OpenStudy();
  ASSERT_TRUE(QTest::qWaitForWindowActive(study));
  QTest::keyClick(study->focusWidget() ? study->focusWidget() : study, Qt::Key_W,
                  Qt::ControlModifier);
  EXPECT_FALSE(study->isVisible());
  EXPECT_TRUE(Form1->isVisible());
}

TEST_F(StudyMenus, CopyActionsFillTheClipboard) {
  TStudyWindow *study = OpenStudy();
  QGuiApplication::clipboard()->clear();
  Action(study, "CopyAction")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), study->CopyText());
  Action(study, "CopyCsvAction")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), *study->CsvRowText());
}

// The View menu's units and the selectors in the window are one choice.
TEST_F(StudyMenus, UnitsInTheViewMenuFollowTheSelectors) {
  TStudyWindow *study = OpenStudy();
  auto *pressure = study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"));
  auto *bar = study->findChild<QMenuBar *>();
  QMenu *view = bar->actions()[1]->menu();
  ASSERT_NE(view, nullptr);
  QMenu *units = view->actions()[0]->menu();
  ASSERT_NE(units, nullptr);
  QStringList names;
  for (const QAction *a : units->actions())
    names << a->text();
  EXPECT_EQ(names, QStringList({"kgf/cm2", "MPa", "bar", "psi", "Pa"}));
  units->actions()[2]->trigger(); // bar
  EXPECT_EQ(pressure->currentIndex(), 2);
  EXPECT_EQ(Cell(study, "ResultsTable", 4, 2), QStringLiteral("bar"));
  pressure->setCurrentIndex(3); // psi
  EXPECT_TRUE(units->actions()[3]->isChecked());
  EXPECT_FALSE(units->actions()[2]->isChecked());
}

// About: the program's name and version, copyright and licence, as --version gives them.
TEST_F(StudyMenus, AboutFromTheStudyWindowAndThePicture) {
  TStudyWindow *study = OpenStudy();
  for (QAction *about : {Action(study, "AboutAction"), Action(Form1, "AboutAction")}) {
    QString text;
    Boxes.Expect([&text](QWidget *box) { text = static_cast<QMessageBox *>(box)->text(); });
    about->trigger();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Quorvel %1\n").arg(QuorvelVersion)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("License: MIT"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Copyright (C)"))) << text.toStdString();
    EXPECT_EQ(Boxes.Seen().back().Title, QStringLiteral("About Quorvel"));
  }
}

QStringList Listed(TKeyWindow window) {
  QStringList keys;
  for (const TShortcut &k : KeyboardShortcuts())
    if (k.Window == window)
      keys << k.Keys.split(QStringLiteral(", "));
  return keys;
}

// The shortcuts window shows the table, a row for each of its keys.
TEST_F(StudyMenus, ShortcutsWindowShowsTheTable) {
  TStudyWindow *study = OpenStudy();
  Action(study, "ShortcutsAction")->trigger();
  QWidget *window = ShortcutsWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  auto *table = window->findChild<QTableWidget *>(QStringLiteral("ShortcutsTable"));
  ASSERT_NE(table, nullptr);
  const QList<TShortcut> &keys = KeyboardShortcuts();
  ASSERT_EQ(table->rowCount(), keys.size());
  for (int row = 0; row < table->rowCount(); ++row) {
    EXPECT_EQ(table->item(row, 1)->text(), keys[row].Keys);
    EXPECT_EQ(table->item(row, 2)->text(), keys[row].What);
  }
  Action(Form1, "ShortcutsAction")->trigger();
  EXPECT_EQ(ShortcutsWindow(), window) << "one window, raised again";
}

// The table against the windows: a key that it gives to an action is that action's, every
// action's key is in it under its window, the study window's menus are there by their
// mnemonics, and the main window's keys that its own code handles are listed, Alt+C and
// Escape among them.
TEST_F(StudyMenus, ShortcutsTableMatchesTheBindings) {
  TStudyWindow *study = OpenStudy();
  const auto windowOf = [&](TKeyWindow w) -> QWidget * {
    return w == TKeyWindow::Main ? static_cast<QWidget *>(Form1) : study;
  };
  for (const TShortcut &k : KeyboardShortcuts())
    if (k.Action) {
      QAction *action = Action(windowOf(k.Window), k.Action);
      ASSERT_NE(action, nullptr);
      EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), k.Keys) << k.Action;
    }
  for (TKeyWindow w : {TKeyWindow::Main, TKeyWindow::Study}) {
    const QStringList listed = Listed(w);
    for (const QAction *a : windowOf(w)->findChildren<QAction *>())
      if (!a->shortcut().isEmpty()) {
        EXPECT_TRUE(listed.contains(a->shortcut().toString(QKeySequence::PortableText)))
            << a->objectName().toStdString() << " " << a->shortcut().toString().toStdString();
      }
  }
  const QStringList study_keys = Listed(TKeyWindow::Study);
  for (const QString &title : MenuTitles(study))
    EXPECT_TRUE(
        study_keys.contains(QKeySequence::mnemonic(title).toString(QKeySequence::PortableText)))
        << title.toStdString();
  const QStringList main_keys = Listed(TKeyWindow::Main);
  for (const char *key : {"Tab", "Shift+Tab", "F6", "Shift+F6", "Enter", "Alt+C", "Escape", "F2"})
    EXPECT_TRUE(main_keys.contains(QString::fromLatin1(key))) << key;
  for (const char *key : {"Left", "Right", "Shift+Left", "F1"})
    EXPECT_TRUE(study_keys.contains(QString::fromLatin1(key))) << key;
}

// The manual: F1 in the study window opens it inside the program, made from the README and
// the model; asked for again, the same window comes back.
TEST_F(StudyMenus, F1OpensTheManualWindow) {
  TStudyWindow *study = OpenStudy();
  ASSERT_TRUE(QTest::qWaitForWindowActive(study));
  QTest::keyClick(study->focusWidget() ? study->focusWidget() : study, Qt::Key_F1);
  QWidget *manual = ManualWindow();
  ASSERT_NE(manual, nullptr);
  EXPECT_TRUE(manual->isVisible());
  auto *text = manual->findChild<QTextBrowser *>(QStringLiteral("ManualText"));
  ASSERT_NE(text, nullptr);
  const QString plain = text->toPlainText();
  // A heading of each file: the README's and the model's.
  for (const char *heading :
       {"The study window", "Design answers: will the pump zone hold the die?",
        "The extrusion model", "The exact pump zone (the answers' default)"})
    EXPECT_TRUE(plain.contains(QString::fromUtf8(heading))) << heading;
  // What the README holds for building and packaging stays out.
  EXPECT_FALSE(plain.contains(QStringLiteral("Changes\n")));
  Action(Form1, "ManualAction")->trigger();
  EXPECT_EQ(ManualWindow(), manual);
  const QWidgetList windows = QApplication::topLevelWidgets();
  EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                          [](const QWidget *w) { return w->objectName() == "ManualWindow"; }),
            1);
}

// A link of the contents, clicked, brings its heading to the top; a link out goes to the
// desktop and leaves the page where it was.
TEST_F(StudyMenus, ManualLinksJump) {
  QWidget *manual = ShowManual(Form1);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(manual));
  auto *text = manual->findChild<QTextBrowser *>(QStringLiteral("ManualText"));
  ASSERT_NE(text, nullptr);
  QTextCursor link = text->document()->find(QStringLiteral("Symbols and units"));
  ASSERT_FALSE(link.isNull());
  ASSERT_TRUE(link.charFormat().isAnchor());
  EXPECT_EQ(text->verticalScrollBar()->value(), 0);
  QTextCursor inside(text->document());
  inside.setPosition(link.selectionStart() + 3);
  const QPoint at = text->cursorRect(inside).center();
  QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, at);
  EXPECT_GT(text->verticalScrollBar()->value(), 0);
  EXPECT_EQ(text->cursorForPosition(QPoint(20, 8)).block().text(),
            QStringLiteral("Symbols and units"));

  QList<QUrl> opened;
  const auto saved = OpenUrlWithDesktop;
  OpenUrlWithDesktop = [&opened](const QUrl &url) {
    opened << url;
    return true;
  };
  const int scrolled = text->verticalScrollBar()->value();
  Q_EMIT text->anchorClicked(QUrl(QStringLiteral("https://example.org/quorvel")));
  OpenUrlWithDesktop = saved;
  EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/quorvel"))}));
  EXPECT_EQ(text->verticalScrollBar()->value(), scrolled);
}

// The main window as it was: no menu bar, and Escape does nothing there.
TEST_F(StudyMenus, MainWindowWithoutMenuBarAndEscapeDoesNothing) {
  EXPECT_EQ(Form1->findChild<QMenuBar *>(), nullptr);
  const QStringList before = Texts();
  for (const char *control : {"Edit1", "Edit10", "BitBtn1", "FileListBox1"}) {
    Control(control)->setFocus();
    Press(Qt::Key_Escape);
    EXPECT_TRUE(Form1->isVisible()) << control;
  }
  EXPECT_EQ(Texts(), before);
}

} // namespace

// The help both windows give: the keyboard shortcuts, the manual and About (version and
// licence). The main window offers them in its picture's context menu, the study window in its
// Help menu.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QWidget;

// The keys of both windows, as the shortcuts window lists them, from one table that the
// tests check against the windows' bindings.
enum class TKeyWindow { Main, Study };
struct TShortcut {
  TKeyWindow Window;
  QString Keys; // as QKeySequence::PortableText writes them, several split by ", "
  QString What;
  // The window's action that holds the key, when an action does (else the window's own code
  // or Qt's widgets handle it).
  const char *Action = nullptr;
};
const QList<TShortcut> &KeyboardShortcuts();
// The window listing them: one for the program, shown again and raised when asked for again.
QWidget *ShowKeyboardShortcuts(QWidget *parent);
// That window when it is open, else null.
QWidget *ShortcutsWindow();
// A box with the program's name, version, copyright and licence; returns when it is closed.
void ShowAbout(QWidget *parent);
// The text of that box.
QString AboutText();

// The manual (the README's sections for users and the model, made into HTML when the program
// is built), in a window of its own: one for the program, shown again and raised when asked
// for again. Links within it move to their heading; links out go to the desktop.
QWidget *ShowManual(QWidget *parent);
// The manual's window when it is open, else null.
QWidget *ManualWindow();
// Test seam: how a link out of the manual is handed to the desktop (default:
// QDesktopServices::openUrl).
extern std::function<bool(const QUrl &)> OpenUrlWithDesktop;

// The three as actions, for a menu: "Keyboard shortcuts", "Manual" and "About Quorvel".
// Made as children of `parent`, whose window the boxes belong to.
QList<QAction *> HelpActions(QWidget *parent);

// The help both windows give: the keyboard shortcuts, the manual and About (version and
// licence). The main window offers them in its picture's context menu, the study window in its
// Help menu.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

class QAction;
class QWidget;

// The keys of both windows, each with what it does, in the order the box lists them.
const QList<std::pair<QString, QString>> &KeyboardShortcuts();
// A box listing them; returns when it is closed.
void ShowKeyboardShortcuts(QWidget *parent);
// A box with the program's name, version, copyright and licence; returns when it is closed.
void ShowAbout(QWidget *parent);
// The text of that box.
QString AboutText();

// Where the manual is: the README among the installed documents, else that of the source tree
// that a build folder lies in (a program run from its build). Empty when there is none.
QString ManualPath();
// Opens the manual with the desktop's viewer; false, and a box that says so, when there is
// none or nothing opens it.
bool OpenManual(QWidget *parent);
// Test seam: how the manual is handed to the desktop (default: QDesktopServices::openUrl).
extern std::function<bool(const QUrl &)> OpenUrlWithDesktop;

// The three as actions, for a menu: "Keyboard shortcuts", "Manual" and "About Quorvel".
// Made as children of `parent`, whose window the boxes belong to.
QList<QAction *> HelpActions(QWidget *parent);

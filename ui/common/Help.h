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

/*
 * Builds the shortcuts window, the manual window and the About box, and the menu actions that open
 * them. The two windows are made on first request, remembered in a guarded pointer and from then
 * on only raised; closing one deletes it, which clears its pointer, so the next request builds it
 * afresh. The shortcuts window is filled from the key table, which describes the keys but binds
 * none. The About box is made anew for each call and blocks until it is closed.
 */
#include "ui/common/Help.h"

#include "about/About.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

// Looked up at each click on a link, so a replacement also takes effect in a manual that is
// already open.
std::function<bool(const QUrl &)> OpenUrlWithDesktop = [](const QUrl &url) {
  return QDesktopServices::openUrl(url);
};

const QList<TShortcut> &KeyboardShortcuts() {
  using W = TKeyWindow;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The rows appear in the window in this order. The last entry of a row is an action's
  // object name: "ManualAction" has to match the name set in HelpActions.
  static const QList<TShortcut> keys = {
      {W::Main, QStringLiteral("Tab"),
       QStringLiteral("next input field (the seven that take text, round)")},
      {W::Main, QStringLiteral("Shift+Tab"), QStringLiteral("previous input field")},
      {W::Main, QStringLiteral("F6"),
       QStringLiteral("next pane: the input fields, the drive selector, the folder list, the file "
                      "list, the report name")},
      {W::Main, QStringLiteral("Shift+F6"), QStringLiteral("previous pane")},
      {W::Main, QStringLiteral("Enter"),
       QStringLiteral("OK: calculate and write the report (on a focused button: that button)")},
      {W::Main, QStringLiteral("Shift+Enter"),
       QStringLiteral("open the highlighted folder (folder list)")},
      {W::Main, QStringLiteral("Space"), QStringLiteral("press the focused button")},
      {W::Main, QStringLiteral("Alt+C"), QStringLiteral("Close: end the program")},
      {W::Main, QStringLiteral("C"), QStringLiteral("on a focused button: Close")},
      {W::Main, QStringLiteral("Escape"),
       QStringLiteral("does nothing: the window stays as it is")},
      {W::Main, QStringLiteral("F2"), QStringLiteral("open the study window"), "StudyAction"},
      {W::Main, QStringLiteral("F1"), QStringLiteral("the manual"), "ManualAction"},
      {W::Main, QStringLiteral("Menu, Shift+F10"),
       QStringLiteral("the picture's menu: the study window and the help (outside the text "
                      "fields, which keep their own)")},
      {W::Study, QStringLiteral("Tab, Shift+Tab"), QStringLiteral("next, previous control")},
      {W::Study, QStringLiteral("Alt+F, Alt+V, Alt+H"),
       QStringLiteral("the File, View and Help menus")},
      {W::Study, QStringLiteral("Ctrl+O"), QStringLiteral("open a case file as the pinned case"),
       "OpenCaseAction"},
      {W::Study, QStringLiteral("Ctrl+S"), QStringLiteral("save the window's case as a case file"),
       "SaveCaseAction"},
      {W::Study, QStringLiteral("Ctrl+C"),
       QStringLiteral("copy the case and every quantity (a selected text is copied as it is)"),
       "CopyAction"},
      {W::Study, QStringLiteral("Ctrl+Shift+C"), QStringLiteral("copy the case as a CSV row"),
       "CopyCsvAction"},
      {W::Study, QStringLiteral("Left, Right"),
       QStringLiteral("move the what-if depth on the chart")},
      {W::Study, QStringLiteral("Shift+Left, Shift+Right"), QStringLiteral("move it ten steps")},
      {W::Study, QStringLiteral("F1"), QStringLiteral("the manual"), "ManualAction"},
      {W::Study, QStringLiteral("Ctrl+W"), QStringLiteral("close the study window"), "CloseAction"},
  };
  return keys;
}

namespace {

// Becomes null by itself when the window is destroyed, whether by its own closing or along with
// its owner.
QPointer<QWidget> TheShortcuts;

// A window of its own, kept by the window that first asked for it.
QWidget *NewHelpWindow(QWidget *parent, const QString &name, const QString &title) {
  // The owner is the top-level window around the parent, not the parent itself, and destroying it
  // destroys the help window too. Without a parent the window has no owner.
  auto *window = new QWidget(parent ? parent->window() : nullptr, Qt::Window);
  window->setObjectName(name);
  window->setWindowTitle(title);
  // Without this, closing would only hide the window, and the guarded pointer would stay set.
  window->setAttribute(Qt::WA_DeleteOnClose);
  return window;
}

// Fills a help window with its one widget, edge to edge, at a first size.
void FillHelpWindow(QWidget *window, QWidget *content, int width, int height) {
  auto *layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  window->resize(width, height);
}

// Serves new and already open windows alike: a new one is still hidden, and one behind others has
// to come to the front and take the focus.
QWidget *Raise(QWidget *window) {
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

} // namespace

QWidget *ShortcutsWindow() { return TheShortcuts.data(); }

QWidget *ShowKeyboardShortcuts(QWidget *parent) {
  // True before the first request and again after the window was closed and deleted. While the
  // window exists, a different parent changes nothing: it stays with its first owner.
  if (!TheShortcuts) {
    QWidget *window = NewHelpWindow(parent, QStringLiteral("ShortcutsWindow"),
                                    QStringLiteral("Keyboard shortcuts"));
    const QList<TShortcut> &keys = KeyboardShortcuts();
    auto *table = new QTableWidget(static_cast<int>(keys.size()), 3, window);
    table->setObjectName(QStringLiteral("ShortcutsTable"));
    table->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Window"), QStringLiteral("Keys"), QStringLiteral("What they do")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(true);
    // Each row of the key table becomes one row here; the table widget was made with that many
    // rows and takes ownership of the items.
    for (int row = 0; row < keys.size(); ++row) {
      const TShortcut &k = keys[row];
      table->setItem(row, 0,
                     new QTableWidgetItem(k.Window == TKeyWindow::Main
                                              ? QStringLiteral("Main window")
                                              : QStringLiteral("Study window")));
      table->setItem(row, 1, new QTableWidgetItem(k.Keys));
      table->setItem(row, 2, new QTableWidgetItem(k.What));
    }
    // The keys as wide as they need, what they do in the rest, wrapped.
    table->resizeColumnToContents(0);
    // Measured from the cells' text, so this has to come after the rows are filled.
    table->resizeColumnToContents(1);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // The header is hidden but still governs the row heights: when the window is resized and the
    // last column wraps differently, the rows grow or shrink with it.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FillHelpWindow(window, table, 720, 560);
    TheShortcuts = window;
  }
  return Raise(TheShortcuts);
}

QString AboutText() {
  // The version goes into the first literal alone, before the licence lines are appended, so a
  // percent sign in those is not taken for a placeholder. Taking the sections from 1 on drops only
  // the first line: "a\nb\nc" gives "b\nc".
  return QStringLiteral("Quorvel %1\n\nThe pump zone of a vented single-screw extruder: drag "
                        "flow, maximum and peak pressure, design answers and the chart.\n\n")
             .arg(QString::fromLatin1(QuorvelVersion)) +
         // The copyright and licence lines of --version, after its first line.
         QString::fromStdString(VersionText("quorvel")).section(QLatin1Char('\n'), 1).trimmed();
}

void ShowAbout(QWidget *parent) {
  QMessageBox box(QMessageBox::Information, QStringLiteral("About Quorvel"), AboutText(),
                  QMessageBox::Ok, parent);
  // Runs its own event loop until the box is closed, so the box can live on the stack.
  box.exec();
}

namespace {

QPointer<QWidget> TheManual;

// Read from the resources built into the program each time the window is made. If the resource
// cannot be opened, a short notice takes its place, so the window still opens.
QString ManualHtml() {
  QFile file(QStringLiteral(":/manual/manual.html"));
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("<p>The manual is missing from this build.</p>");
  return QString::fromUtf8(file.readAll());
}

} // namespace

QWidget *ManualWindow() { return TheManual.data(); }

QWidget *ShowManual(QWidget *parent) {
  if (!TheManual) {
    QWidget *window =
        NewHelpWindow(parent, QStringLiteral("ManualWindow"), QStringLiteral("Quorvel manual"));
    auto *text = new QTextBrowser(window);
    text->setObjectName(QStringLiteral("ManualText"));
    text->setAccessibleName(QStringLiteral("Manual"));
    // The links are followed here: those within the page by their anchor, the others by the
    // desktop, never by the browser itself (it would try to load a web page as its text).
    text->setOpenLinks(false);
    text->setOpenExternalLinks(false);
    // The browser is also the context of the connection, which therefore ends with it; the
    // captured pointer is not used after that.
    QObject::connect(text, &QTextBrowser::anchorClicked, text, [text](const QUrl &url) {
      // A link within the page is a bare fragment: "#model" has no scheme and no path, and scrolls
      // to "model". "other.html#model" is relative too, but its path sends it to the desktop, like
      // a full web address.
      if (url.isRelative() && url.path().isEmpty() && url.hasFragment())
        text->scrollToAnchor(url.fragment());
      else
        OpenUrlWithDesktop(url);
    });
    text->setHtml(ManualHtml());
    FillHelpWindow(window, text, 760, 640);
    TheManual = window;
  }
  return Raise(TheManual);
}

// The parent must not be null: it owns the actions and is the context of their connections, so
// none of them can fire with a destroyed parent. Each call makes a new set, but the sets of both
// windows open the same shortcuts and manual windows.
QList<QAction *> HelpActions(QWidget *parent) {
  auto *keys = new QAction(QStringLiteral("&Keyboard shortcuts"), parent);
  keys->setObjectName(QStringLiteral("ShortcutsAction"));
  QObject::connect(keys, &QAction::triggered, parent, [parent] { ShowKeyboardShortcuts(parent); });
  auto *manual = new QAction(QStringLiteral("&Manual"), parent);
  manual->setObjectName(QStringLiteral("ManualAction"));
  QObject::connect(manual, &QAction::triggered, parent, [parent] { ShowManual(parent); });
  auto *about = new QAction(QStringLiteral("&About Quorvel"), parent);
  about->setObjectName(QStringLiteral("AboutAction"));
  QObject::connect(about, &QAction::triggered, parent, [parent] { ShowAbout(parent); });
  return {keys, manual, about};
}

#include "ui/common/Help.h"

#include "about/About.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

std::function<bool(const QUrl &)> OpenUrlWithDesktop = [](const QUrl &url) {
  return QDesktopServices::openUrl(url);
};

const QList<std::pair<QString, QString>> &KeyboardShortcuts() {
  static const QList<std::pair<QString, QString>> keys = {
      {QStringLiteral("Tab, Shift+Tab"), QStringLiteral("next, previous field (main window)")},
      {QStringLiteral("F6, Shift+F6"), QStringLiteral("next, previous pane (main window)")},
      {QStringLiteral("Enter"), QStringLiteral("OK: calculate and write the report")},
      {QStringLiteral("C on a button"), QStringLiteral("Close the program")},
      {QStringLiteral("F2"), QStringLiteral("open the study window")},
      {QStringLiteral("Ctrl+C"),
       QStringLiteral("copy the case and every quantity (study window; a selected text is "
                      "copied as it is)")},
      {QStringLiteral("Ctrl+Shift+C"), QStringLiteral("copy the case as a CSV row (study window)")},
      {QStringLiteral("Left, Right"),
       QStringLiteral("move the what-if depth on the chart, Shift: ten steps (study window)")},
      {QStringLiteral("Ctrl+O"),
       QStringLiteral("open a case file as the pinned case (study window)")},
      {QStringLiteral("Ctrl+S"), QStringLiteral("save the study window's case as a case file")},
      {QStringLiteral("Ctrl+W"), QStringLiteral("close the study window")},
      {QStringLiteral("F1"), QStringLiteral("the manual (study window)")},
  };
  return keys;
}

void ShowKeyboardShortcuts(QWidget *parent) {
  QString text;
  for (const auto &[keys, what] : KeyboardShortcuts())
    text += keys + QStringLiteral(": ") + what + QLatin1Char('\n');
  QMessageBox box(QMessageBox::Information, QStringLiteral("Keyboard shortcuts"), text.trimmed(),
                  QMessageBox::Ok, parent);
  box.exec();
}

QString AboutText() {
  return QStringLiteral("Quorvel %1\n\nThe pump zone of a vented single-screw extruder: drag "
                        "flow, maximum and peak pressure, design answers and the chart.\n\n")
             .arg(QString::fromLatin1(QuorvelVersion)) +
         // The copyright and licence lines of --version, after its first line.
         QString::fromStdString(VersionText("quorvel")).section(QLatin1Char('\n'), 1).trimmed();
}

void ShowAbout(QWidget *parent) {
  QMessageBox box(QMessageBox::Information, QStringLiteral("About Quorvel"), AboutText(),
                  QMessageBox::Ok, parent);
  box.exec();
}

namespace {

QPointer<QWidget> TheManual;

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
    // A window of its own, kept by the window that first asked for it.
    auto *window = new QWidget(parent ? parent->window() : nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("ManualWindow"));
    window->setWindowTitle(QStringLiteral("Quorvel manual"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *text = new QTextBrowser(window);
    text->setObjectName(QStringLiteral("ManualText"));
    // The links are followed here: those within the page by their anchor, the others by the
    // desktop, never by the browser itself (it would try to load a web page as its text).
    text->setOpenLinks(false);
    text->setOpenExternalLinks(false);
    QObject::connect(text, &QTextBrowser::anchorClicked, text, [text](const QUrl &url) {
      if (url.isRelative() && url.path().isEmpty() && url.hasFragment())
        text->scrollToAnchor(url.fragment());
      else
        OpenUrlWithDesktop(url);
    });
    text->setHtml(ManualHtml());
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text);
    window->resize(760, 640);
    TheManual = window;
  }
  TheManual->show();
  TheManual->raise();
  TheManual->activateWindow();
  return TheManual;
}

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

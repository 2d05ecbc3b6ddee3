#include "ui/common/Help.h"

#include "about/About.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#if !defined(QUORVEL_DOC_FROM_BIN)
#error "QUORVEL_DOC_FROM_BIN (the documents' folder relative to the program's) must be defined"
#endif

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

QString ManualPath() {
  QDir folder(QCoreApplication::applicationDirPath());
  if (const QFileInfo installed(folder.filePath(QStringLiteral(QUORVEL_DOC_FROM_BIN "/README.md")));
      installed.isFile())
    return installed.canonicalFilePath();
  // Run from a build folder (or one of its test folders) inside the source tree: the tree's
  // README, known by the sources beside it.
  for (int up = 0; up < 4 && folder.cdUp(); ++up)
    if (folder.exists(QStringLiteral("README.md")) &&
        folder.exists(QStringLiteral("ui/main/QuorvelMain.cpp")))
      return QFileInfo(folder.filePath(QStringLiteral("README.md"))).canonicalFilePath();
  return {};
}

bool OpenManual(QWidget *parent) {
  const QString path = ManualPath();
  if (!path.isEmpty() && OpenUrlWithDesktop(QUrl::fromLocalFile(path)))
    return true;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Manual"),
                  path.isEmpty() ? QStringLiteral("The manual is not installed. \"man quorvel\" "
                                                  "and \"man quorvel-report\" describe both "
                                                  "programs.")
                                 : QStringLiteral("No program opens %1.").arg(path),
                  QMessageBox::Ok, parent);
  box.exec();
  return false;
}

QList<QAction *> HelpActions(QWidget *parent) {
  auto *keys = new QAction(QStringLiteral("&Keyboard shortcuts"), parent);
  keys->setObjectName(QStringLiteral("ShortcutsAction"));
  QObject::connect(keys, &QAction::triggered, parent, [parent] { ShowKeyboardShortcuts(parent); });
  auto *manual = new QAction(QStringLiteral("&Manual"), parent);
  manual->setObjectName(QStringLiteral("ManualAction"));
  QObject::connect(manual, &QAction::triggered, parent, [parent] { OpenManual(parent); });
  auto *about = new QAction(QStringLiteral("&About Quorvel"), parent);
  about->setObjectName(QStringLiteral("AboutAction"));
  QObject::connect(about, &QAction::triggered, parent, [parent] { ShowAbout(parent); });
  return {keys, manual, about};
}

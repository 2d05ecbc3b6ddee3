// Placeholder: a plain file list of the current folder. Replaced by the full browser.
#include "Browser.h"
#include "Faults.h"

#include <QDir>
#include <cerrno>
#include <unistd.h>

TDriveComboBox::TDriveComboBox(QWidget *parent) : QComboBox(parent) { setFocusPolicy(Qt::ClickFocus); }
void TDriveComboBox::SetDirList(TDirectoryListBox *) {}

TDirectoryListBox::TDirectoryListBox(QWidget *parent) : QListWidget(parent) { setFocusPolicy(Qt::ClickFocus); }
void TDirectoryListBox::SetFileList(TFileListBox *) {}
QString TDirectoryListBox::Directory() const { return QDir::currentPath(); }
void TDirectoryListBox::SetDirectory(const QString &) {}

TFileListBox::TFileListBox(QWidget *parent) : QListWidget(parent), Dir(QDir::currentPath()) {
  setFocusPolicy(Qt::ClickFocus);
  Update();
}
QString TFileListBox::Directory() const { return Dir; }
void TFileListBox::SetDirectory(const QString &dir) { Dir = dir; Update(); }
void TFileListBox::Update() {
  if (::chdir(QFile::encodeName(Dir).constData()) != 0)
    throw EFileFault(errno, "changing the folder");
  clear();
  addItems(QDir(Dir).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

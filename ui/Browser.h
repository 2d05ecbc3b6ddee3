// The drive selector, folder list and file list of the main window's right-hand column.
// They work through the process's current folder: every change of folder made here
// becomes the current folder, and a run resolves a relative report name against it.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>

class TDirectoryListBox;
class TFileListBox;

class TDriveComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TDriveComboBox(QWidget *parent = nullptr);
  void SetDirList(TDirectoryListBox *dirList);
};

class TDirectoryListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TDirectoryListBox(QWidget *parent = nullptr);
  void SetFileList(TFileListBox *fileList);
  QString Directory() const;
  // Makes dir the current folder and shows it; raises EFileFault when refused.
  void SetDirectory(const QString &dir);
};

class TFileListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TFileListBox(QWidget *parent = nullptr);
  QString Directory() const;
  void SetDirectory(const QString &dir);
  // Re-read: makes the list's folder current, clears, scans, sorts. Raises EFileFault when
  // the folder cannot be entered; the old lines then stay.
  void Update();

private:
  QString Dir;
};

// The drive selector, folder list and file list of the main window's right-hand column.
// They work through the process's current folder: every change of folder made here
// becomes the current folder, and a run resolves a relative report name against it.
// Folders are kept as the file system's bytes and shown with replacement characters
// where those are no UTF-8; they are opened by their bytes.
// A change of folder that the system refuses raises EFileFault; from a user action the
// control catches it and emits FaultRaised with its description instead.
//
// The links run one way, selector -> folder list -> file list, as plain calls: a refusal
// must stop the action and reach whoever started it, and Qt lets no exception pass through
// a signal. The folder list tells the selector by a signal when a line took it onto
// another volume.
#pragma once

#include "ui/browser/BrowserDrawing.h"
#include "ui/browser/DriveMapping.h"

#include <QComboBox>
#include <QListWidget>
#include <QString>

#include <string>
#include <vector>

class TDirectoryListBox;
class TFileListBox;

class TDriveComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TDriveComboBox(QWidget *parent = nullptr);
  // Hands chosen drives to dirList and follows its folder onto other volumes.
  void SetDirList(TDirectoryListBox *dirList);
  // Rebuilds the entries from source and selects the drive of the folder list's folder.
  void SetVolumeSource(TVolumeSource source);
  // Root path of the selected drive; empty when no entry is selected.
  QString Drive() const;
  // Chooses the drive with this root path as the user does; raises EFileFault when the
  // folder list cannot enter it. A root path without an entry is ignored.
  void SetDrive(const QString &rootPath);
  // Root path of the volume holding folder; empty when none does.
  QString VolumeOf(const QString &folder) const;
  // The selected entry as the closed selector shows it: cut in the middle to its width.
  QString ClosedText() const;

signals:
  void FaultRaised(QString description);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void BuildEntries();
  // Selects the drive of folder without acting on it (none when it is on no drive).
  void ShowDriveOf(const QString &folder);
  void ChooseDrive(int index);
  void ChooseDriveReporting(int index);
  int NextEntryStartingWith(const QString &character) const;
  void RefreshIcons();

  TDirectoryListBox *DirList = nullptr;
  TVolumeSource Volumes;
  QString CurrentDrive;
  TIconSet<TDriveType, 5> Icons{DrivePixmap};
};

class TDirectoryListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TDirectoryListBox(QWidget *parent = nullptr);
  // Hands every change of folder to fileList.
  void SetFileList(TFileListBox *fileList);
  // Where volumes are looked up; the selector hands its own.
  void SetVolumeSource(TVolumeSource source);
  QString Directory() const;
  // The folder as the file system's bytes.
  std::string NativeDirectory() const;
  // Makes dir the current folder and shows it; raises EFileFault when refused.
  void SetDirectory(const QString &dir);
  void SetNativeDirectory(const std::string &dir);
  // Takes the drive chosen in the selector: when its folder is on another volume, enters
  // the folder last opened on that volume in this process, else the volume's root.
  void SetDrive(const QString &rootPath);
  // Opens a line as a double-click does; raises EFileFault when refused.
  void OpenLine(int row);

signals:
  void FaultRaised(QString description);
  // A line was opened whose folder lies on another volume than the one before.
  void VolumeEntered(QString folder);

protected:
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  QString VolumeOf(const std::string &folder) const;
  std::string LastFolderOn(const QString &rootPath) const;
  void OpenFolder(const std::string &folder);
  // After a successful change: shows folder and hands it to the file list.
  void TakeFolder(const std::string &folder, bool fromLine);
  void BuildLines();
  void AddLine(const std::string &name, const std::string &path, TFolderLineKind kind, int level);
  // The lines from the top when they fit, the current folder's line always in view.
  void ScrollToCurrent();
  void RefreshIcons();

  TFileListBox *FileList = nullptr;
  TVolumeSource Volumes;
  std::string Dir;
  int CurrentLine = -1;
  std::vector<std::string> Opened; // folders opened in this process, the latest last
  TIconSet<TFolderLineKind, 3> Icons{FolderPixmap};
};

class TFileListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TFileListBox(QWidget *parent = nullptr);
  QString Directory() const;
  std::string NativeDirectory() const;
  // Follows the folder list: enters dir unless it is the list's folder already, and
  // re-reads. Raises EFileFault when refused; nothing changes then.
  void SetDirectory(const QString &dir);
  void SetNativeDirectory(const std::string &dir);
  // Re-read: makes the list's folder current, clears, scans, sorts. Raises EFileFault when
  // the folder cannot be entered; the old lines then stay.
  void Update();

protected:
  bool event(QEvent *event) override;

private:
  std::string Dir;
};

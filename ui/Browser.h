// The drive selector, folder list and file list of the main window's right-hand column.
// They work through the process's current folder: every change of folder made here
// becomes the current folder, and a run resolves a relative report name against it.
// A change of folder that the system refuses raises EFileFault; from a user action the
// control catches it and emits FaultRaised with its description instead.
#pragma once

#include "ui/DriveMapping.h"

#include <QComboBox>
#include <QIcon>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <array>

class TDirectoryListBox;
class TFileListBox;

// Item data of the selector's entries and the folder list's lines.
namespace BrowserRole {
inline constexpr int Path = Qt::UserRole;      // folder that a line opens; root path of a drive
inline constexpr int Kind = Qt::UserRole + 1;  // TFolderLineKind of a line; TDriveType of a drive
inline constexpr int Level = Qt::UserRole + 2; // indent steps of a line
} // namespace BrowserRole

enum class TFolderLineKind { flOpen, flCurrent, flClosed };

class TDriveComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TDriveComboBox(QWidget *parent = nullptr);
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

signals:
  void FaultRaised(QString description);

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  friend class TDirectoryListBox;
  void BuildEntries();
  // Selects the drive of folder without acting on it (none when it is on no drive).
  void ShowDriveOf(const QString &folder);
  void ChooseDrive(int index);
  void ChooseDriveReporting(int index);
  int NextEntryStartingWith(const QString &character) const;

  TDirectoryListBox *DirList = nullptr;
  TVolumeSource Volumes;
  QString CurrentDrive;
  std::array<QIcon, 5> Icons;
};

class TDirectoryListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TDirectoryListBox(QWidget *parent = nullptr);
  void SetFileList(TFileListBox *fileList);
  QString Directory() const;
  // Makes dir the current folder and shows it; raises EFileFault when refused.
  void SetDirectory(const QString &dir);
  // Takes the drive chosen in the selector: when its folder is on another volume, enters
  // the folder last opened on that volume in this process, else the volume's root.
  void SetDrive(const QString &rootPath);
  // Opens a line as a double-click does; raises EFileFault when refused.
  void OpenLine(int row);

signals:
  void FaultRaised(QString description);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  friend class TDriveComboBox;
  QString VolumeOf(const QString &folder) const;
  QString LastFolderOn(const QString &rootPath) const;
  void OpenFolder(const QString &folder);
  // After a successful change: shows folder and hands it to the file list.
  void TakeFolder(const QString &folder, bool selectorFollows);
  void BuildLines();
  void AddLine(const QString &text, const QString &path, TFolderLineKind kind, int level);

  TFileListBox *FileList = nullptr;
  TDriveComboBox *DriveCombo = nullptr;
  QString Dir;
  QStringList Opened; // folders opened in this process, the latest last
  std::array<QIcon, 3> Icons;
};

class TFileListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TFileListBox(QWidget *parent = nullptr);
  QString Directory() const;
  // Follows the folder list: enters dir unless it is the list's folder already, and
  // re-reads. Raises EFileFault when refused; nothing changes then.
  void SetDirectory(const QString &dir);
  // Re-read: makes the list's folder current, clears, scans, sorts. Raises EFileFault when
  // the folder cannot be entered; the old lines then stay.
  void Update();

signals:
  void FaultRaised(QString description);

private:
  QString Dir;
};

/*
 * Lets the user walk drives, folders and files, with the process's current folder as the state
 * shared by the three controls. A drive choice runs from the selector to the folder list; a folder
 * change there enters the folder first, then rebuilds the lines, moves the selector if a folder
 * line crossed into another volume, and last hands the folder to the file list. Setters that
 * change the folder throw EFileFault to their callers, while key, mouse and selection handlers
 * turn it into FaultRaised. The controls hold plain pointers to one another, joined through
 * SetDirList and SetFileList, and work with a partner left out.
 */
#include "ui/Browser.h"
#include "core/Faults.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FolderLineHeight = 16;
constexpr int FileLineHeight = 12;
constexpr int IndentStep = 8;
// Upper bound of the folder history that LastFolderOn searches; the oldest entry goes first once
// it is exceeded.
constexpr qsizetype OpenedKept = 64;

// ---- The process's current folder --------------------------------------------------

std::string FolderAction(const QString &folder) {
  return "changing the folder to " + folder.toStdString();
}

// The current folder as the system reads it back. Throws when it cannot be read (a
// folder removed while we stand in it).
QString CurrentFolder() {
  // PATH_MAX is a starting size, not a limit: a deeper folder makes getcwd fail with ERANGE, and
  // the buffer doubles until the path fits.
  std::vector<char> buffer(PATH_MAX);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE)
      throw EFileFault(errno, "reading the current folder");
    buffer.resize(buffer.size() * 2);
  }
  return QFile::decodeName(buffer.data());
}

// For the constructors and for selecting a drive without a folder list, where an unknown folder is
// no reason to fail. Callers take the empty string as no folder.
QString CurrentFolderOrNone() {
  try {
    return CurrentFolder();
  } catch (const EFileFault &) {
    return {};
  }
}

// Makes folder the process's current folder and gives it back as the system now reports
// it. When the system refuses, nothing has changed and EFileFault carries its errno.
QString EnterFolder(const QString &folder) {
  // Kept to go back to should the new folder vanish before it can be read back.
  const int previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (::chdir(QFile::encodeName(folder).constData()) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    if (previous >= 0)
      ::close(previous);
    throw EFileFault(error, FolderAction(folder));
  }
  try {
    // getcwd reports the path with links resolved, so entering a link to /srv/data gives back
    // /srv/data. The folder lists store this form, not the one asked for.
    QString entered = CurrentFolder();
    if (previous >= 0)
      ::close(previous);
    return entered;
  } catch (const EFileFault &) {
    if (previous >= 0) {
      // Going back is best effort: if it fails too there is nothing further to try, and the caller
      // gets the first fault.
      [[maybe_unused]] const int back = ::fchdir(previous);
      ::close(previous);
    }
    throw;
  }
}

// ---- Reading a folder --------------------------------------------------------------

enum class TEntryKind { ekFile, ekFolder, ekOther };

// Regular files and folders, a link counting as what it points to. Sockets, pipes,
// devices and dangling links are the system entries that no list shows.
TEntryKind KindOf(int folderFd, const dirent &entry) {
  switch (entry.d_type) {
  case DT_REG:
    return TEntryKind::ekFile;
  case DT_DIR:
    return TEntryKind::ekFolder;
  case DT_LNK:
  case DT_UNKNOWN: {
    struct stat status {};
    // Flags of 0 make fstatat follow links, and the name is resolved against the open folder, so
    // the result doesn't depend on the current folder. A dangling link fails here and counts as
    // ekOther.
    if (::fstatat(folderFd, entry.d_name, &status, 0) != 0)
      return TEntryKind::ekOther;
    if (S_ISREG(status.st_mode))
      return TEntryKind::ekFile;
    if (S_ISDIR(status.st_mode))
      return TEntryKind::ekFolder;
    return TEntryKind::ekOther;
  }
  default:
    return TEntryKind::ekOther;
  }
}

void SortIgnoringCase(QStringList &names) {
  std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
    // Names equal but for case are then ordered by code unit, so README comes before Readme;
    // without this second step their order would be left to std::sort.
    const int order = QString::compare(a, b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
  });
}

// The names of one kind in folder, hidden names (a leading dot, "." and ".." among them)
// left out, sorted without regard to case. A folder that cannot be read gives no names.
QStringList ReadNames(const QString &folder, TEntryKind wanted) {
  QStringList names;
  DIR *stream = ::opendir(QFile::encodeName(folder).constData());
  if (stream == nullptr)
    return names;
  // The descriptor belongs to stream and closes with it, so it gets no close of its own.
  const int fd = ::dirfd(stream);
  while (const dirent *entry = ::readdir(stream)) {
    if (entry->d_name[0] == '.')
      continue;
    if (KindOf(fd, *entry) == wanted)
      names.push_back(QFile::decodeName(entry->d_name));
  }
  ::closedir(stream);
  SortIgnoringCase(names);
  return names;
}

// The root already ends in a slash: / and usr give /usr, while /usr and lib give /usr/lib.
QString ChildPath(const QString &folder, const QString &name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// ---- Lines of the lists ------------------------------------------------------------

// Fixed line height, and the indent of the folder list's lines.
class TLineDelegate : public QStyledItemDelegate {
public:
  TLineDelegate(int lineHeight, QObject *parent)
      : QStyledItemDelegate(parent), LineHeight(lineHeight) {}

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(LineHeight);
    size.rwidth() += Indent(index);
    return size;
  }

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
    QStyleOptionViewItem shifted(option);
    shifted.rect.setLeft(option.rect.left() + Indent(index));
    QStyledItemDelegate::paint(painter, shifted, index);
  }

private:
  static int Indent(const QModelIndex &index) {
    // Lines of the file list carry no Level; the invalid QVariant then reads as 0 and they stay
    // flush left. A folder line at level 3 starts 24 pixels in.
    return index.data(BrowserRole::Level).toInt() * IndentStep;
  }
  int LineHeight;
};

// ---- Icons, 16 x 16 ----------------------------------------------------------------

template <typename Draw> QIcon DrawIcon(Draw draw) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  draw(painter);
  // The painter must let go of the pixmap before QIcon takes it.
  painter.end();
  return QIcon(pixmap);
}

void DrawClosedFolder(QPainter &p, const QColor &body) {
  // The tab comes first because the body is painted over its lower edge. With a one-pixel pen
  // drawRect covers one pixel more than its width and height, so the body spans x 1 to 14 and y 4
  // to 13.
  p.setPen(QColor(128, 96, 0));
  p.setBrush(body.darker(115));
  p.drawRect(1, 3, 5, 2); // tab
  p.setBrush(body);
  p.drawRect(1, 4, 13, 9);
}

void DrawOpenFolder(QPainter &p, const QColor &back, const QColor &front) {
  p.setPen(QColor(128, 96, 0));
  p.setBrush(back.darker(115));
  p.drawRect(1, 3, 5, 2);
  p.setBrush(back);
  p.drawRect(1, 4, 12, 9);
  const QPointF flap[] = {{1, 13}, {4, 7}, {15, 7}, {12, 13}};
  p.setBrush(front);
  p.drawPolygon(flap, 4);
}

QIcon FolderIcon(TFolderLineKind kind) {
  return DrawIcon([kind](QPainter &p) {
    switch (kind) {
    case TFolderLineKind::flClosed:
      DrawClosedFolder(p, QColor(240, 200, 64));
      break;
    case TFolderLineKind::flOpen:
      DrawOpenFolder(p, QColor(240, 200, 64), QColor(255, 232, 140));
      break;
    case TFolderLineKind::flCurrent:
      // The open folder with a sheet of paper in it: the folder we stand in.
      DrawOpenFolder(p, QColor(240, 200, 64), QColor(255, 232, 140));
      p.setPen(QColor(0, 0, 128));
      p.setBrush(Qt::white);
      p.drawRect(5, 1, 7, 6);
      p.drawLine(7, 3, 10, 3);
      p.drawLine(7, 5, 10, 5);
      break;
    }
  });
}

void DrawDiskBox(QPainter &p, int top) {
  p.setPen(QColor(64, 64, 64));
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(1, top, 13, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 192, 0));
  p.drawRect(11, top + 2, 2, 2); // activity lamp
}

QIcon DriveIcon(TDriveType type) {
  return DrawIcon([type](QPainter &p) {
    switch (type) {
    case TDriveType::dtRemovable: // floppy disk
      p.setPen(QColor(0, 0, 64));
      p.setBrush(QColor(32, 48, 160));
      p.drawRect(1, 1, 13, 13);
      p.setBrush(QColor(192, 192, 192));
      p.drawRect(4, 1, 7, 4); // shutter
      p.setBrush(Qt::white);
      p.drawRect(3, 8, 9, 6); // label
      break;
    case TDriveType::dtFixed: // hard disk
      DrawDiskBox(p, 6);
      break;
    case TDriveType::dtNetwork: // a drive on a cable
      DrawDiskBox(p, 2);
      p.setPen(QColor(0, 0, 0));
      p.drawLine(7, 8, 7, 12);
      p.drawLine(2, 12, 13, 12);
      break;
    case TDriveType::dtCDROM: { // a disc
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QColor(96, 96, 96));
      p.setBrush(QColor(216, 216, 232));
      p.drawEllipse(QRectF(1, 1, 14, 14));
      p.setBrush(QColor(160, 200, 255));
      p.drawEllipse(QRectF(5, 5, 6, 6));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
      break;
    }
    case TDriveType::dtRAMDisk: // a memory chip
      p.setPen(QColor(0, 64, 0));
      p.setBrush(QColor(0, 128, 64));
      p.drawRect(1, 4, 13, 7);
      p.setPen(QColor(224, 192, 64));
      // Pins at x 2, 5, 8 and 11, above and below the chip.
      for (int x = 2; x <= 13; x += 3) {
        p.drawLine(x, 1, x, 3);
        p.drawLine(x, 12, x, 14);
      }
      break;
    }
  });
}

bool IsEnterKey(const QKeyEvent *event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// ---- Drive selector ----------------------------------------------------------------

TDriveComboBox::TDriveComboBox(QWidget *parent) : QComboBox(parent), Volumes(SystemVolumes()) {
  setFocusPolicy(Qt::ClickFocus);
  setIconSize(QSize(16, 16));
  // The enumerator's value is the index, so the values must stay within the five slots of the
  // array. The icons have to exist before BuildEntries copies them into the entries.
  for (TDriveType type : {TDriveType::dtRemovable, TDriveType::dtFixed, TDriveType::dtNetwork,
                          TDriveType::dtCDROM, TDriveType::dtRAMDisk})
    Icons[static_cast<std::size_t>(type)] = DriveIcon(type);
  BuildEntries();
  ShowDriveOf(CurrentFolderOrNone());
  // activated fires for choices by the user and not for setCurrentIndex, so ShowDriveOf and
  // ChooseDrive can move the selection without setting off another change of drive.
  connect(this, &QComboBox::activated, this, &TDriveComboBox::ChooseDriveReporting);
}

void TDriveComboBox::SetDirList(TDirectoryListBox *dirList) {
  // The link is kept on both sides, so the former list must forget this selector before the new
  // one learns of it. Null simply detaches.
  if (DirList != nullptr)
    DirList->DriveCombo = nullptr;
  DirList = dirList;
  if (DirList != nullptr) {
    DirList->DriveCombo = this;
    ShowDriveOf(DirList->Directory());
  }
}

void TDriveComboBox::SetVolumeSource(TVolumeSource source) {
  Volumes = std::move(source);
  BuildEntries();
  ShowDriveOf(DirList != nullptr ? DirList->Directory() : CurrentFolderOrNone());
}

QString TDriveComboBox::Drive() const { return CurrentDrive; }

QString TDriveComboBox::VolumeOf(const QString &folder) const {
  return folder.isEmpty() ? QString() : Volumes.VolumeRoot(folder);
}

void TDriveComboBox::BuildEntries() {
  clear();
  for (const TDriveEntry &entry : MapDrives(Volumes.Mounts())) {
    addItem(Icons[static_cast<std::size_t>(entry.Type)], entry.Text, entry.RootPath);
    setItemData(count() - 1, static_cast<int>(entry.Type), BrowserRole::Kind);
  }
}

void TDriveComboBox::ShowDriveOf(const QString &folder) {
  // A folder may lie on a volume that is no drive, such as /proc; findData then gives -1, which
  // clears the selection and CurrentDrive alike.
  const int index = findData(VolumeOf(folder), BrowserRole::Path);
  CurrentDrive = index >= 0 ? itemData(index, BrowserRole::Path).toString() : QString();
  setCurrentIndex(index);
}

void TDriveComboBox::SetDrive(const QString &rootPath) {
  const int index = findData(rootPath, BrowserRole::Path);
  if (index >= 0)
    ChooseDrive(index);
}

void TDriveComboBox::ChooseDrive(int index) {
  const QString rootPath = itemData(index, BrowserRole::Path).toString();
  if (rootPath == CurrentDrive) {
    setCurrentIndex(index);
    return;
  }
  // The selector shows the chosen drive even when the folder list cannot enter it.
  CurrentDrive = rootPath;
  setCurrentIndex(index);
  if (DirList != nullptr)
    DirList->SetDrive(rootPath);
}

void TDriveComboBox::ChooseDriveReporting(int index) {
  // Called from a Qt signal and from a key event; exceptions must not pass through Qt's event
  // handling, so the fault leaves as a signal.
  try {
    ChooseDrive(index);
  } catch (const EQuorvelFault &fault) {
    emit FaultRaised(QString::fromStdString(fault.Description()));
  }
}

// The next entry after the selected one, wrapping round, whose text starts with
// character; the leading "/" of a root path may be left out.
int TDriveComboBox::NextEntryStartingWith(const QString &character) const {
  const int entries = count();
  for (int step = 1; step <= entries; ++step) {
    // With 4 entries and entry 2 selected, the steps visit 3, 0, 1 and finally 2 itself; with none
    // selected (-1) they begin at 0. An empty selector skips the loop, so the remainder is never
    // taken by zero.
    const int index = (std::max(currentIndex(), -1) + step) % entries;
    const QString text = itemText(index);
    const QString name = text.startsWith(QLatin1Char('/')) ? text.mid(1) : text;
    if (text.startsWith(character, Qt::CaseInsensitive) ||
        name.startsWith(character, Qt::CaseInsensitive))
      return index;
  }
  return -1;
}

void TDriveComboBox::keyPressEvent(QKeyEvent *event) {
  // The arrow keys, Home, End and the wheel choose through QComboBox's activated signal.
  const QString text = event->text();
  // A space, or a character with Ctrl, Alt or Meta, is no search and goes on to QComboBox.
  const bool typed =
      text.size() == 1 && text[0].isPrint() && !text[0].isSpace() &&
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  if (!typed) {
    QComboBox::keyPressEvent(event);
    return;
  }
  const int index = NextEntryStartingWith(text);
  if (index >= 0)
    ChooseDriveReporting(index);
  event->accept();
}

// ---- Folder list -------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(QWidget *parent)
    : QListWidget(parent), Dir(CurrentFolderOrNone()) {
  setFocusPolicy(Qt::ClickFocus);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(16, 16));
  setItemDelegate(new TLineDelegate(FolderLineHeight, this));
  for (TFolderLineKind kind :
       {TFolderLineKind::flOpen, TFolderLineKind::flCurrent, TFolderLineKind::flClosed})
    Icons[static_cast<std::size_t>(kind)] = FolderIcon(kind);
  if (!Dir.isEmpty())
    Opened.push_back(Dir);
  BuildLines();
}

void TDirectoryListBox::SetFileList(TFileListBox *fileList) {
  FileList = fileList;
  if (FileList == nullptr || Dir.isEmpty())
    return;
  // The file list enters the folder at once, which can be refused. The link stays in place then,
  // and the fault goes out as a signal.
  try {
    FileList->SetDirectory(Dir);
  } catch (const EQuorvelFault &fault) {
    emit FaultRaised(QString::fromStdString(fault.Description()));
  }
}

QString TDirectoryListBox::Directory() const { return Dir; }

void TDirectoryListBox::SetDirectory(const QString &dir) { OpenFolder(dir); }

QString TDirectoryListBox::VolumeOf(const QString &folder) const {
  // With a selector attached both controls judge by the same mount table. Without one, a source
  // shared by the folder lists is made at the first need.
  if (DriveCombo != nullptr)
    return DriveCombo->VolumeOf(folder);
  static const TVolumeSource system = SystemVolumes();
  return folder.isEmpty() ? QString() : system.VolumeRoot(folder);
}

QString TDirectoryListBox::LastFolderOn(const QString &rootPath) const {
  // Searches from the latest folder back: with /mnt/a/x, /home and /mnt/a/y opened in that order
  // and /mnt/a a volume, the answer for /mnt/a is /mnt/a/y.
  for (auto folder = Opened.crbegin(); folder != Opened.crend(); ++folder)
    if (VolumeOf(*folder) == rootPath)
      return *folder;
  return rootPath;
}

void TDirectoryListBox::SetDrive(const QString &rootPath) {
  if (rootPath == VolumeOf(Dir))
    return;
  const QString last = LastFolderOn(rootPath);
  QString entered;
  try {
    entered = EnterFolder(last);
  } catch (const EFileFault &) {
    // The folder last opened there is gone; the drive still has its root.
    if (last == rootPath)
      throw;
    entered = EnterFolder(rootPath);
  }
  // Passes false because the choice came from the selector, which already shows it.
  TakeFolder(entered, false);
}

void TDirectoryListBox::OpenLine(int row) {
  const QListWidgetItem *line = item(row);
  // The path is a string of its own: opening the folder clears the list and deletes line while the
  // path is still in use.
  if (line != nullptr)
    OpenFolder(line->data(BrowserRole::Path).toString());
}

void TDirectoryListBox::OpenFolder(const QString &folder) {
  if (folder == Dir)
    return;
  // EnterFolder throws before anything here has changed, so a refused folder leaves Dir, history
  // and lines as they were.
  TakeFolder(EnterFolder(folder), true);
}

void TDirectoryListBox::TakeFolder(const QString &folder, bool selectorFollows) {
  // Crossing into another volume by a folder line moves the selector along.
  const bool volumeChanged =
      selectorFollows && DriveCombo != nullptr && VolumeOf(folder) != VolumeOf(Dir);
  // The volume comparison above needs the old Dir, so it is replaced only now.
  Dir = folder;
  // Removing before appending keeps a folder in the history once and moves it to the end.
  Opened.removeAll(folder);
  Opened.push_back(folder);
  if (Opened.size() > OpenedKept)
    Opened.removeFirst();
  BuildLines();
  if (volumeChanged)
    DriveCombo->ShowDriveOf(Dir);
  // Comes last, since the file list may throw; the lines and the selector are settled by then.
  if (FileList != nullptr)
    FileList->SetDirectory(Dir);
}

void TDirectoryListBox::AddLine(const QString &text, const QString &path, TFolderLineKind kind,
                                int level) {
  auto *line = new QListWidgetItem(Icons[static_cast<std::size_t>(kind)], text, this);
  line->setData(BrowserRole::Path, path);
  line->setData(BrowserRole::Kind, static_cast<int>(kind));
  line->setData(BrowserRole::Level, level);
}

// The root, one line per folder on the way down, the folder itself, its subfolders.
void TDirectoryListBox::BuildLines() {
  setUpdatesEnabled(false);
  clear();
  if (!Dir.isEmpty()) {
    // /home/ann splits into home and ann: the lines are / at level 0, home at 1, ann at 2 as the
    // current folder, and its subfolders at 3. The root alone splits into nothing and is itself
    // current.
    const QStringList parts = Dir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString root = QStringLiteral("/");
    AddLine(root, root, parts.isEmpty() ? TFolderLineKind::flCurrent : TFolderLineKind::flOpen, 0);
    QString path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
      path += QLatin1Char('/') + parts[i];
      AddLine(parts[i], path,
              i + 1 == parts.size() ? TFolderLineKind::flCurrent : TFolderLineKind::flOpen,
              static_cast<int>(i + 1));
    }
    // Taken now, while the current folder is still the last line; the subfolders follow after it.
    const int currentRow = count() - 1;
    const int subfolderLevel = static_cast<int>(parts.size()) + 1;
    for (const QString &name : ReadNames(Dir, TEntryKind::ekFolder))
      AddLine(name, ChildPath(Dir, name), TFolderLineKind::flClosed, subfolderLevel);
    setCurrentRow(currentRow);
    scrollToItem(item(currentRow));
  }
  setUpdatesEnabled(true);
}

void TDirectoryListBox::keyPressEvent(QKeyEvent *event) {
  if (!IsEnterKey(event)) {
    QListWidget::keyPressEvent(event);
    return;
  }
  // Shift+Enter opens the highlighted line; any other Enter is the window's (OK).
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier) {
    event->ignore();
    return;
  }
  event->accept();
  try {
    OpenLine(currentRow());
  } catch (const EQuorvelFault &fault) {
    emit FaultRaised(QString::fromStdString(fault.Description()));
  }
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent *event) {
  QListWidget::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton)
    return;
  // A double-click on the empty space below the lines gives an invalid index and opens nothing.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid())
    return;
  try {
    OpenLine(index.row());
  } catch (const EQuorvelFault &fault) {
    emit FaultRaised(QString::fromStdString(fault.Description()));
  }
}

// ---- File list ---------------------------------------------------------------------

TFileListBox::TFileListBox(QWidget *parent) : QListWidget(parent), Dir(CurrentFolderOrNone()) {
  setFocusPolicy(Qt::ClickFocus);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setItemDelegate(new TLineDelegate(FileLineHeight, this));
  if (Dir.isEmpty())
    return;
  try {
    Update();
  } catch (const EFileFault &) {
    // Nobody to tell yet; the list starts empty.
  }
}

QString TFileListBox::Directory() const { return Dir; }

void TFileListBox::SetDirectory(const QString &dir) {
  if (dir == Dir)
    return;
  // Dir is assigned after EnterFolder has returned, so a refusal keeps the old folder and lines.
  Dir = EnterFolder(dir);
  Update();
}

void TFileListBox::Update() {
  // Entered again even when Dir has not changed, because the process's current folder may have
  // moved elsewhere since the last reading.
  if (::chdir(QFile::encodeName(Dir).constData()) != 0)
    throw EFileFault(errno, FolderAction(Dir));
  // "*.*" matches every name, with a dot or without, as it does on Windows.
  const QStringList names = ReadNames(Dir, TEntryKind::ekFile);
  // The names are complete before the old lines go, and painting is off meanwhile to spare the
  // screen a half-filled list.
  setUpdatesEnabled(false);
  clear();
  addItems(names);
  setUpdatesEnabled(true);
}

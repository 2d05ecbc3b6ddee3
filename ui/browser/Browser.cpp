#include "ui/browser/Browser.h"
#include "core/Faults.h"
#include "ui/browser/BrowserFolders.h"
#include "ui/common/Accessibility.h"
#include "ui/common/DevicePixels.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int FolderLineHeight = 16;
constexpr int FileLineHeight = 12;
// In a list about 132 px wide, a name that starts beyond this shows too little of itself.
constexpr int FolderNameStartLimit = 60;
constexpr std::size_t OpenedKept = 64;

// A name or path as shown: bytes that are no UTF-8 become replacement characters.
QString Shown(const std::string &bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Native(const QString &text) { return QFile::encodeName(text).toStdString(); }

bool ShownBefore(const QString &a, const QString &b) {
  const int order = QString::compare(a, b, Qt::CaseInsensitive);
  return order != 0 ? order < 0 : a < b;
}

// Shown names sorted without regard to case, for the file list, which opens none of them.
QStringList SortedShown(const std::vector<std::string> &names) {
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(names.size()));
  for (const std::string &name : names)
    shown.push_back(Shown(name));
  std::sort(shown.begin(), shown.end(), ShownBefore);
  return shown;
}

// Names with their shown texts, sorted by those without regard to case.
std::vector<std::pair<QString, std::string>> SortedForShowing(std::vector<std::string> names) {
  std::vector<std::pair<QString, std::string>> sorted;
  sorted.reserve(names.size());
  for (std::string &name : names) {
    QString shown = Shown(name);
    sorted.emplace_back(std::move(shown), std::move(name));
  }
  std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
    return a.first != b.first ? ShownBefore(a.first, b.first) : a.second < b.second;
  });
  return sorted;
}

// Runs an action the user started; a fault it raises goes to the control's FaultRaised,
// there being nobody above to catch it.
template <typename Control, typename Action> void ReportingFaults(Control *control, Action action) {
  try {
    action();
  } catch (const EQuorvelFault &fault) {
    emit control->FaultRaised(QString::fromStdString(fault.Description()));
  }
}

// At a scale such as 1.5 the style's frame lines fall between device pixels, and those at
// the left and top vanish: after the style has drawn the frame, its lines are painted again
// on whole device pixels. `drawFrame` draws the frame as the style does.
template <typename DrawFrame> void RepaintFrame(QFrame *frame, DrawFrame drawFrame) {
  const qreal ratio = frame->devicePixelRatioF();
  if (ratio == std::floor(ratio) || frame->frameWidth() <= 0)
    return;
  QImage plain(frame->size(), QImage::Format_ARGB32_Premultiplied);
  plain.fill(Qt::transparent);
  {
    QPainter painter(&plain);
    drawFrame(&painter);
  }
  QPainter painter(frame);
  RepaintFrameOnDevicePixels(painter, plain, frame->frameWidth());
}

bool IsEnterKey(const QKeyEvent *event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// ---- Drive selector ----------------------------------------------------------------

TDriveComboBox::TDriveComboBox(QWidget *parent) : QComboBox(parent), Volumes(SystemVolumes()) {
  setFocusPolicy(Qt::ClickFocus);
  setIconSize(QSize(16, 16));
  InstallAccessibleInterfaces(); // named "Drive", not by the entry it shows
  setAccessibleName(QStringLiteral("Drive"));
  Icons.Refresh(devicePixelRatio());
  BuildEntries();
  ShowDriveOf(Shown(CurrentFolderOrNone()));
  connect(this, &QComboBox::activated, this, &TDriveComboBox::ChooseDriveReporting);
}

void TDriveComboBox::SetDirList(TDirectoryListBox *dirList) {
  if (DirList != nullptr)
    disconnect(DirList, nullptr, this, nullptr);
  DirList = dirList;
  if (DirList == nullptr)
    return;
  DirList->SetVolumeSource(Volumes);
  connect(DirList, &TDirectoryListBox::VolumeEntered, this, &TDriveComboBox::ShowDriveOf);
  ShowDriveOf(DirList->Directory());
}

void TDriveComboBox::SetVolumeSource(TVolumeSource source) {
  Volumes = std::move(source);
  if (DirList != nullptr)
    DirList->SetVolumeSource(Volumes);
  BuildEntries();
  ShowDriveOf(DirList != nullptr ? DirList->Directory() : Shown(CurrentFolderOrNone()));
}

QString TDriveComboBox::Drive() const { return CurrentDrive; }

QString TDriveComboBox::VolumeOf(const QString &folder) const {
  return folder.isEmpty() ? QString() : Volumes.VolumeRoot(folder);
}

void TDriveComboBox::BuildEntries() {
  clear();
  for (const TDriveEntry &entry : MapDrives(Volumes.Mounts())) {
    addItem(Icons[entry.Type], entry.Text, entry.RootPath);
    setItemData(count() - 1, static_cast<int>(entry.Type), BrowserRole::Kind);
  }
}

void TDriveComboBox::ShowDriveOf(const QString &folder) {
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
  ReportingFaults(this, [&] { ChooseDrive(index); });
}

// The next entry after the selected one, wrapping round, whose text starts with
// character; the leading "/" of a root path may be left out.
int TDriveComboBox::NextEntryStartingWith(const QString &character) const {
  const int entries = count();
  for (int step = 1; step <= entries; ++step) {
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

QString TDriveComboBox::ClosedText() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The room that the style's label gives the text: the edit field less the icon and the
  // gap after it, less a pixel at either end.
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  int room = field.width() - 2;
  if (!option.currentIcon.isNull())
    room -= option.iconSize.width() + 4;
  return fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, std::max(room, 0));
}

void TDriveComboBox::paintEvent(QPaintEvent *) {
  RefreshIcons();
  // As QComboBox paints itself, with the text cut in the middle so that both the start of
  // the root path and the label stay readable; the open list keeps the whole texts.
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  option.currentText = ClosedText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TDriveComboBox::RefreshIcons() {
  if (!Icons.Refresh(devicePixelRatio()))
    return;
  for (int i = 0; i < count(); ++i)
    setItemIcon(i, Icons[static_cast<TDriveType>(itemData(i, BrowserRole::Kind).toInt())]);
}

// ---- Folder list -------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(QWidget *parent)
    : QListWidget(parent), Volumes(SystemVolumes()), Dir(CurrentFolderOrNone()) {
  setFocusPolicy(Qt::ClickFocus);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(16, 16));
  setItemDelegate(new TLineDelegate(FolderLineHeight, FolderNameStartLimit, this));
  setAccessibleName(QStringLiteral("Folders"));
  Icons.Refresh(devicePixelRatio());
  if (!Dir.empty())
    Opened.push_back(Dir);
  BuildLines();
}

void TDirectoryListBox::SetFileList(TFileListBox *fileList) {
  FileList = fileList;
  if (FileList != nullptr && !Dir.empty())
    ReportingFaults(this, [&] { FileList->SetNativeDirectory(Dir); });
}

void TDirectoryListBox::SetVolumeSource(TVolumeSource source) { Volumes = std::move(source); }

QString TDirectoryListBox::Directory() const { return Shown(Dir); }

std::string TDirectoryListBox::NativeDirectory() const { return Dir; }

void TDirectoryListBox::SetDirectory(const QString &dir) { OpenFolder(Native(dir)); }

void TDirectoryListBox::SetNativeDirectory(const std::string &dir) { OpenFolder(dir); }

QString TDirectoryListBox::VolumeOf(const std::string &folder) const {
  return folder.empty() ? QString() : Volumes.VolumeRoot(Shown(folder));
}

std::string TDirectoryListBox::LastFolderOn(const QString &rootPath) const {
  for (auto folder = Opened.crbegin(); folder != Opened.crend(); ++folder)
    if (VolumeOf(*folder) == rootPath)
      return *folder;
  return Native(rootPath);
}

void TDirectoryListBox::SetDrive(const QString &rootPath) {
  if (rootPath == VolumeOf(Dir))
    return;
  const std::string last = LastFolderOn(rootPath);
  std::string entered;
  try {
    entered = EnterFolder(last);
  } catch (const EFileFault &) {
    // The folder last opened there is gone; the drive still has its root.
    if (last == Native(rootPath))
      throw;
    entered = EnterFolder(Native(rootPath));
  }
  TakeFolder(entered, false);
}

void TDirectoryListBox::OpenLine(int row) {
  const QListWidgetItem *line = item(row);
  if (line != nullptr)
    OpenFolder(line->data(BrowserRole::Native).toByteArray().toStdString());
}

void TDirectoryListBox::OpenFolder(const std::string &folder) {
  if (folder == Dir)
    return;
  TakeFolder(EnterFolder(folder), true);
}

void TDirectoryListBox::TakeFolder(const std::string &folder, bool fromLine) {
  // Crossing into another volume by a folder line moves the selector along; the volumes
  // are looked up only when someone listens.
  const bool volumeChanged =
      fromLine && isSignalConnected(QMetaMethod::fromSignal(&TDirectoryListBox::VolumeEntered)) &&
      VolumeOf(folder) != VolumeOf(Dir);
  Dir = folder;
  std::erase(Opened, folder);
  Opened.push_back(folder);
  if (Opened.size() > OpenedKept)
    Opened.erase(Opened.begin());
  BuildLines();
  if (volumeChanged)
    emit VolumeEntered(Directory());
  if (FileList != nullptr)
    FileList->SetNativeDirectory(Dir);
}

void TDirectoryListBox::AddLine(const std::string &name, const std::string &path,
                                TFolderLineKind kind, int level) {
  auto *line = new QListWidgetItem(Icons[kind], Shown(name), this);
  line->setData(BrowserRole::Path, Shown(path));
  line->setData(BrowserRole::Native, QByteArray::fromStdString(path));
  line->setData(BrowserRole::Kind, static_cast<int>(kind));
  line->setData(BrowserRole::Level, level);
}

// The root, one line per folder on the way down, the folder itself, its subfolders. Called
// only while the list's folder is the current folder, so that its subfolders read through
// "." whatever the length of its path.
void TDirectoryListBox::BuildLines() {
  setUpdatesEnabled(false);
  clear();
  CurrentLine = -1;
  if (!Dir.empty()) {
    const std::vector<std::string> parts = PathParts(Dir);
    AddLine("/", "/", parts.empty() ? TFolderLineKind::flCurrent : TFolderLineKind::flOpen, 0);
    std::string path;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      path += '/' + parts[i];
      AddLine(parts[i], path,
              i + 1 == parts.size() ? TFolderLineKind::flCurrent : TFolderLineKind::flOpen,
              static_cast<int>(i + 1));
    }
    CurrentLine = count() - 1;
    const int subfolderLevel = static_cast<int>(parts.size()) + 1;
    for (const auto &[shown, name] : SortedForShowing(ReadNamesHere(TEntryKind::ekFolder)))
      AddLine(name, ChildPath(Dir, name), TFolderLineKind::flClosed, subfolderLevel);
    setCurrentRow(CurrentLine);
  }
  setUpdatesEnabled(true);
  ScrollToCurrent();
}

void TDirectoryListBox::ScrollToCurrent() {
  if (CurrentLine < 0)
    return;
  scrollToTop();
  scrollToItem(item(CurrentLine), QAbstractItemView::EnsureVisible);
}

void TDirectoryListBox::RefreshIcons() {
  if (!Icons.Refresh(devicePixelRatio()))
    return;
  for (int row = 0; row < count(); ++row)
    item(row)->setIcon(
        Icons[static_cast<TFolderLineKind>(item(row)->data(BrowserRole::Kind).toInt())]);
}

bool TDirectoryListBox::event(QEvent *event) {
  const bool handled = QListWidget::event(event);
  if (event->type() == QEvent::Paint)
    RepaintFrame(this, [this](QPainter *painter) { drawFrame(painter); });
  return handled;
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
  ReportingFaults(this, [&] { OpenLine(currentRow()); });
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent *event) {
  QListWidget::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton)
    return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid())
    ReportingFaults(this, [&] { OpenLine(index.row()); });
}

void TDirectoryListBox::paintEvent(QPaintEvent *event) {
  RefreshIcons();
  QListWidget::paintEvent(event);
}

// The list gets its size after its lines; they are placed again once it has it.
void TDirectoryListBox::resizeEvent(QResizeEvent *event) {
  QListWidget::resizeEvent(event);
  ScrollToCurrent();
}

void TDirectoryListBox::showEvent(QShowEvent *event) {
  QListWidget::showEvent(event);
  ScrollToCurrent();
}

// ---- File list ---------------------------------------------------------------------

TFileListBox::TFileListBox(QWidget *parent) : QListWidget(parent), Dir(CurrentFolderOrNone()) {
  setFocusPolicy(Qt::ClickFocus);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setItemDelegate(new TLineDelegate(FileLineHeight, 0, this));
  setAccessibleName(QStringLiteral("Files"));
  if (Dir.empty())
    return;
  try {
    Update();
  } catch (const EFileFault &) {
    // Nobody to tell yet; the list starts empty.
  }
}

QString TFileListBox::Directory() const { return Shown(Dir); }

std::string TFileListBox::NativeDirectory() const { return Dir; }

void TFileListBox::SetDirectory(const QString &dir) { SetNativeDirectory(Native(dir)); }

void TFileListBox::SetNativeDirectory(const std::string &dir) {
  if (dir == Dir)
    return;
  Dir = EnterFolder(dir);
  Update();
}

bool TFileListBox::event(QEvent *event) {
  const bool handled = QListWidget::event(event);
  if (event->type() == QEvent::Paint)
    RepaintFrame(this, [this](QPainter *painter) { drawFrame(painter); });
  return handled;
}

void TFileListBox::Update() {
  ChangeFolder(Dir);
  // "*.*" matches every name, with a dot or without, as it does on Windows.
  const QStringList names = SortedShown(ReadNamesHere(TEntryKind::ekFile));
  setUpdatesEnabled(false);
  clear();
  addItems(names);
  setUpdatesEnabled(true);
}

// The meta-object code beside the class's own, not in one file for every class: start-up then
// maps only the pages of the classes it uses.
#include "moc_Browser.cpp"

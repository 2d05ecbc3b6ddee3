// The drive selector, folder list and file list, linked as on the main window, working in
// a temporary folder tree. Every test leaves the process's current folder as it found it.
#include "ui/browser/Browser.h"
#include "core/Faults.h"
#include "ui/main/Layout.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TLine = std::tuple<QString, TFolderLineKind, int>; // text, icon, indent steps

// Turns the rows into comparable tuples, so that one EXPECT_EQ can check a whole list or prove
// that a refused action left it as it was. Kind and level come from the item's data, not from the
// icon or indent as drawn.
std::vector<TLine> LinesOf(const TDirectoryListBox &list) {
  std::vector<TLine> lines;
  for (int row = 0; row < list.count(); ++row) {
    const QListWidgetItem *line = list.item(row);
    lines.emplace_back(line->text(),
                       static_cast<TFolderLineKind>(line->data(BrowserRole::Kind).toInt()),
                       line->data(BrowserRole::Level).toInt());
  }
  return lines;
}

QStringList TextsOf(const QListWidget &list) {
  QStringList texts;
  for (int row = 0; row < list.count(); ++row)
    texts << list.item(row)->text();
  return texts;
}

// Gives the first exact match, or -1 when there is none. Path lines stand above the subfolders, so
// a folder of the temporary path with the same name would be found before the one a test made.
int RowOf(const QListWidget &list, const QString &text) {
  for (int row = 0; row < list.count(); ++row)
    if (list.item(row)->text() == text)
      return row;
  return -1;
}

// Asks the system and not the controls, so it shows where the process really is. The result is
// empty when getcwd fails, as it does for a path that does not fit the 4096 bytes, and bytes that
// are no UTF-8 are lost in decoding; NativeCwd serves for both cases.
QString Cwd() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? QFile::decodeName(buffer) : QString();
}

// The current folder as the system's bytes, of any length.
std::string NativeCwd() {
  // 65536 bytes leave ample room for the long-path tests, whose folder lies a little over 5000
  // bytes deep. getcwd ends its answer with a zero byte, and the string is cut there so that
  // comparisons see the path alone.
  std::string buffer(1 << 16, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr)
    return {};
  buffer.resize(buffer.find('\0'));
  return buffer;
}

// Gives the bytes that system calls take. Names that are no UTF-8 are appended to this result as
// bytes, since a trip through QString would change them.
std::string Native(const QString &path) { return QFile::encodeName(path).toStdString(); }

// A relative path is taken from the current folder, which lets the long-path tests make files
// where no full path would be accepted. A failed open skips the close, and a file that already
// exists keeps its content.
bool MakeNativeFile(const std::string &path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  return fd >= 0 && ::close(fd) == 0;
}

// The opening words of a fault text, meant for startsWith: ENOENT, which is 2 on Linux, gives
// "File error 2 while ". What follows differs with the operation and the path, so tests check
// those parts on their own.
QString ErrorText(int error) {
  return QStringLiteral("File error %1").arg(error) + QLatin1String(" while ");
}

// The three controls linked as the main window links them.
struct TLinkedBrowser {
  // The controls read the process's current folder as they are constructed, so a test must call
  // Enter before it makes one of these.
  TDriveComboBox Drives;
  TDirectoryListBox Folders;
  TFileListBox Files;
  QStringList Faults;

  TLinkedBrowser() {
    // The links make a chain: a chosen drive moves the folder list, and the folder list moves the
    // file list. The tests lean on this when they change one control and then look at all three.
    Drives.SetDirList(&Folders);
    Folders.SetFileList(&Files);
    // Faults from user actions, such as a double-click or a chosen entry, arrive as signals and
    // are collected here. Direct calls such as SetDirectory throw instead, and the tests check
    // that Faults stays empty then.
    QObject::connect(&Drives, &TDriveComboBox::FaultRaised, &Drives,
                     [this](QString text) { Faults << text; });
    QObject::connect(&Folders, &TDirectoryListBox::FaultRaised, &Folders,
                     [this](QString text) { Faults << text; });
  }

  void ShowFolders() {
    // At 16 px a line about 37 rows fit into this height, so the rows that the tests click are in
    // view without scrolling.
    Folders.resize(400, 600);
    Folders.show();
  }
  void DoubleClick(int row) {
    // An item view gets its mouse events through its viewport, and visualItemRect gives viewport
    // coordinates, so both must refer to that widget and not to the list itself. The row must
    // exist.
    QTest::mouseDClick(Folders.viewport(), Qt::LeftButton, {},
                       Folders.visualItemRect(Folders.item(row)).center());
  }
  void Click(int row) {
    QTest::mouseClick(Folders.viewport(), Qt::LeftButton, {},
                      Folders.visualItemRect(Folders.item(row)).center());
  }
};

// The current folder belongs to the whole process, so a test that left it changed would affect
// those after it. This fixture saves it, gives the test a temporary tree of its own and goes back
// at the end.
class Browser : public ::testing::Test {
protected:
  void SetUp() override {
    // Read before the first assertion: if that one fails, the test body is skipped but TearDown
    // still runs and needs a folder to go back to.
    SavedCwd = Cwd();
    ASSERT_TRUE(Temp.isValid());
    // getcwd gives the path with links resolved; so must the expectations.
    Root = QDir(Temp.path()).canonicalPath();
  }
  // TearDown runs before the members are destroyed, so the process has left the temporary tree
  // when Temp removes it.
  void TearDown() override { ASSERT_EQ(::chdir(QFile::encodeName(SavedCwd).constData()), 0); }

  QString Path(const QString &relative) const { return Root + QLatin1Char('/') + relative; }
  // mkpath also makes the missing parents, so "a/b/Zeta" needs no call for "a" or "a/b". A failed
  // assertion in this helper ends the helper alone; the test goes on and is marked as failed.
  void MakeFolder(const QString &relative) const { ASSERT_TRUE(QDir().mkpath(Path(relative))); }
  void MakeFile(const QString &relative) const {
    QFile file(Path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // An empty name gives Root with a "/" at its end, which chdir takes as Root itself; tests use
  // Enter("") for that.
  void Enter(const QString &relative) const {
    ASSERT_EQ(::chdir(QFile::encodeName(Path(relative)).constData()), 0);
  }

  QTemporaryDir Temp;
  QString Root;
  QString SavedCwd;
};

TEST_F(Browser, ControlsAreNoTabStops) {
  TLinkedBrowser browser;
  // Click focus lets the mouse put the focus on a control while the Tab key passes it by.
  EXPECT_EQ(browser.Drives.focusPolicy(), Qt::ClickFocus);
  EXPECT_EQ(browser.Folders.focusPolicy(), Qt::ClickFocus);
  EXPECT_EQ(browser.Files.focusPolicy(), Qt::ClickFocus);
}

TEST_F(Browser, AllThreeTakeTheCurrentFolderAtStart) {
  MakeFolder("start");
  Enter("start");
  TLinkedBrowser browser;
  EXPECT_EQ(browser.Folders.Directory(), Path("start"));
  EXPECT_EQ(browser.Files.Directory(), Path("start"));
  // Which volume holds the temporary folder depends on the machine, so the expected drive comes
  // from VolumeOf. The check after it rules out that both sides agree just because they are empty.
  EXPECT_EQ(browser.Drives.Drive(), browser.Drives.VolumeOf(Path("start")));
  EXPECT_FALSE(browser.Drives.Drive().isEmpty());
  EXPECT_EQ(browser.Drives.itemData(browser.Drives.currentIndex(), BrowserRole::Path).toString(),
            browser.Drives.Drive());
}

TEST_F(Browser, FolderLinesForANestedFolder) {
  MakeFolder("a/b/Zeta");
  MakeFolder("a/b/alpha");
  MakeFolder("a/b/Beta");
  MakeFolder("a/b/.hidden");
  MakeFolder("a/b/alpha/deeper");
  MakeFile("a/b/c.txt");
  // This link leads to a folder, here even to its own ancestor, and has to be listed like a
  // folder. The dangling link, the hidden folder and the plain file must all be missing from the
  // lines.
  ASSERT_EQ(::symlink(QFile::encodeName(Path("a")).constData(),
                      QFile::encodeName(Path("a/b/linkdir")).constData()),
            0);
  ASSERT_EQ(::symlink("nowhere", QFile::encodeName(Path("a/b/dangling")).constData()), 0);
  Enter("a/b");
  TDirectoryListBox folders;

  std::vector<TLine> expected = {{"/", TFolderLineKind::flOpen, 0}};
  const QStringList parts = Root.split('/', Qt::SkipEmptyParts);
  for (int i = 0; i < parts.size(); ++i)
    expected.emplace_back(parts[i], TFolderLineKind::flOpen, i + 1);
  // With Root as /tmp/x there are two parts: "/" has indent 0, "tmp" 1, "x" 2, "a" 3 and "b" 4,
  // and the subfolders of "b" have 5. They stand in case-blind order, so "alpha" comes before
  // "Beta".
  const int depth = static_cast<int>(parts.size());
  expected.emplace_back("a", TFolderLineKind::flOpen, depth + 1);
  expected.emplace_back("b", TFolderLineKind::flCurrent, depth + 2);
  for (const char *sub : {"alpha", "Beta", "linkdir", "Zeta"})
    expected.emplace_back(sub, TFolderLineKind::flClosed, depth + 3);
  EXPECT_EQ(LinesOf(folders), expected);

  // The path lines go one level deeper with each row, so the row of the current folder equals its
  // indent. The row above is its parent and the row below its first subfolder.
  const int current = depth + 2;
  EXPECT_EQ(folders.currentRow(), current);
  EXPECT_TRUE(folders.item(current)->isSelected());
  EXPECT_EQ(folders.item(0)->data(BrowserRole::Path).toString(), "/");
  EXPECT_EQ(folders.item(current - 1)->data(BrowserRole::Path).toString(), Path("a"));
  EXPECT_EQ(folders.item(current)->data(BrowserRole::Path).toString(), Path("a/b"));
  EXPECT_EQ(folders.item(current + 1)->data(BrowserRole::Path).toString(), Path("a/b/alpha"));
  for (int row = 0; row < folders.count(); ++row) {
    EXPECT_FALSE(folders.item(row)->icon().isNull()) << row;
    EXPECT_EQ(folders.visualItemRect(folders.item(row)).height(), 16) << row;
  }
}

TEST_F(Browser, FolderLinesForTheRoot) {
  // At the root there is a single path line, which is the top of the tree and the current folder
  // at once. It therefore takes the current kind at indent 0, and the subfolders follow at indent
  // 1.
  ASSERT_EQ(::chdir("/"), 0);
  TDirectoryListBox folders;
  const std::vector<TLine> lines = LinesOf(folders);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], TLine("/", TFolderLineKind::flCurrent, 0));
  EXPECT_EQ(folders.currentRow(), 0);
  // Cross-check against Qt's own listing of visible folders.
  const QStringList subfolders =
      QDir("/").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  std::vector<TLine> expected = {{"/", TFolderLineKind::flCurrent, 0}};
  for (const QString &sub : subfolders)
    expected.emplace_back(sub, TFolderLineKind::flClosed, 1);
  EXPECT_EQ(lines, expected);
  // The path of a line below the root must be "/" plus the name, with no doubled slash. This needs
  // at least one visible folder in "/".
  EXPECT_EQ(folders.item(1)->data(BrowserRole::Path).toString(), "/" + subfolders[0]);
}

TEST_F(Browser, FileListShowsVisibleFilesOfEveryNameInCaseBlindOrder) {
  MakeFolder("f/dir.d");
  MakeFolder("f/.hiddendir");
  for (const char *name : {"b.TXT", "A.txt", "README", "c", ".hidden", ".hidden.txt", "_under"})
    MakeFile(QString("f/") + name);
  // A pipe is neither a file nor a folder and stays out of the list, like the two hidden files. Of
  // the three links made next, just the one that leads to a file is listed: one of the others
  // leads nowhere, the last to a folder.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("f/pipe")).constData(), 0600), 0);
  ASSERT_EQ(::symlink("A.txt", QFile::encodeName(Path("f/link.txt")).constData()), 0);
  ASSERT_EQ(::symlink("nowhere", QFile::encodeName(Path("f/dangling")).constData()), 0);
  ASSERT_EQ(::symlink("dir.d", QFile::encodeName(Path("f/dirlink")).constData()), 0);
  Enter("f");
  TFileListBox files;

  // "_" comes before the lower-case letters in character order, so "_under" leads when case is
  // ignored by comparing lower-case forms. An order by upper-case forms would put it last.
  const QStringList expected = {"_under", "A.txt", "b.TXT", "c", "link.txt", "README"};
  EXPECT_EQ(TextsOf(files), expected);
  // The same choice as Qt's plain file filter: no folders, hidden or system entries.
  EXPECT_EQ(TextsOf(files), QDir(Path("f")).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
  EXPECT_EQ(files.currentRow(), -1);
  EXPECT_TRUE(files.selectedItems().isEmpty());
  for (int row = 0; row < files.count(); ++row) {
    // File lines carry no icon and are 12 px high, while folder lines have an icon and take 16 px.
    EXPECT_TRUE(files.item(row)->icon().isNull());
    EXPECT_EQ(files.visualItemRect(files.item(row)).height(), 12);
  }
}

TEST_F(Browser, ReReadShowsTheFolderAsItNowIsWithNothingHighlighted) {
  MakeFolder("f");
  MakeFile("f/old.txt");
  Enter("f");
  TFileListBox files;
  // Sets a highlight that the re-read has to clear. The file added next sorts above "old.txt", so
  // a row number kept from before would point to a different file.
  files.setCurrentRow(0);
  MakeFile("f/new");
  // Without this step the process would still be in "f", and the last check would pass whatever
  // Update did.
  ASSERT_EQ(::chdir("/"), 0);
  files.Update();
  EXPECT_EQ(TextsOf(files), QStringList({"new", "old.txt"}));
  EXPECT_EQ(files.currentRow(), -1);
  EXPECT_EQ(Cwd(), Path("f")); // the re-read made the list's folder current
}

enum class TOpening { opDoubleClick, opShiftReturn, opShiftKeypadEnter };

// The names are picked by the enumerator's value, so they must stand in the order of the enum. A
// new way of opening needs its name at the same place, or the index runs past the array.
void PrintTo(TOpening opening, std::ostream *out) {
  const char *names[] = {"double-click", "Shift+Return", "Shift+keypad Enter"};
  *out << names[static_cast<int>(opening)];
}

class BrowserOpening : public Browser, public ::testing::WithParamInterface<TOpening> {};

TEST_P(BrowserOpening, OpensTheLineAndMakesItTheCurrentFolder) {
  MakeFolder("a/sub");
  MakeFile("a/outer.txt");
  MakeFile("a/sub/inner.txt");
  Enter("a");
  TLinkedBrowser browser;
  browser.ShowFolders();
  // The file list must start with the outer file alone, so that finding "inner.txt" later proves
  // that it followed the folder list.
  ASSERT_EQ(TextsOf(browser.Files), QStringList({"outer.txt"}));
  const int sub = RowOf(browser.Folders, "sub");
  ASSERT_GE(sub, 0);

  switch (GetParam()) {
  case TOpening::opDoubleClick:
    browser.DoubleClick(sub);
    break;
  case TOpening::opShiftReturn:
    // Moving the highlight opens nothing by itself; the key press that follows has to do it.
    browser.Folders.setCurrentRow(sub);
    QTest::keyClick(&browser.Folders, Qt::Key_Return, Qt::ShiftModifier);
    break;
  case TOpening::opShiftKeypadEnter:
    browser.Folders.setCurrentRow(sub);
    // Qt reports the keypad's Enter as a key of its own with the keypad modifier set. A handler
    // that asked for exactly Shift would miss it.
    QTest::keyClick(&browser.Folders, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    break;
  }

  EXPECT_TRUE(browser.Faults.isEmpty());
  EXPECT_EQ(Cwd(), Path("a/sub"));
  EXPECT_EQ(browser.Folders.Directory(), Path("a/sub"));
  EXPECT_EQ(browser.Files.Directory(), Path("a/sub"));
  EXPECT_EQ(TextsOf(browser.Files), QStringList({"inner.txt"}));
  // Opening rebuilds the lines, so the row is read again and not taken from before. The line that
  // was a closed subfolder must now be the highlighted current folder.
  const int current = browser.Folders.currentRow();
  ASSERT_GE(current, 0);
  EXPECT_EQ(browser.Folders.item(current)->text(), "sub");
  EXPECT_EQ(browser.Folders.item(current)->data(BrowserRole::Kind).toInt(),
            static_cast<int>(TFolderLineKind::flCurrent));
  EXPECT_EQ(browser.Folders.item(current)->data(BrowserRole::Path).toString(), Path("a/sub"));
}

INSTANTIATE_TEST_SUITE_P(Ways, BrowserOpening,
                         ::testing::Values(TOpening::opDoubleClick, TOpening::opShiftReturn,
                                           TOpening::opShiftKeypadEnter));

TEST_F(Browser, OpeningAPathLineGoesUpToIt) {
  MakeFolder("a/b/c");
  Enter("a/b/c");
  TLinkedBrowser browser;
  browser.ShowFolders();
  // Opening a path line drops the lines below it. "b" and "c" were path lines before; afterwards
  // "b" is the one subfolder of "a" and so the last line, and "c" is no longer listed.
  browser.DoubleClick(RowOf(browser.Folders, "a"));
  EXPECT_EQ(Cwd(), Path("a"));
  EXPECT_EQ(browser.Folders.Directory(), Path("a"));
  EXPECT_EQ(browser.Folders.item(browser.Folders.count() - 1)->text(), "b"); // now a subfolder line
  EXPECT_EQ(browser.Folders.item(browser.Folders.count() - 1)->data(BrowserRole::Kind).toInt(),
            static_cast<int>(TFolderLineKind::flClosed));
}

TEST_F(Browser, AClickOrAnArrowKeyOnlyMovesTheHighlight) {
  MakeFolder("a/sub");
  // Sorts directly after "sub", so the Down key moves the highlight from row sub to row sub + 1.
  MakeFolder("a/sub2");
  MakeFile("a/outer.txt");
  Enter("a");
  TLinkedBrowser browser;
  browser.ShowFolders();
  const int sub = RowOf(browser.Folders, "sub");

  browser.Click(sub);
  EXPECT_EQ(browser.Folders.currentRow(), sub);
  QTest::keyClick(&browser.Folders, Qt::Key_Down);
  EXPECT_EQ(browser.Folders.currentRow(), sub + 1);
  // A highlighted file must leave the folders alone as well; the checks below cover all three
  // actions together.
  browser.Files.setCurrentRow(0);

  EXPECT_EQ(Cwd(), Path("a"));
  EXPECT_EQ(browser.Folders.Directory(), Path("a"));
  EXPECT_EQ(browser.Files.Directory(), Path("a"));
  EXPECT_EQ(TextsOf(browser.Files), QStringList({"outer.txt"}));
  EXPECT_EQ(browser.Folders.item(sub)->data(BrowserRole::Kind).toInt(),
            static_cast<int>(TFolderLineKind::flClosed));
}

// Records the keys that reach the window behind the browser.
class TKeyCatcher : public QWidget {
public:
  std::vector<int> Keys;

protected:
  // Qt passes a key press that a child widget ignores on to its parent, so a key recorded here is
  // one that the list did not take. Not calling the base class ends its way at this window.
  void keyPressEvent(QKeyEvent *event) override { Keys.push_back(event->key()); }
};

TEST_F(Browser, EnterWithoutShiftIsLeftToTheWindow) {
  MakeFolder("a/sub");
  MakeFile("a/x.txt");
  Enter("a");
  TKeyCatcher window;
  auto *folders = new TDirectoryListBox(&window);
  auto *files = new TFileListBox(&window);
  // With a line highlighted in both lists, an Enter that a list wrongly took would have something
  // to open and would show in the folder checks below.
  folders->setCurrentRow(RowOf(*folders, "sub"));
  files->setCurrentRow(0);
  const Qt::KeyboardModifiers noShift[] = {Qt::NoModifier, Qt::ControlModifier, Qt::AltModifier};
  for (QWidget *list : {static_cast<QWidget *>(folders), static_cast<QWidget *>(files)})
    for (Qt::KeyboardModifiers modifiers : noShift) {
      // Sent directly to the list, since the window is not shown and has no focus. QApplication
      // still hands an ignored key press up to the parent.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, modifiers, "\r");
      QApplication::sendEvent(list, &press);
    }
  // Two lists times three modifiers make six presses; a list that kept one for itself would leave
  // fewer.
  EXPECT_EQ(window.Keys, std::vector<int>(6, Qt::Key_Return));
  EXPECT_EQ(folders->Directory(), Path("a"));
  EXPECT_EQ(files->Directory(), Path("a"));
  EXPECT_EQ(Cwd(), Path("a"));
}

TEST_F(Browser, AFolderGoneBehindOurBackGivesTheFaultAndNothingChanges) {
  MakeFolder("a/gone");
  MakeFile("a/outer.txt");
  Enter("a");
  TLinkedBrowser browser;
  browser.ShowFolders();
  const std::vector<TLine> before = LinesOf(browser.Folders);
  const int gone = RowOf(browser.Folders, "gone");
  // Removed after the list was read, so its line is still there to be opened.
  ASSERT_TRUE(QDir(Path("a/gone")).removeRecursively());

  browser.DoubleClick(gone);

  ASSERT_EQ(browser.Faults.size(), 1);
  // A fault text has three parts that are checked one by one: the error code at its front, the
  // path inside it and the system's own words for the error at its end.
  EXPECT_TRUE(browser.Faults[0].startsWith(ErrorText(ENOENT))) << browser.Faults[0].toStdString();
  EXPECT_TRUE(browser.Faults[0].contains(Path("a/gone")));
  EXPECT_TRUE(browser.Faults[0].endsWith(QString::fromLocal8Bit(std::strerror(ENOENT))));
  EXPECT_EQ(Cwd(), Path("a"));
  EXPECT_EQ(browser.Folders.Directory(), Path("a"));
  EXPECT_EQ(browser.Files.Directory(), Path("a"));
  // The line of the removed folder is still among these, since a refused opening does not re-read
  // the list.
  EXPECT_EQ(LinesOf(browser.Folders), before);
  EXPECT_EQ(TextsOf(browser.Files), QStringList({"outer.txt"}));
}

TEST_F(Browser, ReReadOfAFolderThatIsGoneRaisesAndKeepsTheLines) {
  MakeFolder("a");
  MakeFile("a/one.txt");
  MakeFile("a/two");
  Enter("a");
  TFileListBox files;
  ASSERT_EQ(TextsOf(files), QStringList({"one.txt", "two"}));
  // Moves the process away first, so that the last check can show that a failed re-read leaves it
  // where it was.
  ASSERT_EQ(::chdir("/"), 0);
  ASSERT_TRUE(QDir(Path("a")).removeRecursively());
  try {
    files.Update();
    // Reached if Update returns without throwing; the old lines and folder are then not checked,
    // as FAIL ends the test.
    FAIL() << "no fault";
  } catch (const EFileFault &fault) {
    EXPECT_EQ(fault.ErrorCode, ENOENT);
  }
  EXPECT_EQ(TextsOf(files), QStringList({"one.txt", "two"}));
  EXPECT_EQ(files.Directory(), Path("a"));
  EXPECT_EQ(Cwd(), "/");
}

// One target that SetDirectory must refuse. Target is relative to the temporary root, and Error is
// the errno value the fault has to carry.
struct TRefusedCase {
  const char *Name;
  const char *Target;
  int Error;
};

void PrintTo(const TRefusedCase &c, std::ostream *out) { *out << c.Name; }

class BrowserRefused : public Browser, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(BrowserRefused, SetDirectoryRaisesTheSystemsCodeAndChangesNothing) {
  MakeFolder("a");
  MakeFile("a/x.txt");
  MakeFile("file");
  Enter("a");
  TLinkedBrowser browser;
  const std::vector<TLine> before = LinesOf(browser.Folders);
  try {
    // Called directly and not by a mouse or key action, so the fault is thrown to the caller and
    // the collected Faults must stay empty.
    browser.Folders.SetDirectory(Path(GetParam().Target));
    FAIL() << "no fault";
  } catch (const EFileFault &fault) {
    EXPECT_EQ(fault.ErrorCode, GetParam().Error);
  }
  EXPECT_EQ(Cwd(), Path("a"));
  EXPECT_EQ(browser.Folders.Directory(), Path("a"));
  EXPECT_EQ(browser.Files.Directory(), Path("a"));
  EXPECT_EQ(LinesOf(browser.Folders), before);
  EXPECT_EQ(TextsOf(browser.Files), QStringList({"x.txt"}));
  EXPECT_TRUE(browser.Faults.isEmpty());
}

// ENOENT stands for a name that does not exist. ENOTDIR stands for a file where a folder is
// needed, whether it is the last part of the path, as in "file", or one on the way, as in
// "file/sub".
INSTANTIATE_TEST_SUITE_P(Cases, BrowserRefused,
                         ::testing::Values(TRefusedCase{"Missing", "missing", ENOENT},
                                           TRefusedCase{"FileInPlaceOfAFolder", "file", ENOTDIR},
                                           TRefusedCase{"BelowAFile", "file/sub", ENOTDIR}),
                         [](const auto &testInfo) { return std::string(testInfo.param.Name); });

TEST_F(Browser, SetDirectoryTakesTheFolderAsTheSystemReadsItBack) {
  MakeFolder("real/sub");
  MakeFile("real/r.txt");
  ASSERT_EQ(::symlink("real", QFile::encodeName(Path("alias")).constData()), 0);
  Enter("");
  TLinkedBrowser browser;
  // The name is taken from the current folder, which Enter("") made the root of the tree. The
  // lists then hold the path that the system reads back, so the link's own name appears in none of
  // them.
  browser.Folders.SetDirectory("alias"); // relative, through a link
  EXPECT_EQ(browser.Folders.Directory(), Path("real"));
  EXPECT_EQ(browser.Files.Directory(), Path("real"));
  EXPECT_EQ(Cwd(), Path("real"));
  EXPECT_EQ(TextsOf(browser.Files), QStringList({"r.txt"}));
}

// ---- Drives -------------------------------------------------------------------------

class BrowserDrives : public Browser {
protected:
  // "/" and the temporary tree as two fixed drives, and a removable drive not there.
  std::vector<TMountInfo> Mounts() const {
    // Root also lies below "/", so a folder in it belongs to both mounts and the tests expect the
    // deeper one to win. The labels have capitals so that their change to lower case in the
    // entries can be seen.
    return {{"/", "ext4", "/dev/vda", "System"},
            {Root, "ext4", "/dev/vdb", "Tree"},
            {Missing, "vfat", "/dev/sdx1", "STICK"}};
  }
  // Finds an entry by its root path, so the tests need not know in which order the selector sorts
  // its drives. It gives -1 when the drive is not listed.
  static int IndexOf(const TDriveComboBox &drives, const QString &rootPath) {
    return drives.findData(rootPath, BrowserRole::Path);
  }
  QString Missing = QStringLiteral("/media/quorvel-test/no-such-stick");
};

TEST_F(BrowserDrives, EntriesCarryTextTypeAndIcon) {
  Enter("");
  TLinkedBrowser browser;
  browser.Drives.SetVolumeSource(FixedVolumes(Mounts()));
  ASSERT_EQ(browser.Drives.count(), 3);
  EXPECT_EQ(browser.Drives.itemText(IndexOf(browser.Drives, "/")), "/ [system]");
  EXPECT_EQ(browser.Drives.itemText(IndexOf(browser.Drives, Root)), Root + " [tree]");
  // The mount has the label "STICK", but the entry of this removable drive shows the bare path.
  EXPECT_EQ(browser.Drives.itemText(IndexOf(browser.Drives, Missing)), Missing);
  EXPECT_EQ(browser.Drives.itemData(IndexOf(browser.Drives, Missing), BrowserRole::Kind).toInt(),
            static_cast<int>(TDriveType::dtRemovable));
  EXPECT_EQ(browser.Drives.itemData(IndexOf(browser.Drives, Root), BrowserRole::Kind).toInt(),
            static_cast<int>(TDriveType::dtFixed));
  for (int i = 0; i < browser.Drives.count(); ++i)
    EXPECT_FALSE(browser.Drives.itemIcon(i).isNull());
  // The process is in Root, which both "/" and Root contain; the deeper mount must be the one
  // selected.
  EXPECT_EQ(browser.Drives.currentIndex(), IndexOf(browser.Drives, Root));
}

TEST_F(BrowserDrives, NoEntrySelectedWhenTheFolderIsOnNoDrive) {
  MakeFolder("k");
  Enter("k");
  TLinkedBrowser browser;
  // The proc mount gets no entry, yet it still owns the folder "k". If it were simply dropped, "k"
  // would count as part of "/" and that drive would be selected.
  browser.Drives.SetVolumeSource(
      FixedVolumes({{"/", "ext4", "/dev/vda", ""}, {Path("k"), "proc", "proc", ""}}));
  EXPECT_EQ(browser.Drives.count(), 1);
  EXPECT_EQ(browser.Drives.currentIndex(), -1);
  EXPECT_EQ(browser.Drives.Drive(), QString());
  // Choosing "/" from there enters its root.
  browser.Drives.SetDrive("/");
  EXPECT_EQ(Cwd(), "/");
  EXPECT_EQ(browser.Drives.Drive(), "/");
}

TEST_F(BrowserDrives, ChoosingDrivesAndWhatSurvivesARefusal) {
  MakeFolder("a/b");
  MakeFile("a/b/in-b.txt");
  Enter("a/b");
  TLinkedBrowser browser;
  browser.Drives.SetVolumeSource(FixedVolumes(Mounts()));
  ASSERT_EQ(browser.Drives.Drive(), Root);

  // Another drive: its root, as nothing was opened there yet.
  emit browser.Drives.activated(IndexOf(browser.Drives, "/"));
  EXPECT_EQ(Cwd(), "/");
  EXPECT_EQ(browser.Folders.Directory(), "/");
  EXPECT_EQ(browser.Files.Directory(), "/");
  EXPECT_EQ(browser.Drives.Drive(), "/");

  // Back: the bare drive stands for the folder last opened on it.
  emit browser.Drives.activated(IndexOf(browser.Drives, Root));
  EXPECT_EQ(Cwd(), Path("a/b"));
  EXPECT_EQ(browser.Folders.Directory(), Path("a/b"));
  EXPECT_EQ(TextsOf(browser.Files), QStringList({"in-b.txt"}));
  // Kept to prove later that a refused drive leaves the folder lines untouched.
  const std::vector<TLine> lines = LinesOf(browser.Folders);
  ASSERT_TRUE(browser.Faults.isEmpty());

  // A drive that cannot be entered: the fault, the selector shows it, nothing else moves.
  emit browser.Drives.activated(IndexOf(browser.Drives, Missing));
  ASSERT_EQ(browser.Faults.size(), 1);
  EXPECT_TRUE(browser.Faults[0].startsWith(ErrorText(ENOENT))) << browser.Faults[0].toStdString();
  // From here the selector and the lists disagree on purpose: the selector shows the missing drive
  // while the folder list is still in Root. The next two choices start from this state.
  EXPECT_EQ(browser.Drives.Drive(), Missing);
  EXPECT_EQ(browser.Drives.currentIndex(), IndexOf(browser.Drives, Missing));
  EXPECT_EQ(Cwd(), Path("a/b"));
  EXPECT_EQ(browser.Folders.Directory(), Path("a/b"));
  EXPECT_EQ(browser.Files.Directory(), Path("a/b"));
  EXPECT_EQ(LinesOf(browser.Folders), lines);

  // The same drive again does nothing.
  emit browser.Drives.activated(IndexOf(browser.Drives, Missing));
  // A second attempt to enter the drive would have added a second fault.
  EXPECT_EQ(browser.Faults.size(), 1);
  EXPECT_EQ(browser.Drives.Drive(), Missing);

  // The drive of the folder list's folder brings the selector back without a change.
  emit browser.Drives.activated(IndexOf(browser.Drives, Root));
  EXPECT_EQ(browser.Faults.size(), 1);
  EXPECT_EQ(browser.Drives.Drive(), Root);
  EXPECT_EQ(browser.Drives.currentIndex(), IndexOf(browser.Drives, Root));
  EXPECT_EQ(Cwd(), Path("a/b"));
  EXPECT_EQ(browser.Folders.Directory(), Path("a/b"));
}

TEST_F(BrowserDrives, TheApiRaisesTheFaultOfARefusedDrive) {
  Enter("");
  TLinkedBrowser browser;
  browser.Drives.SetVolumeSource(FixedVolumes(Mounts()));
  // SetDrive throws to its caller, where the choice of an entry reports through the signal. The
  // selector shows the refused drive either way.
  EXPECT_THROW(browser.Drives.SetDrive(Missing), EFileFault);
  EXPECT_TRUE(browser.Faults.isEmpty());
  EXPECT_EQ(browser.Drives.Drive(), Missing);
  EXPECT_EQ(Cwd(), Root);
}

TEST_F(BrowserDrives, TheRootServesWhenTheFolderLastOpenedIsGone) {
  MakeFolder("a/b");
  Enter("a/b");
  TLinkedBrowser browser;
  browser.Drives.SetVolumeSource(FixedVolumes(Mounts()));
  // Leaving for "/" makes "a/b" the folder remembered for Root's drive. It is then deleted, so
  // going back cannot use it and has to fall back to the drive's root without a fault.
  browser.Drives.SetDrive("/");
  ASSERT_TRUE(QDir(Path("a")).removeRecursively());
  browser.Drives.SetDrive(Root);
  EXPECT_EQ(Cwd(), Root);
  EXPECT_EQ(browser.Folders.Directory(), Root);
  EXPECT_EQ(browser.Drives.Drive(), Root);
}

TEST_F(BrowserDrives, ArrowKeysAndTypedCharactersChooseAtOnce) {
  MakeFolder("a");
  Enter("a");
  TLinkedBrowser browser;
  browser.Drives.SetVolumeSource(
      FixedVolumes({{"/", "ext4", "/dev/vda", ""}, {Root, "ext4", "/dev/vdb", ""}}));
  ASSERT_EQ(browser.Drives.Drive(), Root);
  // The arrow keys move by one entry, so the test needs "/" at 0 and Root at 1: Up then leads to
  // "/" and Down back to Root.
  ASSERT_EQ(IndexOf(browser.Drives, "/"), 0);

  QTest::keyClick(&browser.Drives, Qt::Key_Up);
  EXPECT_EQ(browser.Drives.Drive(), "/");
  EXPECT_EQ(Cwd(), "/");
  QTest::keyClick(&browser.Drives, Qt::Key_Down);
  EXPECT_EQ(browser.Drives.Drive(), Root);
  // The drive leads back to the folder last opened on it, not to its root.
  EXPECT_EQ(Cwd(), Path("a"));

  browser.Drives.SetDrive("/");
  // The first letter of the root path after its "/" names the drive.
  const QString letter = Root.mid(1, 1);
  // With Root as /tmp/x this types "t". The entries all begin with "/", so a search from the first
  // character of their text could not find a drive by a letter.
  QTest::keyClicks(&browser.Drives, letter);
  EXPECT_EQ(browser.Drives.Drive(), Root);
  EXPECT_EQ(Cwd(), Path("a"));
  EXPECT_TRUE(browser.Faults.isEmpty());
}

TEST_F(BrowserDrives, TheSelectorFollowsAFolderLineIntoAnotherVolume) {
  MakeFolder("a/vol/inner");
  Enter("a");
  TLinkedBrowser browser;
  browser.Drives.SetVolumeSource(
      FixedVolumes({{"/", "ext4", "/dev/vda", ""}, {Path("a/vol"), "ext4", "/dev/vdb", ""}}));
  ASSERT_EQ(browser.Drives.Drive(), "/");
  // Here the change runs against the usual direction, from the folder list back to the selector.
  // Both mounts contain the new folder, and the deeper one, "a/vol", must be selected.
  browser.Folders.SetDirectory(Path("a/vol/inner"));
  EXPECT_EQ(browser.Drives.Drive(), Path("a/vol"));
  EXPECT_EQ(browser.Drives.currentIndex(), IndexOf(browser.Drives, Path("a/vol")));
}

// ---- Names that are no UTF-8 ----------------------------------------------------------

// "été" as an archive made under Latin-1 leaves it: no valid UTF-8.
const std::string Latin1Ete = "\xe9t\xe9";
// Each byte that is no valid UTF-8 decodes to one replacement character, so the three bytes e9,
// 74, e9 show as the mark, "t" and the mark again. Different names can look alike this way, which
// is why the tests compare bytes as well.
const QString ShownEte = QString(QChar::ReplacementCharacter) + 't' + QChar::ReplacementCharacter;

class BrowserOddNames : public Browser {
protected:
  void SetUp() override {
    // The base class sets Root, which Path needs in the lines below.
    Browser::SetUp();
    MakeFolder("a");
    // Joined as bytes, since a QString could not hold this name without changing it.
    Odd = Native(Path("a")) + '/' + Latin1Ete;
    ASSERT_EQ(::mkdir(Odd.c_str(), 0755), 0);
    ASSERT_TRUE(MakeNativeFile(Odd + '/' + Latin1Ete + ".txt"));
  }
  std::string Odd;
};

TEST_F(BrowserOddNames, AFolderIsShownWithReplacementCharactersAndOpensByItsBytes) {
  Enter("a");
  TLinkedBrowser browser;
  browser.ShowFolders();
  const int odd = RowOf(browser.Folders, ShownEte);
  ASSERT_GE(odd, 0);
  browser.DoubleClick(odd);
  EXPECT_TRUE(browser.Faults.isEmpty()) << browser.Faults.join('\n').toStdString();
  // Compares bytes. The decoded form would hold replacement characters, which could not prove that
  // the folder with the real name was opened.
  EXPECT_EQ(NativeCwd(), Odd);
  EXPECT_EQ(browser.Folders.NativeDirectory(), Odd);
  EXPECT_EQ(browser.Files.NativeDirectory(), Odd);
  EXPECT_EQ(browser.Folders.currentItem()->text(), ShownEte);
  EXPECT_EQ(TextsOf(browser.Files), QStringList{ShownEte + ".txt"});
}

TEST_F(BrowserOddNames, StartedInsideOneAllThreeShowItAndTheFileListReReads) {
  ASSERT_EQ(::chdir(Odd.c_str()), 0);
  TLinkedBrowser browser;
  EXPECT_EQ(browser.Folders.NativeDirectory(), Odd);
  // Directory gives the path for display, with replacement characters, while NativeDirectory keeps
  // the exact bytes. The display form cannot be used to reach the folder.
  EXPECT_EQ(browser.Folders.Directory(), Path("a/") + ShownEte);
  ASSERT_NE(browser.Folders.currentItem(), nullptr);
  EXPECT_EQ(browser.Folders.currentItem()->text(), ShownEte);
  EXPECT_EQ(TextsOf(browser.Files), QStringList{ShownEte + ".txt"});
  EXPECT_FALSE(browser.Drives.Drive().isEmpty());
  EXPECT_GE(browser.Drives.currentIndex(), 0);

  // The re-read after a run, made from another folder.
  ASSERT_TRUE(MakeNativeFile(Odd + "/\xe9.dat"));
  ASSERT_EQ(::chdir("/"), 0);
  // The list has to return to its folder by the bytes it kept, as the process is now in "/". The
  // new file sorts first because, after the same leading mark, "." comes before "t".
  browser.Files.Update();
  EXPECT_EQ(NativeCwd(), Odd);
  EXPECT_EQ(TextsOf(browser.Files),
            QStringList({QString(QChar::ReplacementCharacter) + ".dat", ShownEte + ".txt"}));

  // Up by its path line and down again by its subfolder line.
  browser.Folders.OpenLine(browser.Folders.currentRow() - 1);
  EXPECT_EQ(Cwd(), Path("a"));
  browser.Folders.OpenLine(RowOf(browser.Folders, ShownEte));
  EXPECT_EQ(NativeCwd(), Odd);
}

// ---- Paths longer than PATH_MAX -------------------------------------------------------

// A chain of folders of 200-byte names, reached and removed one step at a time, as the
// system takes no path of that length whole. The test starts at its bottom.
class BrowserLongPath : public Browser {
protected:
  void SetUp() override {
    Browser::SetUp();
    // The chain is built from Root by single relative names, each made and entered in turn, so no
    // call is given a path that is too long.
    Enter("");
    for (int i = 0; i < Depth; ++i) {
      ASSERT_EQ(::mkdir(Name.c_str(), 0755), 0);
      ASSERT_EQ(::chdir(Name.c_str()), 0);
    }
    ASSERT_TRUE(MakeNativeFile("deep.txt"));
    ASSERT_EQ(::mkdir("below", 0755), 0);
    Deep = NativeCwd();
    // Guards the point of these tests: with a shorter path they would pass without touching the
    // limit.
    ASSERT_GT(Deep.size(), std::size_t{PATH_MAX});
  }
  void TearDown() override {
    // A test may have left the process elsewhere, and the bottom cannot be entered in one call, so
    // the way down is walked again from Root.
    Enter("");
    for (int i = 0; i < Depth; ++i)
      ASSERT_EQ(::chdir(Name.c_str()), 0);
    // "new.txt" exists after one of the tests only, so the results of these removals are not
    // checked.
    for (const char *file : {"deep.txt", "new.txt"})
      ::unlink(file);
    ::rmdir("below");
    // rmdir takes empty folders only, so the chain is removed from the bottom up: step out of a
    // folder, then remove it. This ends in Root, from where the base class goes back to the saved
    // folder.
    for (int i = 0; i < Depth; ++i) {
      ASSERT_EQ(::chdir(".."), 0);
      ASSERT_EQ(::rmdir(Name.c_str()), 0);
    }
    Browser::TearDown();
  }

  // 25 names of 200 bytes with a "/" each make 5025 bytes, more than the PATH_MAX of 4096 on Linux
  // even before Root is added. Each name alone stays below the usual limit of 255 bytes.
  static constexpr int Depth = 25;
  const std::string Name = std::string(200, 'd');
  std::string Deep;
};

TEST_F(BrowserLongPath, StartedThereTheListsShowItAndTheReReadWorks) {
  TLinkedBrowser browser;
  EXPECT_EQ(browser.Folders.NativeDirectory(), Deep);
  ASSERT_NE(browser.Folders.currentItem(), nullptr);
  EXPECT_EQ(browser.Folders.currentItem()->text(), QString::fromStdString(Name));
  EXPECT_EQ(browser.Folders.item(browser.Folders.count() - 1)->text(), "below");
  EXPECT_EQ(TextsOf(browser.Files), QStringList{"deep.txt"});
  EXPECT_FALSE(browser.Drives.Drive().isEmpty());

  // The re-read after a finished run: the report is there, and no fault.
  ASSERT_TRUE(MakeNativeFile("new.txt"));
  ASSERT_EQ(::chdir("/"), 0);
  // The list must get back from "/" to a folder whose full path chdir would refuse, so a re-read
  // that passed the path whole would throw here.
  EXPECT_NO_THROW(browser.Files.Update());
  EXPECT_EQ(NativeCwd(), Deep);
  EXPECT_EQ(TextsOf(browser.Files), QStringList({"deep.txt", "new.txt"}));
}

TEST_F(BrowserLongPath, LinesOpenBelowAndAbove) {
  TLinkedBrowser browser;
  browser.ShowFolders();
  // Read before the double-click, which makes "below" the current line. The path lines above it
  // keep their rows, so current - 1 still stands for the parent of Deep afterwards.
  const int current = browser.Folders.currentRow();
  browser.DoubleClick(RowOf(browser.Folders, "below"));
  EXPECT_TRUE(browser.Faults.isEmpty()) << browser.Faults.join('\n').toStdString();
  EXPECT_EQ(NativeCwd(), Deep + "/below");
  EXPECT_EQ(browser.Files.NativeDirectory(), Deep + "/below");

  browser.Folders.OpenLine(current - 1);
  const std::string parent = Deep.substr(0, Deep.rfind('/'));
  EXPECT_EQ(NativeCwd(), parent);
  EXPECT_EQ(browser.Folders.NativeDirectory(), parent);
  EXPECT_EQ(browser.Files.NativeDirectory(), parent);
  // The parent holds the next folder of the chain and no files.
  EXPECT_TRUE(browser.Files.count() == 0);
}

// ---- How the lists look ---------------------------------------------------------------

// Pixels of a line darker than mid-grey: the ink of its text on the white ground.
int InkOf(QListWidget &list, int row) {
  // Takes the row as it is painted, so a dark highlight would count as ink too. The list must be
  // shown and the row in view.
  const QImage line = list.viewport()->grab(list.visualItemRect(list.item(row))).toImage();
  int ink = 0;
  for (int y = 0; y < line.height(); ++y)
    for (int x = 0; x < line.width(); ++x)
      ink += qGray(line.pixel(x, y)) < 128 ? 1 : 0;
  return ink;
}

TEST_F(Browser, UnderscoresShowOnTheShortLinesOfTheFileList) {
  MakeFolder("u");
  MakeFile("u/0"); // the first line may show the pointer's hover
  MakeFile("u/____");
  Enter("u");
  TFileListBox files;
  files.setFont(WindowFont(12));
  files.resize(150, 110);
  files.show();
  QApplication::processEvents();
  ASSERT_EQ(TextsOf(files), QStringList({"0", "____"}));
  // In a line just 12 px high the underscores lie close to the bottom edge, where text set
  // slightly too low would lose them. The last check asks for 16 dark pixels, four for each
  // underscore.
  ASSERT_EQ(files.visualItemRect(files.item(1)).height(), 12);
  ASSERT_GT(InkOf(files, 0), 0);
  // A name of underscores alone: everything it draws lies below the baseline.
  EXPECT_GE(InkOf(files, 1), 4 * 4);
}

bool LineInView(const QListWidget &list, int row);

// Where the name of a line starts: the leftmost pixel of neutral dark ink (the text; the
// icons are coloured), -1 when the line shows none of it.
int NameStart(QListWidget &list, int row) {
  const QImage line = list.viewport()->grab(list.visualItemRect(list.item(row))).toImage();
  // Goes column by column from the left, so the first hit is the leftmost pixel of the name.
  for (int x = 0; x < line.width(); ++x)
    for (int y = 0; y < line.height(); ++y) {
      const QColor c = line.pixelColor(x, y);
      // Neutral means that the three colour parts are close together. A text pixel of 40, 40, 40
      // has a spread of 0 and counts; an icon pixel of 120, 90, 0 is dark too, but its spread of
      // 120 rules it out. White fails on brightness.
      const int high = std::max({c.red(), c.green(), c.blue()});
      const int low = std::min({c.red(), c.green(), c.blue()});
      if (high < 128 && high - low < 32)
        return x;
    }
  return -1;
}

struct TDeepFolder {
  int Depth;
  bool Capped; // deep enough for the limit to hold the indent
  friend void PrintTo(const TDeepFolder &d, std::ostream *os) { *os << d.Depth; }
};

class BrowserDeepFolders : public Browser, public ::testing::WithParamInterface<TDeepFolder> {};

// A list as narrow as the window's: every name on the way down and below starts within
// 60 px of the list's left edge (give or take the first letter's side bearing), the
// subfolders one step of 8 px further in than their folder; shallow trees keep a step per
// level.
TEST_P(BrowserDeepFolders, NamesStayReadableAtAnyDepth) {
  QString relative;
  // The names are padded to two digits, so depth 1 gives "d00/" and depth 40 ends with "d39/". No
  // two levels share a name.
  for (int level = 0; level < GetParam().Depth; ++level)
    relative += QStringLiteral("d%1/").arg(level, 2, 10, QLatin1Char('0'));
  MakeFolder(relative + "dsub");
  Enter(relative);
  QWidget window;
  auto *folders = new TDirectoryListBox(&window);
  folders->setFont(WindowFont(12));
  folders->setGeometry(11, 43, 150, 97);
  window.show();
  QApplication::processEvents();
  folders->clearSelection(); // black text on every line
  QApplication::processEvents();
  const int current = folders->currentRow();
  const int subfolder = RowOf(*folders, "dsub");
  // "dsub" is the one subfolder, so it stands directly below the current line.
  ASSERT_EQ(subfolder, current + 1);
  // Name positions are measured from the left edge of the viewport, so a list scrolled sideways
  // would make the limit of 60 px meaningless.
  EXPECT_EQ(folders->horizontalScrollBar()->value(), 0);

  std::vector<int> starts; // of the path lines in view, top down, ending with the current one
  for (int row = 0; row <= current; ++row)
    if (LineInView(*folders, row)) {
      starts.push_back(NameStart(*folders, row));
      ASSERT_GE(starts.back(), 0) << "row " << row << " shows no name";
      EXPECT_LE(starts.back(), 60 + 2) << "row " << row;
    }
  // Three lines give two steps to compare; with fewer, the loop below would prove little.
  ASSERT_GE(starts.size(), 3u);
  for (std::size_t i = 1; i < starts.size(); ++i) {
    const int step = starts[i] - starts[i - 1];
    // A deep tree may show both kinds of step in view: 8 px down to the level where the limit sets
    // in, and 0 from there on. A shallow one may show steps of 8 px only.
    EXPECT_TRUE(step == 8 || (GetParam().Capped && step == 0)) << "step " << step;
  }
  if (GetParam().Capped) {
    EXPECT_EQ(starts[starts.size() - 1], starts[starts.size() - 2]) << "the indent is held";
  }
  // The subfolder goes one step further in even where the limit holds its folder. Both names begin
  // with "d", so their side bearings are equal and the difference is exactly 8.
  EXPECT_EQ(NameStart(*folders, subfolder), starts.back() + 8);
}

INSTANTIATE_TEST_SUITE_P(Depths, BrowserDeepFolders,
                         ::testing::Values(TDeepFolder{1, false}, TDeepFolder{15, true},
                                           TDeepFolder{40, true}),
                         [](const auto &p) { return "Depth" + std::to_string(p.param.Depth); });

// Wholly inside the list from top to bottom (a line may be wider than the list).
bool LineInView(const QListWidget &list, int row) {
  // QRect's bottom is the last row of pixels inside the rectangle. A 16 px line with its top at 80
  // has its bottom at 95 and still counts as in view when the viewport is 96 px high.
  const QRect line = list.visualItemRect(list.item(row));
  return line.top() >= 0 && line.bottom() < list.viewport()->height();
}

TEST_F(Browser, TheFolderListShowsItsLinesFromTheTopWhenTheyFit) {
  MakeFolder("a");
  for (int i = 0; i < 12; ++i)
    MakeFolder(QStringLiteral("a/sub%1").arg(i));
  Enter("a");
  // Made inside its window and sized afterwards, as the layout builder does.
  QWidget window;
  // The list fills and highlights its lines on construction, before it has its final size. A
  // scroll position worked out then would be wrong for the size set below.
  auto *folders = new TDirectoryListBox(&window);
  folders->setFont(WindowFont(12));
  folders->setGeometry(11, 43, 150, 97);
  window.show();
  QApplication::processEvents();
  const int current = folders->currentRow();
  // With Root as /tmp/x the current line is row 3, so the path lines need 4 x 16 = 64 px and fit.
  // The 12 subfolders make the whole list longer than the viewport, so it could have been
  // scrolled.
  ASSERT_LE((current + 1) * 16, folders->viewport()->height()) << "temporary folder too deep";
  EXPECT_EQ(folders->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(LineInView(*folders, 0));
  EXPECT_TRUE(LineInView(*folders, current));
}

TEST_F(BrowserDrives, AfterAChangeOfDriveTheLinesShowFromTheTopAndTheCurrentOneInView) {
  MakeFolder("a/b/c/d/e");
  for (int i = 0; i < 12; ++i) {
    MakeFolder(QStringLiteral("a/b/c/d/e/sub%1").arg(i));
    MakeFolder(QStringLiteral("m/sub%1").arg(i));
  }
  Enter("a/b/c/d/e");
  TLinkedBrowser browser;
  // "m" is a drive of its own here, so choosing it enters its root, as no other folder was opened
  // on it before.
  browser.Drives.SetVolumeSource(FixedVolumes({{"/", "ext4", "/dev/vda", ""},
                                               {Root, "ext4", "/dev/vdb", ""},
                                               {Path("m"), "ext4", "/dev/vdc", ""}}));
  browser.Folders.setGeometry(0, 0, 150, 97);
  browser.Folders.show();
  QApplication::processEvents();
  EXPECT_TRUE(LineInView(browser.Folders, browser.Folders.currentRow()));
  // Below /tmp/x the current line is row 7, and 8 x 16 = 128 px do not fit into 97. The list must
  // be scrolled now, so that the return to 0 after the change of drive proves something.
  ASSERT_GT(browser.Folders.verticalScrollBar()->value(), 0); // the path is deeper than the list

  // A drive whose folder is nearer the root: its path lines fit, and show.
  browser.Drives.SetDrive(Path("m"));
  QApplication::processEvents();
  ASSERT_EQ(Cwd(), Path("m"));
  const int current = browser.Folders.currentRow();
  ASSERT_LE((current + 1) * 16, browser.Folders.viewport()->height())
      << "temporary folder too deep";
  EXPECT_EQ(browser.Folders.verticalScrollBar()->value(), 0);
  EXPECT_TRUE(LineInView(browser.Folders, 0));
  EXPECT_TRUE(LineInView(browser.Folders, current));

  // And back: the current line in view again.
  browser.Drives.SetDrive(Root);
  QApplication::processEvents();
  // Root's drive leads back to the deep folder it remembers, which makes the list scroll once
  // more.
  EXPECT_EQ(Cwd(), Path("a/b/c/d/e"));
  EXPECT_TRUE(LineInView(browser.Folders, browser.Folders.currentRow()));
}

TEST_F(BrowserDrives, ALongEntryIsCutInTheMiddleWhereTheSelectorIsClosedOnly) {
  Enter("");
  TLinkedBrowser browser;
  browser.Drives.setFont(WindowFont(12));
  browser.Drives.SetVolumeSource(FixedVolumes(
      {{"/", "ext4", "/dev/vda", "System"}, {Root, "ext4", "/dev/vdb", "BACKUP-2026-WEEKLY"}}));
  browser.Drives.resize(150, browser.Drives.sizeHint().height());
  const QString full = Root + " [backup-2026-weekly]";
  ASSERT_EQ(browser.Drives.currentText(), full);
  // The entry has to be wider than the selector, or there would be nothing to cut.
  ASSERT_GT(browser.Drives.fontMetrics().horizontalAdvance(full), 150);

  const QString closed = browser.Drives.ClosedText();
  EXPECT_TRUE(closed.contains(QChar(0x2026))) << closed.toStdString();
  // Character 0x2026 is the ellipsis. With the first three characters of the path and the end of
  // the label still there, the cut must lie between them.
  EXPECT_TRUE(closed.startsWith(Root.left(3))) << closed.toStdString();
  EXPECT_TRUE(closed.endsWith("weekly]")) << closed.toStdString();
  // The shortened text must be more than 16 px narrower than the selector, as the frame and the
  // arrow take up room as well.
  EXPECT_LT(browser.Drives.fontMetrics().horizontalAdvance(closed), 150 - 16);
  EXPECT_EQ(browser.Drives.itemText(browser.Drives.currentIndex()), full); // the open list

  browser.Drives.SetDrive("/");
  // An entry that fits is shown whole, without an ellipsis.
  EXPECT_EQ(browser.Drives.ClosedText(), "/ [system]");
}

TEST_F(Browser, ScreenReadersGetANameAndARoleForEachControl) {
  TLinkedBrowser browser;
  const struct {
    QWidget *Control;
    const char *Name;
    QAccessible::Role Role;
  } cases[] = {{&browser.Drives, "Drive", QAccessible::ComboBox},
               {&browser.Folders, "Folders", QAccessible::List},
               {&browser.Files, "Files", QAccessible::List}};
  for (const auto &c : cases) {
    // The interface belongs to Qt's accessibility cache, so the test does not delete it.
    QAccessibleInterface *control = QAccessible::queryAccessibleInterface(c.Control);
    ASSERT_NE(control, nullptr) << c.Name;
    EXPECT_EQ(control->role(), c.Role) << c.Name;
    // The name is checked twice: as the property set on the widget, and as the accessibility
    // interface reports it.
    EXPECT_EQ(c.Control->accessibleName(), c.Name);
    EXPECT_EQ(control->text(QAccessible::Name), c.Name);
  }
}

// Heard as "Drive, combo box, / [system]" and not by its entry alone; the open list is the
// selector's child, as with any combo box.
TEST_F(BrowserDrives, TheSelectorIsNamedDriveWithTheEntryAsItsValue) {
  Enter("");
  TLinkedBrowser browser;
  browser.Drives.SetVolumeSource(
      FixedVolumes({{"/", "ext4", "/dev/vda", "System"}, {Root, "ext4", "/dev/vdb", "Data"}}));
  QAccessibleInterface *selector = QAccessible::queryAccessibleInterface(&browser.Drives);
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->role(), QAccessible::ComboBox);
  EXPECT_EQ(selector->text(QAccessible::Name), "Drive");
  EXPECT_EQ(selector->text(QAccessible::Value), Root + " [data]");
  // A change of drive must alter the value alone; the name stays "Drive".
  browser.Drives.SetDrive("/");
  EXPECT_EQ(selector->text(QAccessible::Name), "Drive");
  EXPECT_EQ(selector->text(QAccessible::Value), "/ [system]");

  ASSERT_EQ(selector->childCount(), 1);
  QAccessibleInterface *list = selector->child(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->object(), browser.Drives.view());
  // child and indexOfChild must agree, so that a client walking the tree up and down finds the
  // same place.
  EXPECT_EQ(selector->indexOfChild(list), 0);
  EXPECT_EQ(list->childCount(), 2) << "the entries are the list's children";
}

} // namespace

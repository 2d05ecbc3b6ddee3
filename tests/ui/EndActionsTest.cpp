// OK and the end actions of each outcome: which box comes up, whether the file list is
// re-read, and that the window goes on with its texts as they were.
#include "tests/ui/UiTestSupport.h"
#include "ui/browser/Browser.h"
#include "ui/main/Layout.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// Starts runs through the OK button and compares the window before and after. Each test queues its
// expected boxes with Boxes.Expect before the action that raises them, optionally with a handler
// that works on the box while it is up, and afterwards reads Boxes.Seen in order of appearance. A
// marker file placed after start-up reveals whether the list was re-read. UnfinishedRun puts a
// table of failing runs through one common sequence; the other tests cover single situations such
// as a second run or a moved dialog.
const char *const InputMessageText = "Input data is not proper, change and try again!";
const char *const OpenMessageText = "File can not open!";

// The assertion returns from this helper only; the calling test records the failure and goes on.
void Touch(const QString &path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Gives -1 for a file that cannot be opened, to keep it apart from one without lines. Only CR LF
// pairs count, so a report with bare LF endings would give 0.
int LinesIn(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  return static_cast<int>(file.readAll().count("\r\n"));
}

// Only the screen's size enters, and integer division drops a half pixel: a frame 301 wide on a
// screen 800 wide belongs at (800 - 301) / 2 = 249.
void ExpectBoxCentredOnScreen(const TSeenBox &box) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(box.Frame.topLeft(), QPoint((screen.width() - box.Frame.width()) / 2,
                                        (screen.height() - box.Frame.height()) / 2));
}

// The plain message must match in full, unlike the error report, of which only a part and the
// closing full stop are checked.
void ExpectPlainBox(const TSeenBox &box, const char *text) {
  EXPECT_TRUE(box.Icon == QMessageBox::NoIcon) << box.Icon;
  EXPECT_EQ(box.Text.toStdString(), text);
  EXPECT_EQ(box.Title, TestProgramTitle());
  EXPECT_EQ(box.Buttons, QStringList{QStringLiteral("OK")});
  ExpectBoxCentredOnScreen(box);
}

void ExpectErrorBox(const TSeenBox &box, const char *contains) {
  EXPECT_TRUE(box.Icon == QMessageBox::Critical) << box.Icon;
  EXPECT_TRUE(box.Text.contains(QString::fromUtf8(contains), Qt::CaseInsensitive))
      << box.Text.toStdString();
  EXPECT_TRUE(box.Text.endsWith(QLatin1Char('.'))) << box.Text.toStdString();
  EXPECT_EQ(box.Title, TestProgramTitle());
  EXPECT_EQ(box.Buttons, QStringList{QStringLiteral("OK")});
}

class EndActions : public TWindowTest {
protected:
  // A file made after start-up shows in the list only once the list is re-read.
  void PlaceMarker() {
    Touch(QDir(Folder()).filePath(QStringLiteral("marker.txt")));
    // If the list had picked up the marker by itself, Reread() would be true whatever the run did,
    // so the stale list is confirmed first.
    ASSERT_FALSE(FileListLines().contains(QStringLiteral("marker.txt")));
  }
  bool Reread() const { return FileListLines().contains(QStringLiteral("marker.txt")); }
  void ClickOK() { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); }
};

TEST_F(EndActions, FinishedShowsTheDialogThenRereadsTheList) {
  PlaceMarker();
  const QStringList texts = Texts();
  // The handler runs while the dialog is up, which makes it the place to show that the re-read
  // waits until the dialog is closed.
  Boxes.Expect([this](QWidget *box) {
    EXPECT_EQ(box, FinishForm);
    EXPECT_FALSE(FileListLines().contains(QStringLiteral("result.txt")))
        << "listed while the dialog is up";
    EXPECT_FALSE(Reread());
    FinishForm->BitBtn1->click();
  });
  ClickOK();
  ASSERT_EQ(Boxes.Seen().size(), 1u);
  EXPECT_EQ(Boxes.Seen()[0].ClassName, QLatin1String("TFinishForm"));
  EXPECT_FALSE(FinishForm->isVisible());
  EXPECT_TRUE(FileListLines().contains(QStringLiteral("result.txt")));
  EXPECT_TRUE(Reread());
  EXPECT_EQ(LinesIn(QDir(Folder()).filePath(QStringLiteral("result.txt"))), 31);
  EXPECT_EQ(Texts(), texts);
}

// Runs that do not finish: the box that each shows, and whether the list is re-read.
struct TUnfinishedCase {
  const char *Name;
  // Runs before the marker is placed and the texts are noted, so the field values it sets belong
  // to the state that must survive the run.
  std::function<void(TForm1 *, const QString &folder)> Prepare;
  // Chooses the check: true for ExpectErrorBox, where Text is a part of the report, false for
  // ExpectPlainBox, where it is the whole message.
  bool GeneralError;
  const char *Text; // the plain message, or what the error report names
  bool Reread;
  // Tells whether result.txt is left as a file; a folder of that name counts as false, as in
  // FolderInPlaceOfTheFile.
  bool ReportRemains;
  friend void PrintTo(const TUnfinishedCase &c, std::ostream *os) { *os << c.Name; }
};

const TUnfinishedCase UnfinishedCases[] = {
    {"InputRejected", [](TForm1 *w, const QString &) { w->Edit2->setText(QStringLiteral("0.3.")); },
     false, InputMessageText, false, false},
    {"DisabledFieldStillRead",
     [](TForm1 *w, const QString &) { w->Edit7->setText(QStringLiteral("n")); }, false,
     InputMessageText, false, false},
    {"MissingFolder",
     [](TForm1 *w, const QString &) {
       w->Edit10->setText(QStringLiteral("no-such-folder/result.txt"));
     },
     false, OpenMessageText, false, false},
    {"FolderInPlaceOfTheFile",
     [](TForm1 *, const QString &folder) {
       ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("result.txt")));
     },
     false, OpenMessageText, false, false},
    {"ReportLost",
     [](TForm1 *w, const QString &folder) {
       // Between the first and second writing stage the report gives way to a folder of the
       // same name, which the next stage cannot open for appending.
       w->AfterWritingStage = [folder](int stage) {
         // Later stages must pass untouched, or the swap would be tried again on the folder. The
         // lambda holds its own copy of the folder's path, since it runs after Prepare has
         // returned.
         if (stage != 1)
           return;
         QDir dir(folder);
         ASSERT_TRUE(dir.remove(QStringLiteral("result.txt")));
         ASSERT_TRUE(dir.mkdir(QStringLiteral("result.txt")));
       };
     },
     false, OpenMessageText, true, false},
    {"FaultInTheModel", [](TForm1 *w, const QString &) { w->Edit1->setText(QStringLiteral("0")); },
     true, "division by zero", false, true},
};

class UnfinishedRun : public EndActions, public ::testing::WithParamInterface<TUnfinishedCase> {};

TEST_P(UnfinishedRun, ShowsItsBoxOnlyAndRereadsAsTheOutcomeSays) {
  const TUnfinishedCase &c = GetParam();
  c.Prepare(Form1, Folder());
  PlaceMarker();
  const QStringList texts = Texts();
  Boxes.Expect();
  ClickOK();
  ASSERT_EQ(Boxes.Seen().size(), 1u) << "one box, and no finish dialog";
  if (c.GeneralError)
    ExpectErrorBox(Boxes.Seen()[0], c.Text);
  else
    ExpectPlainBox(Boxes.Seen()[0], c.Text);
  EXPECT_EQ(Reread(), c.Reread);
  EXPECT_EQ(FileExists(QStringLiteral("result.txt")), c.ReportRemains);
  EXPECT_EQ(Texts(), texts);
  EXPECT_FALSE(WindowClosed());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, UnfinishedRun, ::testing::ValuesIn(UnfinishedCases),
                         [](const auto &p) { return std::string(p.param.Name); });

// Start-up makes the main window alone; the finish dialog comes, hidden, with the first run
// that finishes, and that run shows it.
TEST(StartUp, FinishDialogComesWithTheFirstFinishedRun) {
  CreateForms();
  EXPECT_EQ(FinishForm, nullptr);
  delete Form1;
}

TEST_F(EndActions, FirstFinishedRunMakesTheDialog) {
  delete FinishForm; // as start-up leaves it
  ASSERT_EQ(FinishForm, nullptr);
  Boxes.Expect([](QWidget *box) {
    EXPECT_NE(FinishForm, nullptr);
    EXPECT_EQ(box, FinishForm);
  });
  Window->BitBtn1->click();
  EXPECT_NE(FinishForm, nullptr);
  EXPECT_TRUE(FileExists(QStringLiteral("result.txt")));
}

// A name with a part over 255 bytes is not cut to another file's name: "File can not
// open!", nothing created, and the file that the cut name would have been keeps its content.
TEST_F(EndActions, NameWithAPartOver255BytesIsNotCreated) {
  const QString folder = QStringLiteral("d");
  const QString kept(255, QLatin1Char('k'));
  QDir dir(Folder());
  ASSERT_TRUE(dir.mkdir(folder));
  const QString keep = dir.filePath(folder + QStringLiteral("/") + kept);
  {
    QFile file(keep);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("someone's file\n");
  }
  PlaceMarker();
  Form1->Edit10->setText(folder + QStringLiteral("/") + kept + QStringLiteral("x"));
  Boxes.Expect();
  ClickOK();
  ASSERT_EQ(Boxes.Seen().size(), 1u);
  ExpectPlainBox(Boxes.Seen()[0], OpenMessageText);
  EXPECT_FALSE(Reread());
  QFile file(keep);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("someone's file\n"));
  EXPECT_EQ(QDir(dir.filePath(folder)).entryList(QDir::Files | QDir::Hidden), QStringList{kept});
}

TEST_F(EndActions, AfterAFaultTheNextRunStartsAfresh) {
  Form1->Edit9->setText(QStringLiteral("0")); // pump zone depth 0: a fault after two sections
  Boxes.Expect();
  ClickOK();
  ASSERT_EQ(Boxes.Seen().size(), 1u);
  EXPECT_TRUE(Boxes.Seen()[0].Icon == QMessageBox::Critical);
  EXPECT_EQ(Form1->Edit9->text(), QLatin1String("0"));

  Form1->Edit9->setText(QStringLiteral("0.39"));
  Boxes.Expect([](QWidget *box) { EXPECT_EQ(box, FinishForm); });
  ClickOK();
  // The same count as after a single finished run, so nothing of the faulted run is left in the
  // report.
  EXPECT_EQ(LinesIn(QDir(Folder()).filePath(QStringLiteral("result.txt"))), 31);
}

TEST_F(EndActions, AFaultOfTheRereadGoesToTheErrorReport) {
  // The listed folder disappears while the finish dialog is up: the re-read cannot enter it.
  Boxes.Expect([this](QWidget *) { ASSERT_TRUE(QDir(Folder()).removeRecursively()); });
  // The second box is the error report, raised after the finish dialog is gone.
  Boxes.Expect();
  const QStringList texts = Texts();
  ClickOK();
  ASSERT_EQ(Boxes.Seen().size(), 2u);
  EXPECT_EQ(Boxes.Seen()[0].ClassName, QLatin1String("TFinishForm"));
  ExpectErrorBox(Boxes.Seen()[1], "File error 2 ");
  EXPECT_EQ(Texts(), texts);
  EXPECT_FALSE(WindowClosed());
}

TEST_F(EndActions, AFaultOfTheBrowserGoesToTheErrorReport) {
  Boxes.Expect();
  // The signal is emitted by hand, so no real folder fault is needed. The report adds the final
  // full stop that the signal's text lacks.
  emit Form1->DirectoryListBox1->FaultRaised(
      QStringLiteral("File error 123 while entering a folder: Medium gone"));
  ASSERT_EQ(Boxes.Seen().size(), 1u);
  EXPECT_EQ(Boxes.Seen()[0].Text,
            QLatin1String("File error 123 while entering a folder: Medium gone."));
  EXPECT_TRUE(Boxes.Seen()[0].Icon == QMessageBox::Critical);
}

TEST_F(EndActions, FocusReturnsWhereItWasAfterTheDialog) {
  Form1->Edit3->setFocus(Qt::MouseFocusReason);
  Boxes.Expect();
  // Started by key, because a mouse click on OK could itself move the focus to the button.
  Press(Qt::Key_Return);
  EXPECT_EQ(Form1->focusWidget(), Form1->Edit3);
}

TEST_F(EndActions, TheDialogComesBackWhereItWasClosed) {
  const QPoint moved(40, 50);
  Boxes.Expect([moved](QWidget *box) {
    // First showing: centred on the screen.
    const QRect screen = box->screen()->geometry();
    const QSize frame = box->frameGeometry().size();
    EXPECT_EQ(box->pos(),
              QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2));
    EXPECT_EQ(FinishForm->focusWidget(), FinishForm->BitBtn1);
    // The move comes before the click, so the dialog closes at (40, 50), where the second handler
    // expects it instead of at the centre.
    box->move(moved);
    FinishForm->BitBtn1->click();
  });
  Boxes.Expect([moved](QWidget *box) { EXPECT_EQ(box->pos(), moved); });
  ClickOK();
  ClickOK();
  EXPECT_EQ(Boxes.Seen().size(), 2u);
}

} // namespace

// The browser on the main window: a run writes its report into the folder last opened,
// not into one that is merely highlighted.
#include "tests/ui/UiTestSupport.h"
#include "ui/browser/Browser.h"
#include "ui/main/CalcFinished.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the main window with mouse events, then looks on disk for result.txt. SetUp makes the
// subfolder, SubLine finds its row to click, RunToTheEnd performs the run, and ReportIn checks
// each of the two folders.
class BrowserOnTheWindow : public TWindowTest {
protected:
  void SetUp() override {
    // Made before the window starts so that the folder list shows it.
    ASSERT_TRUE(Scratch.isValid());
    ASSERT_TRUE(QDir(Scratch.path()).mkdir(QStringLiteral("sub")));
    TWindowTest::SetUp();
  }

  QString Sub() const { return QDir(Folder()).filePath(QStringLiteral("sub")); }
  bool ReportIn(const QString &folder) const {
    return QFileInfo(QDir(folder).filePath(QStringLiteral("result.txt"))).isFile();
  }

  // The point is in viewport coordinates, so mouse events must go to the list's viewport().
  // ADD_FAILURE is used because the fatal macros need a void function.
  QPoint SubLine() const {
    TDirectoryListBox *folders = Window->DirectoryListBox1;
    for (int row = 0; row < folders->count(); ++row)
      if (folders->item(row)->text() == QLatin1String("sub")) {
        // Scrolling comes first because it moves the row's rectangle.
        folders->scrollToItem(folders->item(row));
        return folders->visualItemRect(folders->item(row)).center();
      }
    ADD_FAILURE() << "no line for the subfolder";
    return {};
  }

  void RunToTheEnd() {
    // Queued before the click, which starts the run, so the handler is already waiting when the
    // finish form appears.
    Boxes.Expect([](QWidget *) { FinishForm->BitBtn1->click(); });
    QTest::mouseClick(Window->BitBtn1, Qt::LeftButton);
  }
};

TEST_F(BrowserOnTheWindow, AReportAfterOpeningASubfolderLandsThere) {
  QTest::mouseDClick(Window->DirectoryListBox1->viewport(), Qt::LeftButton, {}, SubLine());
  // Stops here if the double click opened nothing.
  ASSERT_EQ(Window->DirectoryListBox1->Directory(), QDir(Sub()).canonicalPath());
  RunToTheEnd();
  EXPECT_TRUE(ReportIn(Sub()));
  EXPECT_FALSE(ReportIn(Folder()));
  EXPECT_EQ(FileListLines(), QStringList{QStringLiteral("result.txt")});
}

TEST_F(BrowserOnTheWindow, AHighlightedSubfolderIsNotWhereTheReportGoes) {
  QTest::mouseClick(Window->DirectoryListBox1->viewport(), Qt::LeftButton, {}, SubLine());
  // Proves the click hit the row; a missed click would also leave the report in Folder().
  ASSERT_EQ(Window->DirectoryListBox1->currentItem()->text(), QLatin1String("sub"));
  RunToTheEnd();
  EXPECT_TRUE(ReportIn(Folder()));
  EXPECT_FALSE(ReportIn(Sub()));
  EXPECT_EQ(FileListLines(), QStringList{QStringLiteral("result.txt")});
}

} // namespace

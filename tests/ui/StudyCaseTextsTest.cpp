// What the study window says of its cases: the recent cases told apart by their folders where
// two have one name, Unpin offered only while a case is pinned, and a die's elements counted
// in words that agree with the count.
#include "tests/ui/StudyTestSupport.h"

#include "ui/study/StudyCases.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

class StudyCaseTexts : public TStudyTest {
protected:
  // A case file under a folder of Files (made when missing).
  QString Write(const QString &name) const {
    const QString path = Files.filePath(name);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[inputs]\nrpm = 70\n");
    return path;
  }
  QString Folder(const QString &path) const {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
  }
  QTemporaryDir Files;
};

// Two case.toml, in two folders, read with their folders; a name of its own stays bare; a
// name with an ampersand shows it rather than making a shortcut of the next letter.
TEST_F(StudyCaseTexts, RecentCasesOfOneNameShowTheirFolders) {
  TStudyWindow *study = OpenStudy();
  const QString first = Write(QStringLiteral("line 1/case.toml"));
  const QString second = Write(QStringLiteral("line 2/case.toml"));
  const QString own = Write(QStringLiteral("line 2/trial & error.toml"));
  for (const QString &name : {first, second, own})
    ASSERT_TRUE(study->OpenCaseFile(name));
  auto *menu = study->findChild<QMenu *>(QStringLiteral("RecentCasesMenu"));
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  QStringList shown, names;
  for (const QAction *a : menu->actions()) {
    shown << QString(a->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    names << a->toolTip();
  }
  const QString dash = QStringLiteral(" \u2014 ");
  EXPECT_EQ(names, (QStringList{own, second, first}));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("trial & error.toml"),
                                QStringLiteral("case.toml") + dash + Folder(second),
                                QStringLiteral("case.toml") + dash + Folder(first)}));
  EXPECT_NE(shown[1], shown[2]);
  // Each entry still opens its own file.
  study->Unpin();
  menu->actions()[2]->trigger();
  ASSERT_TRUE(study->PinnedCase().has_value());
  EXPECT_EQ(study->PinnedCase()->Name, first);
}

TEST(StudyRecentLabels, FoldersOnlyWhereNamesMeet) {
  const struct {
    QStringList Names, Labels;
  } cases[] = {
      {{}, {}},
      {{"/a/case.toml"}, {"case.toml"}},
      {{"/a/case.toml", "/b/other.toml"}, {"case.toml", "other.toml"}},
      {{"/a/case.toml", "/b/case.toml", "/c/x.toml"},
       {"case.toml \u2014 " + QDir::toNativeSeparators("/a"),
        "case.toml \u2014 " + QDir::toNativeSeparators("/b"), "x.toml"}},
      {{"/a/R&D.toml"}, {"R&&D.toml"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(RecentCaseLabels(c.Names), c.Labels);
}

// Unpin (the menu's) is offered only while something is pinned.
TEST_F(StudyCaseTexts, UnpinOnlyWhilePinned) {
  TStudyWindow *study = OpenStudy();
  auto *unpin = study->findChild<QAction *>(QStringLiteral("UnpinAction"));
  ASSERT_NE(unpin, nullptr);
  EXPECT_FALSE(unpin->isEnabled());
  study->PinLiveCase();
  ASSERT_TRUE(study->PinnedCase().has_value());
  EXPECT_TRUE(unpin->isEnabled());
  unpin->trigger();
  EXPECT_FALSE(study->PinnedCase().has_value());
  EXPECT_FALSE(unpin->isEnabled());
  ASSERT_TRUE(study->OpenCaseFile(Write(QStringLiteral("case.toml"))));
  EXPECT_TRUE(unpin->isEnabled());
  study->Unpin();
  EXPECT_FALSE(unpin->isEnabled());
}

// The pinned case's summary counts its die's elements: one element, two elements.
TEST_F(StudyCaseTexts, DieElementsCountedInAgreement) {
  TStudyWindow *study = OpenStudy();
  study->findChild<QComboBox *>(QStringLiteral("DieKindBox"))->setCurrentIndex(1);
  auto *lines = study->findChild<QPlainTextEdit *>(QStringLiteral("DieElementsEdit"));
  const struct {
    const char *Lines, *Words;
  } cases[] = {
      {"circle:diameter=0.4,land=2", "a die of 1 element."},
      {"circle:diameter=0.4,land=2\ncircle:diameter=0.3,land=1", "a die of 2 elements."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Lines);
    lines->setPlainText(QString::fromLatin1(c.Lines));
    study->PinLiveCase();
    ASSERT_TRUE(study->PinnedCase().has_value());
    const QString summary = StudyLabel(study, "PinnedSummary");
    EXPECT_TRUE(summary.contains(QString::fromLatin1(c.Words))) << summary.toStdString();
    study->Unpin();
  }
  EXPECT_EQ(Counted(0, QStringLiteral("element")), QStringLiteral("0 elements"));
}

} // namespace

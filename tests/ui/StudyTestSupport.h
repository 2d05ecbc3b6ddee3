// What the study window tests share: the main window's fixture with the settings file in a
// private XDG_CONFIG_HOME, and ways to read the study window's controls.
#pragma once

#include "tests/ui/UiTestSupport.h"
#include "ui/study/ReadOut.h"
#include "ui/study/StudyWindow.h"

#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <ostream>
#include <thread>
#include <unistd.h>

// A number as the window writes it, formatted here by Qt rather than by the window's code:
// four significant digits as on the summary page, %g style, "-" for none.
inline QString Expected(double value) {
  return std::isfinite(value) ? QString::number(value, 'g', 4) : QStringLiteral("-");
}

// Failures show texts as texts.
inline void PrintTo(const QString &text, std::ostream *out) {
  *out << '"' << text.toStdString() << '"';
}

// While the window reads a file, a watch of its own: were the read still waiting for a
// FIFO's writer after a generous while, the watch becomes that writer so that the read
// ends, and the test fails.
class TReadWatch {
public:
  explicit TReadWatch(QString fifo)
      : Fifo(QFile::encodeName(fifo)), Thread([this] {
          std::unique_lock lock(Mutex);
          if (Done.wait_for(lock, std::chrono::seconds(30), [this] { return Finished; }))
            return;
          Waited = true;
          const int writer = ::open(Fifo.constData(), O_WRONLY | O_NONBLOCK);
          if (writer >= 0)
            ::close(writer);
        }) {}
  // Whether the read had to be released.
  bool Stop() {
    {
      std::lock_guard lock(Mutex);
      Finished = true;
    }
    Done.notify_one();
    Thread.join();
    return Waited;
  }

private:
  QByteArray Fifo;
  std::mutex Mutex;
  std::condition_variable Done;
  bool Finished = false, Waited = false;
  std::thread Thread;
};

class TStudyTest : public TWindowTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(Config.isValid());
    SavedConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
    BeforeSetUp();
    TWindowTest::SetUp();
  }
  void TearDown() override {
    TWindowTest::TearDown();
    qputenv("XDG_CONFIG_HOME", SavedConfigHome);
  }
  // Runs before the main window is made: a test that prepares the settings file.
  virtual void BeforeSetUp() {}

  QString SettingsFile() const { return Config.path() + QStringLiteral("/quorvel/quorvel.conf"); }

  TStudyWindow *OpenStudy() {
    TStudyWindow *study = Form1->OpenStudyWindow(true);
    EXPECT_TRUE(study && study->isVisible());
    return study;
  }
  QLineEdit *InputEdit(std::size_t field) const {
    QLineEdit *const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3,
                                Form1->Edit4, Form1->Edit5, Form1->Edit6,
                                Form1->Edit7, Form1->Edit8, Form1->Edit9};
    return edits[field];
  }
  static QString Cell(TStudyWindow *study, const char *table, int row, int column) {
    auto *t = study->findChild<QTableWidget *>(QString::fromLatin1(table));
    if (!t || !t->item(row, column)) {
      ADD_FAILURE() << "no cell " << row << ", " << column << " in " << table;
      return {};
    }
    return t->item(row, column)->text();
  }
  static QLineEdit *StudyEdit(TStudyWindow *study, const char *name) {
    return study->findChild<QLineEdit *>(QString::fromLatin1(name));
  }
  // The whole text of a label or read-out (a read-out may show it elided).
  static QString StudyLabel(TStudyWindow *study, const char *name) {
    if (auto *readOut = study->findChild<TReadOut *>(QString::fromLatin1(name)))
      return readOut->Text();
    return study->findChild<QLabel *>(QString::fromLatin1(name))->text();
  }
  static QString StatusText(TStudyWindow *study) { return StudyLabel(study, "StatusLine"); }

  QTemporaryDir Config;
  QByteArray SavedConfigHome;
};

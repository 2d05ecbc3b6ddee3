// From a keystroke in a field of the main window to the study window repainted, through the
// event loop: the key goes to Edit9 as the user types it, and the clock stops when the
// study window's chart and results table have both painted. Prints the median and the 90th
// percentile over many keystrokes (a digit typed, then taken back, at the defaults).
// Usage: quorvel_bench_study_window [keystrokes]   (offscreen unless QT_QPA_PLATFORM says
// otherwise)
#include "ui/common/Platform.h"
#include "ui/main/QuorvelMain.h"
#include "ui/study/StudyWindow.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Notes the paints of the two widgets that show a new case.
class TPaintWatch : public QObject {
public:
  TPaintWatch(QWidget *chart, QWidget *table) : Chart(chart), Table(table) {
    qApp->installEventFilter(this);
  }
  void Reset() { ChartPainted = TablePainted = false; }
  bool Done() const { return ChartPainted && TablePainted; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint) {
      ChartPainted = ChartPainted || watched == Chart;
      TablePainted = TablePainted || watched == Table;
    }
    return false;
  }

private:
  QObject *Chart, *Table;
  bool ChartPainted = false, TablePainted = false;
};

} // namespace

int main(int argc, char *argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const int keystrokes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;
  QApplication application(argc, argv);
  InitApplication();
  CreateForms();
  Form1->ShowCentred();
  TStudyWindow *study = Form1->OpenStudyWindow(false);
  const bool exposed = QTest::qWaitForWindowExposed(study);
  Form1->activateWindow(); // the keys go to the main window
  if (!exposed || !QTest::qWaitForWindowActive(Form1)) {
    std::fputs("the windows did not come up\n", stderr);
    return 1;
  }
  // Big enough for both columns, so that the chart and the table are in view whatever the
  // screen (the offscreen one is 800 x 600, where the window opens as one column).
  study->resize(1300, 950);
  QCoreApplication::processEvents();
  QWidget *chart = study->findChild<QWidget *>(QStringLiteral("Chart"));
  auto *table = study->findChild<QAbstractScrollArea *>(QStringLiteral("ResultsTable"));
  TPaintWatch watch(chart, table->viewport());
  QLineEdit *field = Form1->Edit9;
  field->setFocus();
  field->end(false);

  std::vector<double> ms;
  for (int i = 0; i < keystrokes; ++i) {
    watch.Reset();
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(field, i % 2 == 0 ? Qt::Key_1 : Qt::Key_Backspace);
    while (!watch.Done()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) {
        std::fputs("the study window did not repaint within 5 s of a keystroke\n", stderr);
        return 1;
      }
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("keystroke to study window repainted: median %.3f ms, 90th percentile %.3f ms "
              "over %d keystrokes (target: median <= 16 ms)\n",
              ms[ms.size() / 2], ms[ms.size() * 9 / 10], keystrokes);
  delete Form1;
  return 0;
}

// Re-reading the file list of a folder of 10,000 files (clear, scan, sort, show), next to
// QDir::entryList with the same filter and order on the same folder.
#include "ui/browser/Browser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int FileCount = 10000;

// Mixed case, names with and without a dot, plus a few entries that the list leaves out.
class TBigFolder {
public:
  TBigFolder() {
    if (!Temp.isValid())
      return;
    for (int i = 0; i < FileCount; ++i) {
      QString name;
      switch (i % 4) {
      case 0:
        name = QStringLiteral("Report%1.TXT").arg(i, 5, 10, QLatin1Char('0'));
        break;
      case 1:
        name = QStringLiteral("data_%1.csv").arg(i * 7919 % 100000);
        break;
      case 2:
        name = QStringLiteral("notes %1").arg(i);
        break;
      default:
        name = QStringLiteral("z%1.Dat").arg(FileCount - i);
        break;
      }
      Create(name);
    }
    for (int i = 0; i < 50; ++i) {
      Create(QStringLiteral(".hidden%1").arg(i));
      QDir(Temp.path()).mkdir(QStringLiteral("folder%1").arg(i));
    }
  }
  QString Path() const { return Temp.path(); }

private:
  void Create(const QString &name) {
    const int fd = ::open(QFile::encodeName(Temp.path() + QLatin1Char('/') + name).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
      ::close(fd);
  }
  QTemporaryDir Temp;
};

TBigFolder &BigFolder() {
  static TBigFolder folder;
  return folder;
}

void FileListReRead(benchmark::State &state) {
  TFileListBox files;
  files.SetDirectory(BigFolder().Path());
  for (auto _ : state) {
    files.Update();
    benchmark::DoNotOptimize(files.count());
  }
  state.counters["names"] = files.count();
}

// As on the window: the list shown, and the event loop run so that it lays out and paints.
void FileListReReadShown(benchmark::State &state) {
  TFileListBox files;
  files.resize(150, 110);
  files.show();
  files.SetDirectory(BigFolder().Path());
  QCoreApplication::processEvents();
  for (auto _ : state) {
    files.Update();
    QCoreApplication::processEvents();
  }
  state.counters["names"] = files.count();
}

void QDirEntryList(benchmark::State &state) {
  const QString folder = BigFolder().Path();
  qsizetype count = 0;
  for (auto _ : state) {
    // A fresh QDir each time: a QDir keeps the list it has read.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    count = names.size();
    benchmark::DoNotOptimize(names.constData());
  }
  state.counters["names"] = static_cast<double>(count);
}

BENCHMARK(QDirEntryList)->Unit(benchmark::kMillisecond);
BENCHMARK(FileListReRead)->Unit(benchmark::kMillisecond);
BENCHMARK(FileListReReadShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString startFolder = QDir::currentPath();
  BigFolder(); // made before any timing
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QDir::setCurrent(startFolder); // the list moved it into the folder that is about to go
  return 0;
}

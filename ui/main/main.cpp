// Program entry: the application object, the two windows, the event loop.
#include "about/About.h"
#include "run/WriteSignals.h"
#include "ui/common/Platform.h"
#include "ui/main/DisplayCheck.h"
#include "ui/main/QuorvelMain.h"
#include "ui/study/StudySettings.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char *HelpText =
    "Usage: quorvel [OPTION]\n"
    "Opens the Quorvel window, which calculates the pump zone of a vented single-screw\n"
    "extruder and writes the report to the folder picked in the window.\n"
    "quorvel-report does the same from a script.\n"
    "\n"
    "  --study    open the study window beside the main window: live results, design\n"
    "             answers and the chart as the fields change (F2 in the window)\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Qt's own options, such as -platform and -style, are taken as well.\n"
    "\n"
    "The study window keeps its units, design values, place and whether it was open in\n"
    "$XDG_CONFIG_HOME/quorvel/quorvel.conf (~/.config/quorvel/quorvel.conf by default).\n";

int Print(const char *text) {
  std::fputs(text, stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
  IgnoreWriteSignals();
  // Answered before the application object exists, so they need no display.
  bool study = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--study") == 0)
      study = true;
    if (std::strcmp(argv[i], "--help") == 0)
      return Print(HelpText);
    if (std::strcmp(argv[i], "--version") == 0)
      return Print(VersionText("quorvel").c_str());
  }
  // Qt would abort without a word where no window can open.
  if (const std::string problem = NoDisplayMessage(argc, argv); !problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    return 2;
  }
  // Ties the windows to the desktop entry and its icon (Wayland's app id); the title and
  // WM_CLASS stay those of InitApplication.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(QuorvelAppId));

  // Qt takes its own options (-style, -platform, ...); the program itself reads only --study.
  QApplication application(argc, argv);
  InitApplication();
  CreateForms();
  Form1->ShowCentred();
  // Opened beside the main window, which keeps the focus in its first field. The settings
  // file is read once, for whether the window was open and for the window itself.
  const TStudySettings settings = LoadStudySettings();
  if (study || settings.Open)
    Form1->OpenStudyWindow(false, settings);
  return QApplication::exec();
}

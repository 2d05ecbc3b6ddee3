// Program entry: the application object, the two windows, the event loop.
#include "run/WriteSignals.h"
#include "ui/Platform.h"
#include "ui/QuorvelMain.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  IgnoreWriteSignals();
  // The program takes no command line: Qt gets the program name only, so none of its own
  // options (-style, -platform, ...) is read either.
  char fallbackName[] = "quorvel";
  char *qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
  int qtArgc = 1;
  QApplication application(qtArgc, qtArgv);
  InitApplication();
  CreateForms();
  Form1->ShowCentred();
  return QApplication::exec();
}

// Program entry: the application object, the two windows, the event loop.
#include "run/WriteSignals.h"
#include "ui/Platform.h"
#include "ui/QuorvelMain.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  IgnoreWriteSignals();
  // Qt takes its own options (-style, -platform, ...); the program itself reads nothing more.
  QApplication application(argc, argv);
  InitApplication();
  CreateForms();
  Form1->ShowCentred();
  return QApplication::exec();
}

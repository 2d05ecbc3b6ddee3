// One QApplication for all window tests, made only when tests run (listing them needs
// none), and set up as the program sets itself up.
#include "ui/common/Platform.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class TQtEnvironment : public ::testing::Environment {
public:
  explicit TQtEnvironment(char *programName) : Argv{programName, nullptr} {}
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    App = std::make_unique<QApplication>(Argc, Argv);
    // Tests close the main window and make a new one; the process goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    InitApplication();
  }
  void TearDown() override { App.reset(); }

private:
  int Argc = 1;
  char *Argv[2];
  std::unique_ptr<QApplication> App;
};

} // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TQtEnvironment(argv[0]));
  return RUN_ALL_TESTS();
}

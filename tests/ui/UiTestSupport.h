// What the window tests share: a fresh main window and finish dialog in a scratch folder,
// keys sent to whichever control has the focus, and a watch over modal boxes that hands each
// box to the test that expects it and fails the test on one that nobody expected.
#pragma once

#include "ui/main/CalcFinished.h"
#include "ui/main/QuorvelMain.h"

#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

// A modal box as it was when it came up.
struct TSeenBox {
  QString ClassName; // "QMessageBox" (or a subclass), "TFinishForm"
  QString Title;
  QString Text;  // message boxes only
  int Icon = -1; // QMessageBox::Icon, message boxes only
  QStringList Buttons;
  QRect Frame;
};

using TBoxHandler = std::function<void(QWidget *box)>;

class TModalWatch : public QObject {
public:
  TModalWatch();
  // The next modal box goes to handler, which may act on it (press keys, move it, look at
  // the window behind it); a box still open afterwards is closed.
  void Expect(TBoxHandler handler = {});
  const std::vector<TSeenBox> &Seen() const { return SeenBoxes; }
  // Fails the test for every unexpected box and every expected box that never came.
  void Verify();
  void Reset();

private:
  void Poll();

  QTimer Timer;
  QPointer<QWidget> Current;
  std::deque<TBoxHandler> Pending;
  std::vector<TSeenBox> SeenBoxes;
  QStringList Unexpected;
};

class TWindowTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A key as the user types it: to the control that has the focus in the main window.
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  QStringList FileListLines() const;
  bool WindowClosed() const;
  QString Folder() const { return Scratch.path(); }
  bool FileExists(const QString &name) const;
  // The texts of Edit1 to Edit10.
  QStringList Texts() const;
  // A control of the main window by name (the dialog's controls share some names).
  QWidget *Control(const char *name) const;

  QTemporaryDir Scratch;
  QString PreviousFolder;
  QPointer<TForm1> Window;
  TModalWatch Boxes;
};

// A dark desktop palette: light grey text on dark grey, as dark themes ship it.
QPalette DarkPalette();

// The title of a test program: its file name as it stands, since the build names it in
// lower case and without a ".".
QString TestProgramTitle();

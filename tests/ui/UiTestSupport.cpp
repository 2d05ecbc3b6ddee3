/*
 * Drives the main window for the window tests and watches for modal boxes from a 5 ms timer. The
 * timer goes on firing inside a modal box's own event loop, so a test queues its handlers first
 * and then triggers the box, which is recorded, handled and closed before the triggering call
 * returns. Boxes take handlers in the order they were queued, and one that finds the queue empty
 * is noted as unexpected. The fixture's teardown turns leftovers of both kinds into failures
 * before it deletes the window.
 */
#include "tests/ui/UiTestSupport.h"

#include "ui/browser/Browser.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

TModalWatch::TModalWatch() {
  Timer.setInterval(5);
  QObject::connect(&Timer, &QTimer::timeout, this, &TModalWatch::Poll);
  Timer.start();
}

void TModalWatch::Expect(TBoxHandler handler) {
  // Calling an empty std::function throws, so a missing handler becomes one that does nothing; its
  // box is then recorded and closed.
  Pending.push_back(handler ? handler : [](QWidget *) {});
}

void TModalWatch::Reset() {
  Pending.clear();
  SeenBoxes.clear();
  Unexpected.clear();
}

void TModalWatch::Verify() {
  for (const QString &box : Unexpected)
    ADD_FAILURE() << "unexpected modal box: " << box.toStdString();
  EXPECT_TRUE(Pending.empty()) << Pending.size() << " expected modal box(es) never came up";
  Reset();
}

void TModalWatch::Poll() {
  QWidget *box = QApplication::activeModalWidget();
  // A handler that runs the event loop lets the timer fire again while its box is still up.
  // Comparing with Current keeps that tick from recording the box twice or handing it the next
  // handler.
  if (!box || !box->isVisible() || box == Current)
    return;
  Current = box;
  TSeenBox seen;
  seen.ClassName = QString::fromLatin1(box->metaObject()->className());
  seen.Title = box->windowTitle();
  seen.Frame = box->frameGeometry();
  if (auto *message = qobject_cast<QMessageBox *>(box)) {
    seen.Text = message->text();
    seen.Icon = message->icon();
    for (QAbstractButton *button : message->buttons())
      seen.Buttons << button->text();
  }
  SeenBoxes.push_back(seen);

  if (Pending.empty()) {
    Unexpected << seen.ClassName + QLatin1String(" \"") + seen.Title + QLatin1String("\": ") +
                      seen.Text;
  } else {
    TBoxHandler handler = Pending.front();
    // Taken off the queue before the call, so that a second box opened by this handler finds its
    // own handler at the front.
    Pending.pop_front();
    handler(box);
  }
  // Current is a QPointer and is null by now if the handler led to the box being deleted.
  if (Current && Current->isVisible())
    Current->close();
  Current = nullptr; // the same dialog may come up again later
}

void TWindowTest::SetUp() {
  ASSERT_TRUE(Scratch.isValid());
  PreviousFolder = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Scratch.path()));
  CreateForms();
  Window = Form1;
  // The dialog as the first finished run makes it, for the tests that look at it before one.
  Form1->FinishDialog();
  Form1->ShowCentred();
  Form1->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
}

void TWindowTest::TearDown() {
  Boxes.Verify();
  delete Window.data(); // takes FinishForm with it
  QDir::setCurrent(PreviousFolder);
}

void TWindowTest::Press(int key, Qt::KeyboardModifiers modifiers) {
  ASSERT_FALSE(Window.isNull());
  // Without a focused child the key goes to the window itself.
  QWidget *target = Window->focusWidget() ? Window->focusWidget() : Window.data();
  QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

QStringList TWindowTest::FileListLines() const {
  QStringList lines;
  for (int row = 0; row < Window->FileListBox1->count(); ++row)
    lines << Window->FileListBox1->item(row)->text();
  return lines;
}

bool TWindowTest::WindowClosed() const { return Window.isNull() || !Window->isVisible(); }

bool TWindowTest::FileExists(const QString &name) const {
  return QFileInfo(QDir(Folder()).filePath(name)).isFile();
}

QStringList TWindowTest::Texts() const {
  QStringList texts;
  for (const QLineEdit *edit :
       {Window->Edit1, Window->Edit2, Window->Edit3, Window->Edit4, Window->Edit5, Window->Edit6,
        Window->Edit7, Window->Edit8, Window->Edit9, Window->Edit10})
    texts << edit->text();
  return texts;
}

QPalette DarkPalette() {
  QPalette p(QColor(53, 53, 53)); // button and window colour
  p.setColor(QPalette::Window, QColor(53, 53, 53));
  p.setColor(QPalette::WindowText, QColor(230, 230, 230));
  p.setColor(QPalette::Base, QColor(35, 35, 35));
  p.setColor(QPalette::Text, QColor(230, 230, 230));
  p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  return p;
}

QString TestProgramTitle() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

QWidget *TWindowTest::Control(const char *name) const {
  // The dialog belongs to the main window, so findChildren also returns its controls of the same
  // name; window() tells them apart.
  for (QWidget *widget : Window->findChildren<QWidget *>(QString::fromLatin1(name)))
    if (widget->window() == Window)
      return widget;
  ADD_FAILURE() << "no control " << name;
  return Window.data();
}

// The finish dialog on its own: what closes it and what does not.
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

using TCloser = std::function<void()>;

// Close is called from the handler while the dialog is up, and the dialog must be hidden by the
// time it returns.
struct TCloseCase {
  const char *Name;
  TCloser Close;
  friend void PrintTo(const TCloseCase &c, std::ostream *os) { *os << c.Name; }
};

// Keys go to the focused child as they would from a keyboard, or to the dialog itself when no
// child has the focus.
QWidget *DialogFocus() {
  return FinishForm->focusWidget() ? FinishForm->focusWidget() : FinishForm;
}

const TCloseCase CloseCases[] = {
    {"Enter", [] { QTest::keyClick(DialogFocus(), Qt::Key_Return); }},
    {"KeypadEnter", [] { QTest::keyClick(DialogFocus(), Qt::Key_Enter); }},
    {"Space", [] { QTest::keyClick(DialogFocus(), Qt::Key_Space); }},
    {"Click", [] { QTest::mouseClick(FinishForm->BitBtn1, Qt::LeftButton); }},
    // The close box and Alt+F4 both reach the dialog as a close request.
    {"CloseRequest", [] { FinishForm->close(); }},
};

class FinishDialogClose : public TWindowTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(FinishDialogClose, ClosesTheDialog) {
  bool closed = false;
  Boxes.Expect([&closed](QWidget *box) {
    ASSERT_EQ(box, FinishForm);
    EXPECT_EQ(FinishForm->focusWidget(), FinishForm->BitBtn1);
    EXPECT_FALSE(Form1->isEnabled() && QApplication::activeModalWidget() != FinishForm)
        << "the main window takes no input meanwhile";
    GetParam().Close();
    // Noted inside the handler: once ShowModal has returned, a hidden dialog no longer shows what
    // closed it.
    closed = !FinishForm->isVisible();
  });
  FinishForm->ShowModal();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(WindowClosed());
}

INSTANTIATE_TEST_SUITE_P(Ways, FinishDialogClose, ::testing::ValuesIn(CloseCases),
                         [](const auto &p) { return std::string(p.param.Name); });

using FinishDialog = TWindowTest;

TEST_F(FinishDialog, EscapeLeavesItOpen) {
  bool openAfterEscape = false;
  Boxes.Expect([&openAfterEscape](QWidget *) {
    QTest::keyClick(DialogFocus(), Qt::Key_Escape);
    // Sent to the dialog directly as well, so the result does not hang on the focused button
    // passing the key on.
    QTest::keyClick(FinishForm, Qt::Key_Escape);
    openAfterEscape = FinishForm->isVisible();
  });
  FinishForm->ShowModal();
  EXPECT_TRUE(openAfterEscape);
}

TEST_F(FinishDialog, IsNeverCreatedAgain) {
  TFinishForm *const dialog = FinishForm;
  // One expectation for each of the two showings below; the pointer compared afterwards shows that
  // both used the same dialog.
  Boxes.Expect();
  Boxes.Expect();
  FinishForm->ShowModal();
  FinishForm->ShowModal();
  EXPECT_EQ(FinishForm, dialog);
  EXPECT_FALSE(FinishForm->isVisible());
}

} // namespace

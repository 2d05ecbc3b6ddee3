// The main window's keyboard rules: the seven tab stops and their wrapping, Tab from the
// controls that are no tab stops, Enter, Space, the C mnemonic, Escape, and how an edit
// field is entered.
#include "tests/ui/UiTestSupport.h"
#include "ui/browser/Browser.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace {

using MainWindowKeys = TWindowTest;

// The order of this list is the order of the ring. A stop's position is its index, so the Tab
// tests find the expected field by index arithmetic alone. Edit6, Edit7 and Edit10 are left out
// because Tab must pass them by.
std::vector<QWidget *> TabStops(TForm1 *w) {
  return {w->Edit1, w->Edit2, w->Edit3, w->Edit4, w->Edit5, w->Edit8, w->Edit9};
}

// The tests that count Tab or F6 presses set no focus first; they rely on the start in Edit1
// checked here.
TEST_F(MainWindowKeys, StartsInEdit1WithItsTextSelected) {
  EXPECT_EQ(QApplication::focusWidget(), Form1->Edit1);
  EXPECT_EQ(Form1->Edit1->selectedText(), QLatin1String("9.0"));
}

TEST_F(MainWindowKeys, TabVisitsTheSevenTabStopsAndWraps) {
  const std::vector<QWidget *> stops = TabStops(Form1);
  for (std::size_t round = 0; round < 2; ++round)
    for (std::size_t i = 1; i <= stops.size(); ++i) {
      // Edit1 has the focus already, so the first press must reach index 1. At i = 7 the index is
      // 7 % 7 = 0, Edit1 again, and the second round starts where the first did.
      Press(Qt::Key_Tab);
      QWidget *expected = stops[i % stops.size()];
      // Each press starts from where the last one ended, so after one wrong step the later results
      // would mean nothing; the test stops here.
      ASSERT_EQ(QApplication::focusWidget(), expected) << "step " << i;
      auto *edit = static_cast<QLineEdit *>(expected);
      EXPECT_EQ(edit->selectedText(), edit->text()) << "entered by keyboard: whole text selected";
    }
}

TEST_F(MainWindowKeys, ShiftTabGoesBackAndWraps) {
  const std::vector<QWidget *> stops = TabStops(Form1);
  for (std::size_t i = 1; i <= 2 * stops.size(); ++i) {
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    const std::size_t n = stops.size();
    // Steps counted down from index 0. With n = 7, i = 1 gives 6, Edit9, and i = 7 gives 7 - 0 =
    // 7, which the outer remainder turns into 0; without it the index would run past the end.
    ASSERT_EQ(QApplication::focusWidget(), stops[(n - i % n) % n]) << "step " << i;
  }
  // Two full rounds have brought the focus back to Edit1, so one more step back must land on the
  // last stop.
  Press(Qt::Key_Backtab, Qt::ShiftModifier); // what X11 sends for Shift+Tab
  EXPECT_EQ(QApplication::focusWidget(), Form1->Edit9);
}

TEST_F(MainWindowKeys, TabFromAControlThatIsNoTabStop) {
  for (QWidget *start :
       std::vector<QWidget *>{Form1->BitBtn1, Form1->BitBtn2, Form1->DriveComboBox1,
                              Form1->DirectoryListBox1, Form1->FileListBox1, Form1->Edit10}) {
    SCOPED_TRACE(start->objectName().toStdString());
    // setFocus works whatever the focus policy, so it reaches controls that Tab would never enter.
    start->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), start);
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form1->Edit1);
    // Tab has moved the focus to Edit1, from where Shift+Tab leads to Edit9 as well. Without going
    // back to the start control, the next check would pass without testing it.
    start->setFocus(Qt::MouseFocusReason);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Form1->Edit9);
  }
}

TEST_F(MainWindowKeys, AClickPlacesTheCaretOnly) {
  QTest::mouseClick(Form1->Edit3, Qt::LeftButton, Qt::NoModifier, QPoint(4, 10));
  EXPECT_EQ(QApplication::focusWidget(), Form1->Edit3);
  // This is the contrast to entry by Tab, which selects the whole text: typing after a click must
  // not replace what is there.
  EXPECT_FALSE(Form1->Edit3->hasSelectedText());
}

TEST_F(MainWindowKeys, DisabledFieldsTakeNoFocus) {
  QTest::mouseClick(Form1->Edit6, Qt::LeftButton, Qt::NoModifier, QPoint(4, 10));
  EXPECT_NE(QApplication::focusWidget(), Form1->Edit6);
  // The keys are sent straight to the field, focus or not, so this shows that a disabled field
  // drops the input itself.
  QTest::keyClicks(Form1->Edit7, "123");
  EXPECT_EQ(Form1->Edit7->text(), QLatin1String("0.5"));
}

// Enter (either key) wherever the focus is but on a button starts a run as OK does: with the
// defaults, the finish dialog comes up and the report is written.
struct TEnterCase {
  const char *Control;
  Qt::Key Key;
  // GoogleTest finds this function through the parameter's type and uses it in failure messages;
  // without it the case would be shown as raw bytes.
  friend void PrintTo(const TEnterCase &c, std::ostream *os) {
    *os << c.Control << (c.Key == Qt::Key_Enter ? "+KeypadEnter" : "+Return");
  }
};

class MainWindowEnter : public TWindowTest, public ::testing::WithParamInterface<TEnterCase> {};

TEST_P(MainWindowEnter, PressesOK) {
  Control(GetParam().Control)->setFocus(Qt::MouseFocusReason);
  // Taken before the key so that the comparison below shows that a run leaves every field's text
  // as it was.
  const QStringList texts = Texts();
  // The expectation has to stand before the key is pressed, since the dialog comes up while the
  // press is still being handled.
  Boxes.Expect([](QWidget *box) { EXPECT_EQ(box, FinishForm); });
  Press(GetParam().Key);
  EXPECT_TRUE(FileExists(QStringLiteral("result.txt")));
  EXPECT_EQ(Texts(), texts);
  EXPECT_FALSE(WindowClosed());
}

// The button in this list is OK itself, which Enter presses in any case. BitBtn2 is absent because
// Enter there closes the window, which has its own test.
INSTANTIATE_TEST_SUITE_P(
    FromAnyControl, MainWindowEnter,
    ::testing::Values(TEnterCase{"Edit1", Qt::Key_Return}, TEnterCase{"Edit3", Qt::Key_Return},
                      TEnterCase{"Edit9", Qt::Key_Enter}, TEnterCase{"Edit10", Qt::Key_Return},
                      TEnterCase{"DriveComboBox1", Qt::Key_Return},
                      TEnterCase{"DirectoryListBox1", Qt::Key_Return},
                      TEnterCase{"FileListBox1", Qt::Key_Enter},
                      TEnterCase{"BitBtn1", Qt::Key_Return}),
    [](const auto &p) {
      // Test names may hold only letters, digits and underscores, so the "+" used by PrintTo
      // cannot appear here. Edit9 with the keypad key becomes "Edit9_Keypad".
      return std::string(p.param.Control) + (p.param.Key == Qt::Key_Enter ? "_Keypad" : "");
    });

TEST_F(MainWindowKeys, EnterWithShiftCtrlOrAltStartsNoRun) {
  for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
    // The focus is put back each round, so every modifier is tried from the same input field.
    Form1->Edit3->setFocus(Qt::MouseFocusReason);
    Press(Qt::Key_Return, modifier);
  }
  EXPECT_FALSE(FileExists(QStringLiteral("result.txt")));
  // No box at all may have come up, so a run that began and ended with a message would be noticed
  // too.
  EXPECT_TRUE(Boxes.Seen().empty());
}

TEST_F(MainWindowKeys, EnterOnTheFocusedCloseButtonCloses) {
  Form1->BitBtn2->setFocus(Qt::MouseFocusReason);
  // A focused button takes Enter for itself: Close is pressed instead of OK, hence no report
  // below.
  Press(Qt::Key_Return);
  EXPECT_TRUE(WindowClosed());
  EXPECT_FALSE(FileExists(QStringLiteral("result.txt")));
}

TEST_F(MainWindowKeys, SpacePressesTheFocusedButton) {
  Form1->BitBtn1->setFocus(Qt::MouseFocusReason);
  Boxes.Expect([](QWidget *box) { EXPECT_EQ(box, FinishForm); });
  Press(Qt::Key_Space);
  EXPECT_TRUE(FileExists(QStringLiteral("result.txt")));
  EXPECT_FALSE(WindowClosed());

  // Close comes second because the window is gone after it; the check before this line shows that
  // OK left it open.
  Form1->BitBtn2->setFocus(Qt::MouseFocusReason);
  Press(Qt::Key_Space);
  EXPECT_TRUE(WindowClosed());
}

class MainWindowAltC : public TWindowTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(MainWindowAltC, ClosesFromAnywhere) {
  Control(GetParam())->setFocus(Qt::MouseFocusReason);
  Press(Qt::Key_C, Qt::AltModifier);
  QTRY_VERIFY(WindowClosed()); // the mnemonic presses the button with Qt's short animation
}

// The starting points differ in kind: a tab stop, an edit field that is no tab stop, a list and a
// button.
INSTANTIATE_TEST_SUITE_P(FromAnyControl, MainWindowAltC,
                         ::testing::Values("Edit4", "Edit10", "FileListBox1", "BitBtn1"));

TEST_F(MainWindowKeys, PlainCClosesOnceOKWasClicked) {
  Boxes.Expect();
  QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
  ASSERT_EQ(Boxes.Seen().size(), 1u);
  // The window's own focus widget is asked for, not the application's, which depends on the window
  // active after the dialog has closed.
  EXPECT_EQ(Form1->focusWidget(), Form1->BitBtn1) << "a click gives the button the focus";
  Press(Qt::Key_C);
  EXPECT_TRUE(WindowClosed());
}

TEST_F(MainWindowKeys, PlainCInAnInputFieldIsJustTyped) {
  Form1->Edit1->setFocus(Qt::TabFocusReason);
  // With everything selected the typed letter replaces the default, so the field must hold exactly
  // "c".
  Form1->Edit1->selectAll();
  Press(Qt::Key_C);
  EXPECT_FALSE(WindowClosed());
  EXPECT_EQ(Form1->Edit1->text(), QLatin1String("c"));
}

// F6 and Shift+F6 move through the panes, each announced by its accessible name: the input
// fields, the drive selector, the folder list, the file list, the report name.
QString FocusedName() {
  QWidget *focus = QApplication::focusWidget();
  // With no focus there is nothing to query. The placeholder then makes the comparison fail with a
  // readable text instead of using a null pointer.
  QAccessibleInterface *face = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
  return face ? face->text(QAccessible::Name) : QStringLiteral("<nothing>");
}

// Listed in F6 order, starting with the pane that has the focus at the start. The first entry is
// the name of Edit1, since the field itself takes the focus and not the group around it.
const QStringList PaneNames = {"Barrel Diameter (cm)", "Drive", "Folders", "Files",
                               "Save File Name"};

TEST_F(MainWindowKeys, F6VisitsThePanesInOrderAndWraps) {
  for (int step = 1; step <= 2 * PaneNames.size(); ++step) {
    Press(Qt::Key_F6);
    // Index 0 is the starting pane, so step 1 expects "Drive" and step 5 gives 5 % 5 = 0, the
    // input fields again.
    ASSERT_EQ(FocusedName(), PaneNames[step % PaneNames.size()]) << "step " << step;
  }
  EXPECT_EQ(QApplication::focusWidget(), Form1->Edit1);
  EXPECT_EQ(Form1->Edit1->selectedText(), Form1->Edit1->text()) << "entered by keyboard";
}

TEST_F(MainWindowKeys, ShiftF6GoesBackThroughThePanes) {
  for (int step = 1; step <= 2 * PaneNames.size(); ++step) {
    Press(Qt::Key_F6, Qt::ShiftModifier);
    const int n = static_cast<int>(PaneNames.size());
    // In C++ the remainder of a negative number is not positive, so n is added. Step 1 gives -1 +
    // 5 = 4, "Save File Name"; step 5 gives 0 + 5, which the outer remainder brings back to 0.
    ASSERT_EQ(FocusedName(), PaneNames[((-step) % n + n) % n]) << "step " << step;
  }
}

TEST_F(MainWindowKeys, F6ComesBackToTheInputFieldLastUsed) {
  Press(Qt::Key_Tab);
  Press(Qt::Key_Tab);
  Press(Qt::Key_Tab); // Edit4
  ASSERT_EQ(QApplication::focusWidget(), Form1->Edit4);
  Press(Qt::Key_F6);
  EXPECT_EQ(QApplication::focusWidget(), Form1->DriveComboBox1);
  Press(Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), Form1->Edit4);
  EXPECT_EQ(Form1->Edit4->selectedText(), Form1->Edit4->text());
  Form1->Edit9->setFocus(Qt::MouseFocusReason); // a click counts as use too
  // Focus in the file list must not count as use of an input field. From here F6 goes to the
  // report name and then to the input fields, hence two presses.
  Form1->FileListBox1->setFocus(Qt::MouseFocusReason);
  for (int i = 0; i < 2; ++i)
    Press(Qt::Key_F6);
  EXPECT_EQ(QApplication::focusWidget(), Form1->Edit9);
}

// The buttons are no pane: from one, F6 goes on to the drive selector and Shift+F6 back to
// the input fields, as they lie between the two; a whole round never reaches them. Tab keeps
// its ring of seven, and Enter presses OK from a pane that F6 reached.
TEST_F(MainWindowKeys, F6LeavesTheButtonsAndTheTabRingAlone) {
  for (QPushButton *button : {Form1->BitBtn1, Form1->BitBtn2}) {
    button->setFocus(Qt::MouseFocusReason);
    Press(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), Form1->DriveComboBox1);
    // The focus must return to the button first: Shift+F6 from the drive selector also leads to
    // Edit1 and would hide a wrong step from the button.
    button->setFocus(Qt::MouseFocusReason);
    Press(Qt::Key_F6, Qt::ShiftModifier);
    // Edit1 is expected because no other input field has had the focus in this test.
    EXPECT_EQ(QApplication::focusWidget(), Form1->Edit1);
  }
  for (int step = 0; step < 10; ++step) {
    // Five steps forward and five back are one whole round each way through the five panes.
    Press(Qt::Key_F6, step < 5 ? Qt::NoModifier : Qt::ShiftModifier);
    EXPECT_FALSE(qobject_cast<QPushButton *>(QApplication::focusWidget()));
  }
  Form1->Edit1->setFocus(Qt::MouseFocusReason);
  Press(Qt::Key_F6);
  Press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Form1->Edit1) << "Tab from the selector";
  // From Edit1 the three presses pass the drive selector and the folder list and end in the file
  // list.
  for (int i = 0; i < 3; ++i)
    Press(Qt::Key_F6);
  ASSERT_EQ(QApplication::focusWidget(), Form1->FileListBox1);
  Boxes.Expect([](QWidget *box) { EXPECT_EQ(box, FinishForm); });
  Press(Qt::Key_Return);
  EXPECT_TRUE(FileExists(QStringLiteral("result.txt")));
  EXPECT_FALSE(WindowClosed());
}

TEST_F(MainWindowKeys, EscapeDoesNothing) {
  const QStringList texts = Texts();
  // An input field, a button and the report name: Escape must neither move the focus nor close the
  // window from any of them.
  for (QWidget *start : std::vector<QWidget *>{Form1->Edit2, Form1->BitBtn1, Form1->Edit10}) {
    start->setFocus(Qt::MouseFocusReason);
    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), start);
  }
  EXPECT_FALSE(WindowClosed());
  EXPECT_EQ(Texts(), texts);
  EXPECT_TRUE(Boxes.Seen().empty());
  EXPECT_FALSE(FileExists(QStringLiteral("result.txt")));
}

} // namespace

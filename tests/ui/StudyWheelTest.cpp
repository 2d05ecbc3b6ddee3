// The mouse wheel over the study window scrolls its page: a choice (combo box, spin box,
// slider) that passes under a still pointer keeps its value unless it has the keyboard focus,
// and with the focus the wheel still steps it.
#include "tests/ui/StudyTestSupport.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

using StudyWheel = TStudyTest;

// What the wheel would change: the entry chosen, the number shown, the slider's place.
QString ValueOf(QWidget *control) {
  if (auto *combo = qobject_cast<QComboBox *>(control))
    return QString::number(combo->currentIndex());
  if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
    return spin->text();
  return QString::number(static_cast<QAbstractSlider *>(control)->value());
}

// One notch of the wheel (up the page for +1), with the pointer at the control's centre,
// delivered as Qt delivers one from the mouse: to the widget under the pointer, then up its
// parents while it is ignored. The walk is done here: Qt passes on only an event that came
// from the window system, and the offscreen platform has no pointer to send one.
void Wheel(QWidget *control, int notches) {
  const QPointF spot = control->mapToGlobal(QRectF(control->rect()).center());
  for (QWidget *target = control; target; target = target->parentWidget()) {
    QWheelEvent event(target->mapFromGlobal(spot), spot, QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    if (event.isAccepted() || target->isWindow())
      return;
  }
}

std::vector<QWidget *> Choices(TStudyWindow *study) {
  std::vector<QWidget *> found;
  for (QWidget *w : study->findChildren<QWidget *>())
    if ((qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
         (qobject_cast<QAbstractSlider *>(w) && !qobject_cast<QScrollBar *>(w))) &&
        w->isVisibleTo(study) && w->isEnabled())
      found.push_back(w);
  return found;
}

TEST_F(StudyWheel, TheWheelScrollsPastAChoiceWithoutTheFocus) {
  TStudyWindow *study = OpenStudy();
  ASSERT_TRUE(study);
  // The data sheet shown, so that its law's selector is met too.
  auto *melt = study->findChild<QComboBox *>(QStringLiteral("MeltSourceBox"));
  ASSERT_TRUE(melt);
  const int sheet = melt->findText(QStringLiteral("from a data sheet"));
  ASSERT_GE(sheet, 0);
  melt->setCurrentIndex(sheet);
  // Small enough that the page scrolls.
  study->resize(420, 300);
  QApplication::processEvents();
  auto *scroll = study->findChild<QScrollArea *>(QStringLiteral("StudyScroll"));
  ASSERT_TRUE(scroll);
  QScrollBar *bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const std::vector<QWidget *> choices = Choices(study);
  ASSERT_GE(choices.size(), 6u); // the units, the answers' model, the melt, its law, the die
  for (QWidget *control : choices) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << "the wheel would hand it the focus";
    scroll->ensureWidgetVisible(control);
    QApplication::processEvents();
    study->setFocus(); // the focus anywhere but on the control
    control->clearFocus();
    ASSERT_FALSE(control->hasFocus());
    for (const int notches : {-1, 1}) { // down the page, then back up
      const QString before = ValueOf(control);
      const int scrolled = bar->value();
      Wheel(control, notches);
      EXPECT_EQ(ValueOf(control), before) << "the wheel changed a choice without the focus";
      if (notches < 0 && scrolled < bar->maximum()) {
        EXPECT_GT(bar->value(), scrolled) << "the page did not scroll";
      }
      if (notches > 0 && scrolled > bar->minimum()) {
        EXPECT_LT(bar->value(), scrolled) << "the page did not scroll";
      }
    }
    // With the focus the wheel is the control's: one notch each way changes it at least once.
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    const QString before = ValueOf(control);
    Wheel(control, -1);
    const QString afterDown = ValueOf(control);
    Wheel(control, 1);
    EXPECT_TRUE(afterDown != before || ValueOf(control) != afterDown)
        << "the wheel does nothing with the focus";
    // Put back, so that the next control sees the window as it was.
    if (auto *combo = qobject_cast<QComboBox *>(control))
      combo->setCurrentIndex(before.toInt());
  }
}

} // namespace

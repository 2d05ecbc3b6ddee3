#include "ui/common/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QScrollBar>
#include <QWidget>

namespace {

class TWheelGuard : public QObject {
public:
  using QObject::QObject;

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
      return false;
    if (static_cast<QWidget *>(watched)->hasFocus())
      return false;
    // Ignored, the event goes on to the parents: the scroll area's viewport scrolls.
    event->ignore();
    return true;
  }
};

// One guard for the whole program; a filter serves any number of controls.
TWheelGuard *Guard() {
  static TWheelGuard *const guard = new TWheelGuard;
  return guard;
}

} // namespace

void GuardWheel(QWidget *control) {
  // Qt::WheelFocus (a combo box's own) would hand it the focus on the first turn.
  if (control->focusPolicy() == Qt::WheelFocus)
    control->setFocusPolicy(Qt::StrongFocus);
  control->removeEventFilter(Guard());
  control->installEventFilter(Guard());
}

void GuardWheelWithin(QWidget *page) {
  for (QWidget *child : page->findChildren<QWidget *>())
    // A scroll bar (a table's) moves a view, not a value: it keeps its wheel.
    if (qobject_cast<QComboBox *>(child) || qobject_cast<QAbstractSpinBox *>(child) ||
        (qobject_cast<QAbstractSlider *>(child) && !qobject_cast<QScrollBar *>(child)))
      GuardWheel(child);
}

/*
 * Gives Qt its own accessible interfaces for two widget classes. InstallAccessibleInterfaces
 * registers MakeInterface as a factory; Qt calls it with a class name when an object's interface
 * is first asked for, and a null result leaves the object to other factories. The drive selector's
 * interface keeps no state and reads the combo box at each query, so its value and its open or
 * closed state are current.
 */
#include "ui/Accessibility.h"

#include "ui/Browser.h"
#include "ui/Layout.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

// The drive selector as a combo box: named by its accessible name, its value the text of the
// selected entry, and the drop-down list its one child.
class TDriveSelectorAccessible : public QAccessibleWidget {
public:
  explicit TDriveSelectorAccessible(QComboBox *combo)
      : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value)
      return Combo()->currentText();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    const bool open = Combo()->view()->isVisible();
    state.expandable = true;
    state.expanded = open;
    state.collapsed = !open;
    return state;
  }

  int childCount() const override { return 1; }
  QAccessibleInterface *child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
  }
  // Compares the objects behind the interfaces, not the interface pointers, and gives -1 for
  // anything but the list, matching child().
  int indexOfChild(const QAccessibleInterface *child) const override {
    return child != nullptr && child->object() == Combo()->view() ? 0 : -1;
  }

  QStringList actionNames() const override { return {showMenuAction()}; }
  void doAction(const QString &action) override {
    if (action != showMenuAction())
      return;
    // One action both opens and closes the list, depending on whether it is showing.
    if (Combo()->view()->isVisible())
      Combo()->hidePopup();
    else
      Combo()->showPopup();
  }

private:
  // The cast holds because MakeInterface builds this class only for a TDriveComboBox.
  QComboBox *Combo() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *MakeInterface(const QString &className, QObject *object) {
  if (object == nullptr || !object->isWidgetType())
    return nullptr;
  if (className == QLatin1String(TDriveComboBox::staticMetaObject.className()))
    return new TDriveSelectorAccessible(static_cast<QComboBox *>(object));
  if (className == QLatin1String(TImage::staticMetaObject.className()))
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
  return nullptr;
}

} // namespace

void InstallAccessibleInterfaces() {
  // A local static is initialised once, so later calls do not register the factory again.
  static const bool Installed = [] {
    QAccessible::installFactory(&MakeInterface);
    return true;
  }();
  (void)Installed;
}

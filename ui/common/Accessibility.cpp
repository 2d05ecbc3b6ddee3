#include "ui/common/Accessibility.h"

#include "ui/browser/Browser.h"
#include "ui/chart/ChartView.h"
#include "ui/main/Layout.h"
#include "ui/main/QuorvelMain.h"
#include "ui/study/ReadOut.h"
#include "ui/study/StudyWindow.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QRect>

namespace {

// Read-only text without a caret: what the interface's Whole() says.
class TReadOnlyText : public QAccessibleTextInterface {
public:
  QString text(int start, int end) const override { return Whole().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Whole().size()); }
  void selection(int, int *start, int *end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint &) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int *start, int *end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

private:
  virtual QString Whole() const = 0;
};

// A combo box named by its accessible name (Qt's own interface names it by the entry it shows
// on Linux), its value the text of the selected entry, and the drop-down list its one child.
// Over AT-SPI a combo box has no value of its own: a screen reader reads the chosen entry as
// its text and as the selected item of its list, so both are kept to the entry.
// The interface is made once, maybe before the name is given: the name is read when asked.
class TNamedComboAccessible : public QAccessibleWidget, public TReadOnlyText {
public:
  explicit TNamedComboAccessible(QComboBox *combo)
      : QAccessibleWidget(combo, QAccessible::ComboBox) {
    // The list selects the entry only when it drops down; until then it is kept here.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [combo] { SelectInList(combo); });
    SelectInList(combo);
  }

  void *interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value ||
        (kind == QAccessible::Name && Combo()->accessibleName().isEmpty()))
      return Combo()->currentText(); // one without a name is known by its entry, as in Qt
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
  int indexOfChild(const QAccessibleInterface *child) const override {
    return child != nullptr && child->object() == Combo()->view() ? 0 : -1;
  }

  QStringList actionNames() const override { return {showMenuAction()}; }
  void doAction(const QString &action) override {
    if (action != showMenuAction())
      return;
    if (Combo()->view()->isVisible())
      Combo()->hidePopup();
    else
      Combo()->showPopup();
  }

private:
  QComboBox *Combo() const { return static_cast<QComboBox *>(widget()); }
  QString Whole() const override { return Combo()->currentText(); }

  static void SelectInList(QComboBox *combo) {
    QItemSelectionModel *selection = combo->view()->selectionModel();
    if (selection == nullptr)
      return;
    const QModelIndex entry =
        combo->model()->index(combo->currentIndex(), combo->modelColumn(), combo->rootModelIndex());
    if (entry.isValid())
      selection->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    else
      selection->clear();
  }
};

// A read-out: static text named by its caption, whose whole text is its value, its
// description and its text (also where the widget shows it elided).
class TReadOutAccessible : public QAccessibleWidget, public TReadOnlyText {
public:
  explicit TReadOutAccessible(TReadOut *readOut)
      : QAccessibleWidget(readOut, QAccessible::StaticText) {}

  void *interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value || kind == QAccessible::Description)
      return Whole();
    return QAccessibleWidget::text(kind);
  }

private:
  QString Whole() const override { return static_cast<const TReadOut *>(object())->Text(); }
};

bool Is(const QString &className, const QMetaObject &type) {
  return className == QLatin1String(type.className());
}

QAccessibleInterface *MakeInterface(const QString &className, QObject *object) {
  if (object == nullptr || !object->isWidgetType())
    return nullptr;
  auto *widget = static_cast<QWidget *>(object);
  // Qt's own interface stays for combo boxes that can be typed into (the text field is its
  // child).
  if (Is(className, TDriveComboBox::staticMetaObject) ||
      (Is(className, QComboBox::staticMetaObject) &&
       !static_cast<QComboBox *>(object)->isEditable()))
    return new TNamedComboAccessible(static_cast<QComboBox *>(object));
  if (Is(className, TImage::staticMetaObject))
    return new QAccessibleWidget(widget, QAccessible::Graphic);
  // The two windows are frames to a screen reader, not fillers.
  if (Is(className, TForm1::staticMetaObject) || Is(className, TStudyWindow::staticMetaObject))
    return new QAccessibleWidget(widget, QAccessible::Window);
  if (Is(className, TChartView::staticMetaObject))
    return new QAccessibleWidget(widget, QAccessible::Chart);
  if (Is(className, TReadOut::staticMetaObject))
    return new TReadOutAccessible(static_cast<TReadOut *>(object));
  return nullptr;
}

} // namespace

void InstallAccessibleInterfaces() {
  static const bool Installed = [] {
    QAccessible::installFactory(&MakeInterface);
    return true;
  }();
  (void)Installed;
}

namespace {
std::function<void(QAccessibleEvent &)> &Watch() {
  static std::function<void(QAccessibleEvent &)> watch;
  return watch;
}
} // namespace

void Announce(QAccessibleEvent &event) {
  if (Watch())
    Watch()(event);
  QAccessible::updateAccessibility(&event);
}

void WatchAnnouncements(std::function<void(QAccessibleEvent &)> watch) {
  Watch() = std::move(watch);
}

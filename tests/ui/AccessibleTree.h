// Walks a window's tree of accessible interfaces (Qt's own, as a screen reader gets them over
// AT-SPI) and checks each control against a table: its role, its name and the text it gives
// (value, description, or the text interface). A control that can take the focus but is not in
// the table fails the walk, and so does a row of the table that the walk never met.
#pragma once

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

struct TAccessibleRow {
  QAccessible::Role Role;
  QString Name;
  // What the control reads as: its value (fields, combo boxes, read-outs) or, for the chart,
  // its description. Not checked when null.
  QString Text;
  QAccessible::Text TextKind = QAccessible::Value;
};

using TAccessibleTable = std::map<QString, TAccessibleRow>; // by object name

// A selector over AT-SPI, where a combo box has no value of its own: a screen reader reads the
// chosen entry as its text and as the one selected item of its list.
inline void CheckChoice(QAccessibleInterface *face, const QString &entry) {
  QAccessibleTextInterface *text = face->textInterface();
  ASSERT_NE(text, nullptr) << "no text interface";
  EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), entry.toStdString());
  ASSERT_EQ(face->childCount(), 1);
  QAccessibleInterface *list = face->child(0);
  ASSERT_NE(list, nullptr);
  QStringList selected;
  if (QAccessibleTableInterface *table = list->tableInterface())
    for (QAccessibleInterface *cell : table->selectedCells())
      selected << cell->text(QAccessible::Name);
  EXPECT_EQ(selected.join(QLatin1Char('|')).toStdString(), entry.toStdString())
      << "the list does not select the chosen entry";
}

inline void CheckRow(QAccessibleInterface *face, const QString &object, const TAccessibleRow &row) {
  SCOPED_TRACE(object.toStdString());
  EXPECT_EQ(face->role(), row.Role);
  EXPECT_EQ(face->text(QAccessible::Name).toStdString(), row.Name.toStdString());
  if (row.Text.isNull())
    return;
  EXPECT_EQ(face->text(row.TextKind).toStdString(), row.Text.toStdString());
  // Static text that changes is also readable whole through the text interface.
  if (row.Role == QAccessible::StaticText) {
    QAccessibleTextInterface *text = face->textInterface();
    ASSERT_NE(text, nullptr) << "no text interface";
    EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), row.Text.toStdString());
    EXPECT_EQ(face->text(QAccessible::Description).toStdString(), row.Text.toStdString());
  }
  if (row.Role == QAccessible::ComboBox)
    CheckChoice(face, row.Text);
}

inline void WalkAccessibleTree(QWidget *window, const TAccessibleTable &table) {
  std::set<QString> met;
  std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *face) {
    auto *widget = qobject_cast<QWidget *>(face->object());
    if (widget && widget->window() != window)
      return;
    const QString object = widget ? widget->objectName() : QString();
    if (const auto row = table.find(object); widget && row != table.end()) {
      EXPECT_TRUE(met.insert(object).second) << "met twice: " << object.toStdString();
      CheckRow(face, object, row->second);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
      EXPECT_EQ(face->role(), QAccessible::StaticText);
      EXPECT_EQ(face->text(QAccessible::Name), QString(label->text()).remove(QLatin1Char('&')));
    } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
      EXPECT_EQ(face->role(), QAccessible::Grouping);
      EXPECT_EQ(face->text(QAccessible::Name), box->title());
    } else if (widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()) {
      ADD_FAILURE() << "a control that takes the focus is not in the table: "
                    << widget->metaObject()->className() << " " << object.toStdString() << " \""
                    << face->text(QAccessible::Name).toStdString() << "\"";
    }
    // The rows of tables and lists and the entries of combo boxes are their own business.
    const QAccessible::Role role = face->role();
    if (role == QAccessible::Table || role == QAccessible::List || role == QAccessible::ComboBox ||
        role == QAccessible::ScrollBar)
      return;
    for (int i = 0; i < face->childCount(); ++i)
      if (QAccessibleInterface *child = face->child(i))
        walk(child);
  };
  QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
  ASSERT_NE(root, nullptr);
  walk(root);
  for (const auto &[object, row] : table)
    EXPECT_TRUE(met.count(object)) << "not in the accessible tree: " << object.toStdString();
}

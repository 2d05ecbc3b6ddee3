// The study window's tables of quantities: built as high as their rows and as wide as every
// text they may show, filled without measuring a column at each item, and the sensitivities'
// bars, and the groups' choice boxes; with the study's texts (UTF-8) as QString, which every
// part of the window writes.
#pragma once

#include "ui/study/StudyContent.h"

#include <QHeaderView>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;

inline QString Q(const std::string &text) { return QString::fromStdString(text); }
inline QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A table of quantities as high as its rows: at least `Reserved` of them whatever it holds,
// and each as high as its text, which wraps where a reason stands in place of a number.
class TQuantityTable : public QTableWidget {
public:
  TQuantityTable(int columns, int reserved, QWidget *parent)
      : QTableWidget(0, columns, parent), Reserved(reserved) {}

  QSize minimumSizeHint() const override {
    int rows = 0;
    for (int row = 0; row < rowCount(); ++row)
      rows += rowHeight(row);
    rows = std::max(rows, Reserved * verticalHeader()->defaultSectionSize());
    return {minimumWidth(), horizontalHeader()->sizeHint().height() + rows + 2 * frameWidth()};
  }
  QSize sizeHint() const override { return minimumSizeHint(); }

  // After new texts or a new width: rows as high as their texts, and the table as high as
  // the rows.
  void FitRows() {
    resizeRowsToContents();
    if (minimumSizeHint().height() != LastHeight) {
      LastHeight = minimumSizeHint().height();
      setMinimumHeight(LastHeight);
    }
  }

protected:
  void resizeEvent(QResizeEvent *event) override {
    QTableWidget::resizeEvent(event);
    FitRows();
  }

private:
  int Reserved;
  int LastHeight = -1;
};

// A table of quantities with the window's look: `headers` name its columns, `reservedRows`
// are kept whatever it holds.
TQuantityTable *NewTable(QWidget *parent, const char *name, const QString &accessibleName,
                         const QStringList &headers, int reservedRows);

// A choice between `items`, named `name` for the tests and `accessibleName` for screen
// readers.
QComboBox *NewChoice(QWidget *parent, const char *name, const QString &accessibleName,
                     const QStringList &items);

// A field whose text is refused, marked where it was typed: an error sign at the end of a
// line edit (the action "RefusedMark"), a red frame around a text box, the reason as its
// accessible description and tooltip, and the property "refused"; an empty reason takes the
// mark off again.
void MarkRefused(QWidget *field, const QString &reason);
// The label under a group that says why its fields are refused, hidden while none is; the
// reasons are its text and its accessible description.
QLabel *NewReasonLabel(QWidget *parent, const char *name, const QString &accessibleName);
void ShowReason(QLabel *label, const QStringList &reasons);

// The texts of the first column.
QStringList CaptionsOf(const QTableWidget *table);

// A table wide enough for its captions, for any text that its other columns may show and for
// its headers, so that no text in it is ever cut. `columns` holds, for each column from the
// second on, every text it may show, or nothing for a column of fixed width.
void KeepColumnsInView(QTableWidget *table, const QStringList &captions,
                       const std::vector<QStringList> &columns);

// Columns that fit their contents are measured once when a fill ends: while it lasts they
// keep their width, since the view measures a whole column again at each item changed.
class TColumnFitPaused {
public:
  explicit TColumnFitPaused(QTableWidget *table) : Header(table->horizontalHeader()) {
    for (int column = 0; column < Header->count(); ++column)
      if (Header->sectionResizeMode(column) == QHeaderView::ResizeToContents) {
        Paused.push_back(column);
        Header->setSectionResizeMode(column, QHeaderView::Interactive);
      }
  }
  ~TColumnFitPaused() {
    for (const int column : Paused)
      Header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  TColumnFitPaused(const TColumnFitPaused &) = delete;
  TColumnFitPaused &operator=(const TColumnFitPaused &) = delete;

private:
  QHeaderView *Header;
  std::vector<int> Paused;
};

// Writes the quantities into the table, one per row, into the items it has. A value is read
// out with its caption and unit ("Maximum Pressure: 8.547 kgf/cm2"), and announced when it
// changes.
void FillTable(QTableWidget *table, const std::vector<TQuantity> &lines);

// The size of a sensitivity against the largest, as a bar that stands out at 3:1 or better
// from its row in any palette: the highlight colour where it does, else the text's; on a
// selected row the highlighted text's. The item's accessible text says the same in words.
class TBarDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
};

#include "ui/study/StudyTables.h"

#include "ui/common/Accessibility.h"
#include "ui/study/Contrast.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cctype>

TQuantityTable *NewTable(QWidget *parent, const char *name, const QString &accessibleName,
                         const QStringList &headers, int reservedRows) {
  auto *table = new TQuantityTable(int(headers.size()), reservedRows, parent);
  table->setObjectName(QLatin1String(name));
  table->setAccessibleName(accessibleName);
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Tab leaves the table for the next control instead of walking its cells.
  table->setTabKeyNavigation(false);
  // Captions and units as wide as their texts; the values take the rest, a reason wrapping
  // onto a second line where a number would stand.
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  table->setWordWrap(true);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->verticalHeader()->setMinimumSectionSize(table->fontMetrics().height() + 6);
  // Never scrolled on its own: the table is as large as its rows and texts (see
  // TQuantityTable and KeepColumnsInView), and the window scrolls as a whole where the
  // screen is smaller than that.
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return table;
}

QComboBox *NewChoice(QWidget *parent, const char *name, const QString &accessibleName,
                     const QStringList &items) {
  auto *box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->addItems(items);
  box->setAccessibleName(accessibleName);
  return box;
}

void MarkRefused(QWidget *field, const QString &reason) {
  const bool refused = !reason.isEmpty();
  if (field->property("refused").toBool() == refused && field->accessibleDescription() == reason)
    return;
  field->setProperty("refused", refused);
  // A sign, not a colour of the text: it reads on every palette and for the colour blind,
  // beside the reason spelled out under the group. Neither sign changes the field's size, so
  // nothing around it moves as the text is refused and put right.
  if (auto *edit = qobject_cast<QLineEdit *>(field)) {
    QAction *mark = edit->findChild<QAction *>(QStringLiteral("RefusedMark"));
    if (refused && !mark) {
      mark = edit->addAction(edit->style()->standardIcon(QStyle::SP_MessageBoxCritical),
                             QLineEdit::TrailingPosition);
      mark->setObjectName(QStringLiteral("RefusedMark"));
    }
    if (mark) {
      mark->setVisible(refused);
      mark->setToolTip(reason);
    }
  } else {
    field->setStyleSheet(refused ? QStringLiteral("%1 { border: 1px solid #d01010; }")
                                       .arg(QLatin1String(field->metaObject()->className()))
                                 : QString());
  }
  field->setAccessibleDescription(reason);
  field->setToolTip(reason);
}

QLabel *NewReasonLabel(QWidget *parent, const char *name, const QString &accessibleName) {
  auto *label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setAccessibleName(accessibleName);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setVisible(false);
  return label;
}

void ShowReason(QLabel *label, const QStringList &reasons) {
  const QString text = reasons.join(QLatin1Char('\n'));
  if (label->text() != text) {
    label->setText(text);
    label->setAccessibleDescription(text);
  }
  label->setVisible(!text.isEmpty());
}

QStringList CaptionsOf(const QTableWidget *table) {
  QStringList captions;
  for (int row = 0; row < table->rowCount(); ++row)
    if (const QTableWidgetItem *item = table->item(row, 0))
      captions << item->text();
  return captions;
}

void KeepColumnsInView(QTableWidget *table, const QStringList &captions,
                       const std::vector<QStringList> &columns) {
  const QFontMetrics metrics(table->font());
  const int padding = 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
  auto widest = [&](const QStringList &texts) {
    int width = 0;
    for (const QString &text : texts)
      width = std::max(width, metrics.horizontalAdvance(text) + padding);
    return width;
  };
  const QHeaderView *header = table->horizontalHeader();
  int width = 2 * table->frameWidth() + std::max(widest(captions), header->sectionSizeHint(0));
  for (int column = 1; column < table->columnCount(); ++column) {
    const QStringList &texts = columns[std::size_t(column - 1)];
    width += texts.isEmpty() ? table->columnWidth(column)
                             : std::max(widest(texts), header->sectionSizeHint(column));
  }
  table->setMinimumWidth(width);
}

namespace {

// Tells screen readers that a cell of `table` reads differently now.
void AnnounceCell(QTableWidget *table, int row, int column) {
  QAccessibleInterface *face = QAccessible::queryAccessibleInterface(table);
  QAccessibleTableInterface *cells = face ? face->tableInterface() : nullptr;
  if (QAccessibleInterface *cell = cells ? cells->cellAt(row, column) : nullptr) {
    QAccessibleEvent event(cell, QAccessible::NameChanged);
    Announce(event);
  }
}

} // namespace

void FillTable(QTableWidget *table, const std::vector<TQuantity> &lines) {
  const TColumnFitPaused paused(table);
  table->setRowCount(int(lines.size()));
  for (int row = 0; row < int(lines.size()); ++row) {
    const TQuantity &q = lines[std::size_t(row)];
    const QString texts[] = {Q(q.Caption), Q(q.Value), Q(q.Unit)};
    for (int column = 0; column < 3; ++column) {
      QTableWidgetItem *item = table->item(row, column);
      if (!item) {
        item = new QTableWidgetItem;
        if (column == 1)
          item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
      }
      if (item->text() != texts[column])
        item->setText(texts[column]);
    }
    // A reason in place of a number goes without the unit.
    const bool number = !q.Value.empty() && (std::isdigit(static_cast<unsigned char>(q.Value[0])) ||
                                             (q.Value.size() > 1 && q.Value[0] == '-'));
    const QString spoken =
        texts[0] + QStringLiteral(": ") + texts[1] +
        (!number || q.Unit.empty() || q.Unit == "-" ? QString() : QLatin1Char(' ') + texts[2]);
    QTableWidgetItem *value = table->item(row, 1);
    // A reason is shown in the cell as far as the column lets it (the column is as wide as
    // the widest number, so a long reason is elided): the whole of it is the tooltip.
    if (const QString tip = number || q.Value == "-" ? QString() : texts[1];
        value->toolTip() != tip)
      value->setToolTip(tip);
    if (value->data(Qt::AccessibleTextRole).toString() != spoken) {
      value->setData(Qt::AccessibleTextRole, spoken);
      AnnounceCell(table, row, 1);
    }
  }
}

void TBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const double share = index.data(Qt::UserRole).toDouble();
  QRectF bar = QRectF(option.rect).adjusted(2, 4, -2, -4);
  bar.setWidth(bar.width() * std::clamp(share, 0.0, 1.0));
  const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : option.state & QStyle::State_Active   ? QPalette::Active
                                                                             : QPalette::Inactive;
  const QPalette &p = option.palette;
  const QColor colour =
      option.state & QStyle::State_Selected
          ? StandingOut(p.color(group, QPalette::Highlight),
                        {p.color(group, QPalette::HighlightedText), p.color(group, QPalette::Base)},
                        3)
          : StandingOut(p.color(group, QPalette::Base),
                        {p.color(group, QPalette::Highlight), p.color(group, QPalette::Text)}, 3);
  painter->fillRect(bar, colour);
}

#include "ui/study/StudyWindow.h"

#include "plot/ChartRequest.h"
#include "report/WholeFile.h"
#include "study/Study.h"
#include "ui/chart/ChartView.h"
#include "ui/common/Accessibility.h"
#include "ui/common/Help.h"
#include "ui/common/Platform.h"
#include "ui/study/Contrast.h"
#include "ui/study/ReadOut.h"
#include "ui/study/StudyPlacement.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A design value for its field: enough digits that a change of unit and back keeps it.
QString FieldNumber(double value, char separator) {
  char buf[40];
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 10).ptr;
  QString text = QString::fromLatin1(buf, end - buf);
  return text.replace(QLatin1Char('.'), QLatin1Char(separator));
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

// The widest number the window writes: the least width of a value column.
const QStringList WidestNumber = {QStringLiteral("-8.8888e+888")};

// Every unit a cell of the unit column may show.
QStringList UnitTexts() {
  QStringList texts = {"-", "%", "cm", "rad", "1/s"};
  for (const TUnitInfo &unit : PressureUnits)
    texts << Q(unit.Name);
  for (const TUnitInfo &unit : FlowUnits)
    texts << Q(unit.Name);
  return texts;
}

// The texts of the first column.
QStringList CaptionsOf(const QTableWidget *table) {
  QStringList captions;
  for (int row = 0; row < table->rowCount(); ++row)
    if (const QTableWidgetItem *item = table->item(row, 0))
      captions << item->text();
  return captions;
}

// A table wide enough for its captions, for any text that its other columns may show and for
// its headers, so that no text in it is ever cut. `columns` holds, for each column from the
// second on, every text it may show, or nothing for a column of fixed width.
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

// Tells screen readers that a cell of `table` reads differently now.
void AnnounceCell(QTableWidget *table, int row, int column) {
  QAccessibleInterface *face = QAccessible::queryAccessibleInterface(table);
  QAccessibleTableInterface *cells = face ? face->tableInterface() : nullptr;
  if (QAccessibleInterface *cell = cells ? cells->cellAt(row, column) : nullptr) {
    QAccessibleEvent event(cell, QAccessible::NameChanged);
    Announce(event);
  }
}

// Writes the quantities into the table, one per row, into the items it has. A value is read
// out with its caption and unit ("Maximum Pressure: 8.547 kgf/cm2"), and announced when it
// changes.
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
    if (value->data(Qt::AccessibleTextRole).toString() != spoken) {
      value->setData(Qt::AccessibleTextRole, spoken);
      AnnounceCell(table, row, 1);
    }
  }
}

// The size of a sensitivity against the largest, as a bar that stands out at 3:1 or better
// from its row in any palette: the highlight colour where it does, else the text's; on a
// selected row the highlighted text's. The item's accessible text says the same in words.
class TBarDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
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
            ? StandingOut(
                  p.color(group, QPalette::Highlight),
                  {p.color(group, QPalette::HighlightedText), p.color(group, QPalette::Base)}, 3)
            : StandingOut(p.color(group, QPalette::Base),
                          {p.color(group, QPalette::Highlight), p.color(group, QPalette::Text)}, 3);
    painter->fillRect(bar, colour);
  }
};

} // namespace

TStudyWindow::TStudyWindow(const TFollowedFields &fields, QWidget *parent)
    : QWidget(parent, Qt::Window), Fields(fields) {
  setObjectName(QStringLiteral("StudyWindow"));
  setWindowTitle(QStringLiteral("Quorvel Study"));
  setAccessibleName(windowTitle());
  InstallAccessibleInterfaces();
  AskFileName = [this](const QString &caption, const QString &filter) {
    return QFileDialog::getSaveFileName(this, caption, QString(), filter);
  };
  BuildControls();
  ReadablePlaceholders();
  RestoreSettings(LoadStudySettings());
  for (const TFollowedField &field : Fields)
    connect(field.Edit, &QLineEdit::textChanged, this, &TStudyWindow::Refresh);
  connect(Chart, &TChartView::WhatIfDepthChanged, this, &TStudyWindow::WhatIfChanged);
  qApp->installEventFilter(this);
  Refresh();
}

TStudyWindow::~TStudyWindow() = default;

void TStudyWindow::BuildControls() {
  // Everything scrolls as one where the screen is smaller than the window's least size; on
  // any larger screen the window opens big enough that nothing does.
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Scroll = new QScrollArea(this);
  Scroll->setObjectName(QStringLiteral("StudyScroll"));
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setWidgetResizable(true);
  Scroll->setFocusPolicy(Qt::NoFocus);
  Content = new QWidget;
  Content->setObjectName(QStringLiteral("StudyContent"));
  // Two columns side by side where the window is wide enough for both, else one above the
  // other (a narrow window beside the main window).
  Columns = new QBoxLayout(QBoxLayout::LeftToRight, Content);
  LeftColumn = new QVBoxLayout;
  RightColumn = new QVBoxLayout;
  Columns->addLayout(LeftColumn, 1);
  Columns->addLayout(RightColumn, 1);
  QVBoxLayout *left = LeftColumn, *right = RightColumn;

  left->addWidget(BuildUnitsBox());
  left->addWidget(BuildDesignBox());
  // Two lines kept for the status whether it says anything or not, so that nothing below it
  // moves as it comes and goes.
  StatusLine = new TReadOut(QStringLiteral("Status"), 2, this);
  StatusLine->setObjectName(QStringLiteral("StatusLine"));
  left->addWidget(StatusLine);
  ResultsTable = NewTable(
      this, "ResultsTable", QStringLiteral("Results"),
      {QStringLiteral("Result"), QStringLiteral("Value"), QStringLiteral("Unit")}, ResultCount);
  left->addWidget(ResultsTable, 3);
  VerdictLabel = new TReadOut(QStringLiteral("Verdict"), 3, this);
  VerdictLabel->setObjectName(QStringLiteral("VerdictLabel"));
  left->addWidget(VerdictLabel);
  // Room for the eleven answers and for two reasons that wrap to a second line, so that a
  // die pressure typed later does not push the answers behind the scroll bar.
  AnswersTable =
      NewTable(this, "AnswersTable", QStringLiteral("Design answers"),
               {QStringLiteral("Answer"), QStringLiteral("Value"), QStringLiteral("Unit")}, 13);
  left->addWidget(AnswersTable, 2);
  NotesLabel = new TReadOut(QStringLiteral("Notes"), 3, this);
  NotesLabel->setObjectName(QStringLiteral("NotesLabel"));
  left->addWidget(NotesLabel);
  left->addWidget(BuildButtons());

  Chart = new TChartView(this);
  Chart->setObjectName(QStringLiteral("Chart"));
  Chart->setAccessibleName(QStringLiteral("Chart of the maximum pressure against the pump depth"));
  Chart->setFocusPolicy(Qt::StrongFocus); // its description is read when it has the focus
  ChartMinimumHeight = Chart->minimumHeight();
  right->addWidget(Chart, 3);
  WhatIfLabel = new TReadOut(QStringLiteral("What-if depth"), 2, this);
  WhatIfLabel->setObjectName(QStringLiteral("WhatIfLabel"));
  right->addWidget(WhatIfLabel);
  SensitivityTable = NewTable(
      this, "SensitivityTable", QStringLiteral("Sensitivities of the maximum pressure"),
      {QStringLiteral("Input"), QStringLiteral("d ln Pmax / d ln x"), QStringLiteral("Size")},
      InputCount);
  SensitivityTable->setItemDelegateForColumn(2, new TBarDelegate(SensitivityTable));
  SensitivityTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  SensitivityTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  SensitivityTable->setColumnWidth(2, 120); // the bars' least width
  right->addWidget(SensitivityTable, 2);
  SensitivityNote = new TReadOut(QStringLiteral("Sensitivities"), 1, this);
  SensitivityNote->setObjectName(QStringLiteral("SensitivityNote"));
  right->addWidget(SensitivityNote);
  QStringList inputs;
  for (const TFollowedField &field : Fields)
    inputs << field.Caption;
  KeepColumnsInView(SensitivityTable, inputs, {{QStringLiteral("-88.888")}, {}});
  static_cast<TQuantityTable *>(SensitivityTable)->FitRows();
  Scroll->setWidget(Content);
  outer->setMenuBar(BuildMenus());
  outer->addWidget(Scroll);
  resize(1040, 720); // grown to the columns' needs when it is first placed (MoveBeside)
}

QSize TStudyWindow::ContentMinimum() const {
  // As two columns, whichever way the columns stand now.
  const QSize left = LeftColumn->minimumSize(), right = RightColumn->minimumSize();
  const QMargins margins = Columns->contentsMargins();
  return {left.width() + Columns->spacing() + right.width() + margins.left() + margins.right(),
          std::max(left.height(), right.height()) + margins.top() + margins.bottom()};
}

QSize TStudyWindow::NarrowMinimum() const {
  const QMargins margins = Columns->contentsMargins();
  return {std::max(LeftColumn->minimumSize().width(), RightColumn->minimumSize().width()) +
              margins.left() + margins.right(),
          ContentMinimum().height()};
}

void TStudyWindow::FitColumns() {
  // Judged on the window's width less a scroll bar, which the scroll area has not laid out
  // yet when the window's size changes.
  const int room = width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const auto direction =
      room >= ContentMinimum().width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (Columns->direction() != direction)
    Columns->setDirection(direction);
  // One column: the chart as high as its width asks for, so that it is not drawn small.
  const int chartWidth =
      room - Columns->contentsMargins().left() - Columns->contentsMargins().right();
  Chart->setMinimumHeight(
      direction == QBoxLayout::TopToBottom
          ? std::max(ChartMinimumHeight,
                     static_cast<int>(chartWidth * TChartLayout().Height / TChartLayout().Width))
          : ChartMinimumHeight);
}

void TStudyWindow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  FitColumns();
}

QMenuBar *TStudyWindow::BuildMenus() {
  auto *bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("StudyMenuBar"));
  bar->setAccessibleName(QStringLiteral("Menu bar"));
  auto action = [this](QMenu *menu, const char *name, const QString &text, const QKeySequence &keys,
                       const std::function<void()> &slot) {
    QAction *a = menu->addAction(text, this, slot);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
  };
  QMenu *file = bar->addMenu(QStringLiteral("&File"));
  action(file, "ExportSvgAction", QStringLiteral("Export chart as &SVG..."), {},
         [this] { ExportSvg(); });
  action(file, "ExportPngAction", QStringLiteral("Export chart as &PNG..."), {},
         [this] { ExportPng(); });
  file->addSeparator();
  // Ctrl+C in a text field with a selection copies the selection (see eventFilter).
  action(file, "CopyAction", QStringLiteral("&Copy"), QKeySequence::Copy,
         [this] { CopyToClipboard(); });
  action(file, "CopyCsvAction", QStringLiteral("Copy as CSV &row"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { CopyCsvRowToClipboard(); });
  file->addSeparator();
  action(file, "CloseAction", QStringLiteral("C&lose"), QKeySequence(Qt::CTRL | Qt::Key_W),
         [this] { close(); });
  QMenu *view = bar->addMenu(QStringLiteral("&View"));
  // The units, as the selectors in the window: choosing in either sets both.
  auto units = [&](const QString &title, QComboBox *box) {
    QMenu *menu = view->addMenu(title);
    auto *group = new QActionGroup(menu);
    for (int i = 0; i < box->count(); ++i) {
      QAction *a = menu->addAction(box->itemText(i));
      a->setCheckable(true);
      a->setChecked(i == box->currentIndex());
      group->addAction(a);
      connect(a, &QAction::triggered, box, [box, i] { box->setCurrentIndex(i); });
    }
    connect(box, &QComboBox::currentIndexChanged, menu, [group](int index) {
      if (index >= 0 && index < group->actions().size())
        group->actions()[index]->setChecked(true);
    });
  };
  units(QStringLiteral("&Pressure unit"), PressureUnitBox);
  units(QStringLiteral("&Flow unit"), FlowUnitBox);
  QMenu *help = bar->addMenu(QStringLiteral("&Help"));
  const QList<QAction *> helpActions = HelpActions(this);
  help->addActions(helpActions);
  for (QAction *a : helpActions)
    if (a->objectName() == QLatin1String("ManualAction"))
      a->setShortcut(QKeySequence::HelpContents);
  return bar;
}

QWidget *TStudyWindow::BuildUnitsBox() {
  auto *box = new QGroupBox(QStringLiteral("Units"), this);
  auto *form = new QFormLayout(box);
  PressureUnitBox = new QComboBox(box);
  PressureUnitBox->setObjectName(QStringLiteral("PressureUnitBox"));
  for (const TUnitInfo &unit : PressureUnits)
    PressureUnitBox->addItem(Q(unit.Name));
  FlowUnitBox = new QComboBox(box);
  FlowUnitBox->setObjectName(QStringLiteral("FlowUnitBox"));
  for (const TUnitInfo &unit : FlowUnits)
    FlowUnitBox->addItem(Q(unit.Name));
  MeltDensityEdit = new QLineEdit(box);
  MeltDensityEdit->setObjectName(QStringLiteral("MeltDensityEdit"));
  const std::pair<QString, QWidget *> rows[] = {
      {QStringLiteral("Pressure unit"), PressureUnitBox},
      {QStringLiteral("Flow unit"), FlowUnitBox},
      {QStringLiteral("Melt density (g/cm3)"), MeltDensityEdit}};
  for (const auto &[caption, control] : rows) {
    auto *label = new QLabel(caption, box);
    label->setBuddy(control);
    control->setAccessibleName(caption);
    form->addRow(label, control);
  }
  connect(PressureUnitBox, &QComboBox::currentIndexChanged, this, &TStudyWindow::UnitsChanged);
  connect(FlowUnitBox, &QComboBox::currentIndexChanged, this, &TStudyWindow::UnitsChanged);
  connect(MeltDensityEdit, &QLineEdit::textChanged, this, &TStudyWindow::Refresh);
  return box;
}

QWidget *TStudyWindow::BuildDesignBox() {
  auto *box = new QGroupBox(QStringLiteral("The die and the line"), this);
  auto *form = new QFormLayout(box);
  DiePressureEdit = new QLineEdit(box);
  DiePressureEdit->setObjectName(QStringLiteral("DiePressureEdit"));
  DiePressureEdit->setPlaceholderText(QStringLiteral("above the vent's pressure"));
  MeasuredOutputEdit = new QLineEdit(box);
  MeasuredOutputEdit->setObjectName(QStringLiteral("MeasuredOutputEdit"));
  DiePressureLabel = new QLabel(box);
  DiePressureLabel->setBuddy(DiePressureEdit);
  MeasuredOutputLabel = new QLabel(box);
  MeasuredOutputLabel->setBuddy(MeasuredOutputEdit);
  form->addRow(DiePressureLabel, DiePressureEdit);
  form->addRow(MeasuredOutputLabel, MeasuredOutputEdit);
  // The verdict and the answers on the exact pump zone, or on the report's closed form as
  // before 1.3.0 (the batch command's --answer-model).
  AnswerModelBox = new QComboBox(box);
  AnswerModelBox->setObjectName(QStringLiteral("AnswerModelBox"));
  AnswerModelBox->addItem(QStringLiteral("exact pump zone"));
  AnswerModelBox->addItem(QStringLiteral("closed form (the report's)"));
  auto *modelLabel = new QLabel(QStringLiteral("Answers on"), box);
  modelLabel->setBuddy(AnswerModelBox);
  AnswerModelBox->setAccessibleName(QStringLiteral("Answers on"));
  form->addRow(modelLabel, AnswerModelBox);
  connect(DiePressureEdit, &QLineEdit::textChanged, this, &TStudyWindow::Refresh);
  connect(MeasuredOutputEdit, &QLineEdit::textChanged, this, &TStudyWindow::Refresh);
  connect(AnswerModelBox, &QComboBox::currentIndexChanged, this, &TStudyWindow::Refresh);
  return box;
}

QWidget *TStudyWindow::BuildButtons() {
  auto *row = new QWidget(this);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  CopyButton = new QPushButton(QStringLiteral("&Copy"), row);
  CopyButton->setObjectName(QStringLiteral("CopyButton"));
  CopyButton->setAccessibleName(QStringLiteral("Copy every quantity"));
  ExportSvgButton = new QPushButton(QStringLiteral("Export chart as &SVG..."), row);
  ExportSvgButton->setObjectName(QStringLiteral("ExportSvgButton"));
  ExportSvgButton->setAccessibleName(QStringLiteral("Export the chart as SVG"));
  ExportPngButton = new QPushButton(QStringLiteral("Export chart as &PNG..."), row);
  ExportPngButton->setObjectName(QStringLiteral("ExportPngButton"));
  ExportPngButton->setAccessibleName(QStringLiteral("Export the chart as PNG"));
  for (QPushButton *button : {CopyButton, ExportSvgButton, ExportPngButton}) {
    button->setAutoDefault(false);
    layout->addWidget(button);
  }
  connect(CopyButton, &QPushButton::clicked, this, &TStudyWindow::CopyToClipboard);
  connect(ExportSvgButton, &QPushButton::clicked, this, &TStudyWindow::ExportSvg);
  connect(ExportPngButton, &QPushButton::clicked, this, &TStudyWindow::ExportPng);
  return row;
}

namespace {

// A flow can be shown in the unit: kg/h needs the melt density.
bool FlowKnown(const TUnits &units) {
  return units.Flow != TFlowUnit::fuKgH || units.MeltDensity > 0;
}

// The number a design field holds, when it is a positive one.
std::optional<double> PositiveNumber(const QLineEdit *edit, char separator) {
  const auto value = TextToNumber(edit->text().toUtf8().toStdString(), separator);
  return value && *value > 0 && std::isfinite(*value) ? value : std::nullopt;
}

// A design field's value taken to the model's unit by `convert`: an empty field is "not
// given" (0); a text that is not a positive number there is named in `problems`, in the batch
// command's words, and not given either.
template <class TConvert>
double DesignValue(const QLineEdit *edit, const QString &caption, char separator,
                   QStringList &problems, TConvert convert) {
  if (edit->text().isEmpty())
    return 0;
  if (const auto value = PositiveNumber(edit, separator))
    if (const double converted = convert(*value); converted > 0 && std::isfinite(converted))
      return converted;
  problems << QStringLiteral("\"%1\" is not a positive number: \"%2\"").arg(caption, edit->text());
  return 0;
}

// A positive number in the field rewritten through `convert`; anything else stays as typed.
template <class TConvert> void ConvertField(QLineEdit *edit, char separator, TConvert convert) {
  const auto value = PositiveNumber(edit, separator);
  if (!value)
    return;
  const double converted = convert(*value);
  if (converted > 0 && std::isfinite(converted)) {
    const QSignalBlocker block(edit);
    edit->setText(FieldNumber(converted, separator));
  }
}

} // namespace

TStudyCase TStudyWindow::CaseNow(QStringList &problems) {
  TStudyCase c;
  c.Separator = CurrentDecimalSeparator();
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    c.Texts[i] = Fields[i].Edit->text().toUtf8().toStdString();
    c.Captions[i] = Fields[i].Caption.toStdString();
  }
  c.Units = Units;
  auto same = [](double v) { return v; };
  const double density = DesignValue(MeltDensityEdit, QStringLiteral("Melt density (g/cm3)"),
                                     c.Separator, problems, same);
  c.HasDensity = density > 0;
  c.Units.MeltDensity = density;
  c.Question.DiePressure =
      DesignValue(DiePressureEdit, DiePressureLabel->text(), c.Separator, problems,
                  [&c](double v) { return c.Units.FromPressure(v); });
  // In kg/h without a density the output is kept as typed, and not given (the status line
  // asks for the density).
  const double output =
      DesignValue(MeasuredOutputEdit, MeasuredOutputLabel->text(), c.Separator, problems,
                  [&c](double v) { return FlowKnown(c.Units) ? c.Units.FromFlow(v) : v; });
  c.Question.MeasuredOutput = FlowKnown(c.Units) ? output : 0;
  c.Question.Model = static_cast<TAnswerModel>(AnswerModelBox->currentIndex());
  return c;
}

void TStudyWindow::RestoreSettings(const TStudySettings &settings) {
  const char separator = CurrentDecimalSeparator();
  Units = settings.Units;
  const QSignalBlocker blockPressure(PressureUnitBox), blockFlow(FlowUnitBox);
  PressureUnitBox->setCurrentIndex(int(Units.Pressure));
  FlowUnitBox->setCurrentIndex(int(Units.Flow));
  ShowDesignCaptions();
  const QSignalBlocker blockDensity(MeltDensityEdit), blockDie(DiePressureEdit),
      blockOutput(MeasuredOutputEdit), blockModel(AnswerModelBox);
  AnswerModelBox->setCurrentIndex(int(settings.Model));
  if (Units.MeltDensity > 0)
    MeltDensityEdit->setText(FieldNumber(Units.MeltDensity, separator));
  if (settings.DiePressure > 0)
    DiePressureEdit->setText(FieldNumber(Units.ToPressure(settings.DiePressure), separator));
  if (settings.MeasuredOutput > 0 && FlowKnown(Units))
    MeasuredOutputEdit->setText(FieldNumber(Units.ToFlow(settings.MeasuredOutput), separator));
  else if (settings.MeasuredOutputAsTyped > 0)
    MeasuredOutputEdit->setText(FieldNumber(settings.MeasuredOutputAsTyped, separator));
  if (!settings.Geometry.isEmpty())
    HasPlace = restoreGeometry(settings.Geometry);
}

namespace {

// The frame around a top-level widget as the window system drew it; none before it has
// been shown.
QMargins FrameOf(const QWidget *window) {
  const QRect frame = window->frameGeometry(), client = window->geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

} // namespace

bool TStudyWindow::MoveBeside(const QWidget *main) {
  const QScreen *screen = main->screen();
  if (!screen)
    return false;
  if (isMaximized() || isFullScreen())
    return true; // the user's choice, which covers everything
  // Sizes as they will be once shown: the style's fonts and margins are in place only after
  // the polish that showing does.
  ensurePolished();
  Columns->activate();
  // Until this window has a frame of its own, it will have one like the main window's.
  const QMargins own = FrameOf(this);
  const QMargins frame = own.isNull() ? FrameOf(main) : own;
  const QSize minimum = NarrowMinimum().grownBy(frame);
  const QRect area = screen->availableGeometry();
  // A new window asks for room for its two columns side by side (more with a larger font).
  const QSize preferred = size().expandedTo(
      ContentMinimum() + QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this), 0));
  const TStudyPlacement place =
      HasPlace ? KeepOrPlace(area, main->frameGeometry(), geometry().marginsAdded(frame), minimum)
               : PlaceBeside(area, main->frameGeometry(), preferred.grownBy(frame), minimum);
  resize(place.Frame.size().shrunkBy(frame));
  move(place.Frame.topLeft()); // a window's position is that of its frame
  HasPlace = true;
  return place.Covers;
}

void TStudyWindow::ShowDesignCaptions() {
  const QString p = Q(Units.PressureName()), f = Q(Units.FlowName());
  DiePressureLabel->setText(QStringLiteral("Die pressure (%1)").arg(p));
  DiePressureEdit->setAccessibleName(DiePressureLabel->text());
  MeasuredOutputLabel->setText(QStringLiteral("Measured output (%1)").arg(f));
  MeasuredOutputEdit->setAccessibleName(MeasuredOutputLabel->text());
}

void TStudyWindow::UnitsChanged() {
  // What the fields say stays what it is: a number is written anew in the new unit where
  // there is a conversion (kg/h has one only with a density); anything else stays as typed.
  const char separator = CurrentDecimalSeparator();
  QStringList ignored;
  const TUnits before = CaseNow(ignored).Units; // with the density the field gives
  TUnits after = before;
  after.Pressure = static_cast<TPressureUnit>(std::max(0, PressureUnitBox->currentIndex()));
  after.Flow = static_cast<TFlowUnit>(std::max(0, FlowUnitBox->currentIndex()));
  ConvertField(DiePressureEdit, separator,
               [&](double v) { return after.ToPressure(before.FromPressure(v)); });
  if (FlowKnown(before) && FlowKnown(after))
    ConvertField(MeasuredOutputEdit, separator,
                 [&](double v) { return after.ToFlow(before.FromFlow(v)); });
  Units.Pressure = after.Pressure;
  Units.Flow = after.Flow;
  ShowDesignCaptions();
  Refresh();
}

void TStudyWindow::SaveSettings(bool open) {
  QStringList ignored;
  const TStudyCase c = CaseNow(ignored);
  TStudySettings settings;
  settings.Units = c.Units;
  settings.DiePressure = c.Question.DiePressure;
  settings.MeasuredOutput = c.Question.MeasuredOutput;
  if (!FlowKnown(c.Units))
    settings.MeasuredOutputAsTyped = PositiveNumber(MeasuredOutputEdit, c.Separator).value_or(0);
  settings.Model = c.Question.Model;
  settings.Geometry = saveGeometry();
  settings.Open = open;
  SaveStudySettings(settings);
}

void TStudyWindow::Refresh() {
  QStringList problems;
  const TStudyCase c = CaseNow(problems);
  Case = c;
  Current = StudyViewFor(c);
  if (!Current.Status.empty())
    problems.prepend(Q(Current.Status));
  if (Current.HasCase) {
    // Built as the batch command builds its chart, so an exported SVG has its bytes.
    const std::optional<double> die =
        c.Question.DiePressure > 0 ? std::optional(c.Question.DiePressure) : std::nullopt;
    Chart->SetDecimalSeparator(c.Separator); // the read-out and the description
    TChartRequest request = ChartRequestFor(Current.In, Units, die, c.Question.Model);
    request.Colours = ScreenChartColours; // the export keeps the batch command's (SvgText)
    Chart->SetRequest(request);
    if (const QString problem = Chart->Problem(); !problem.isEmpty())
      problems << QStringLiteral("The chart cannot be drawn: %1").arg(problem);
  } else {
    Chart->SetStale(true); // the last chart stays, greyed, until the fields give a case
  }
  Chart->setAccessibleDescription(Chart->Description());
  CaseProblems = problems.join(QLatin1Char('\n'));
  ShowTables();
  ShowSensitivity();
  ShowWhatIf();
  ShowStatus();
}

void TStudyWindow::ShowStatus() {
  QStringList lines;
  if (!CaseProblems.isEmpty())
    lines << CaseProblems;
  if (!ExportNote.isEmpty())
    lines << ExportNote;
  StatusLine->SetText(lines.join(QLatin1Char('\n')));
}

void TStudyWindow::ShowTables() {
  FillTable(ResultsTable, Current.Results);
  VerdictLabel->SetText(Q(Current.Verdict));
  FillTable(AnswersTable, Current.Answers);
  ShowNotes();
  static const QStringList units = UnitTexts();
  KeepColumnsInView(ResultsTable, CaptionsOf(ResultsTable), {WidestNumber, units});
  KeepColumnsInView(AnswersTable, CaptionsOf(AnswersTable), {WidestNumber, units});
  static_cast<TQuantityTable *>(ResultsTable)->FitRows();
  static_cast<TQuantityTable *>(AnswersTable)->FitRows();
}

void TStudyWindow::ShowNotes() {
  // The summary's notes on the design answers.
  QStringList notes;
  if (Current.Finished && Case.Question.DiePressure > 0) {
    const char separator = Case.Separator;
    const TCalcResults &res = Current.Run.Res;
    if (Current.Design.MinPumpDepth.Gap == TAnswerGap::agAbovePeak)
      notes << QStringLiteral("No channel depth of the pump zone holds this die: the peak is %1 %2 "
                              "at %3 cm.")
                   .arg(Q(StudyNumber(Units.ToPressure(res.PeakMaxPressure), separator)),
                        Q(Units.PressureName()), Q(StudyNumber(res.OptimumPumpDepth, separator)));
    notes << QStringLiteral("Screw speed: the die's pressure and the pump zone's both grow as "
                            "rpm^n, so the fill does not depend on the screw speed.");
  }
  NotesLabel->SetText(notes.join(QLatin1Char('\n')));
}

void TStudyWindow::ShowSensitivity() {
  // Why the table is empty, where it is.
  SensitivityNote->SetText(
      !Current.Sensitivity.empty() ? QString()
      : !Current.HasCase           ? QStringLiteral("Sensitivities: none, the fields give no case.")
      : !Current.Finished
          ? QStringLiteral("Sensitivities: none, the model did not finish.")
          : QStringLiteral("Sensitivities: none, the maximum pressure is not positive."));
  const char separator = CurrentDecimalSeparator();
  const TColumnFitPaused paused(SensitivityTable);
  SensitivityTable->setRowCount(int(Current.Sensitivity.size()));
  for (int row = 0; row < int(Current.Sensitivity.size()); ++row) {
    const TSensitivityRow &s = Current.Sensitivity[std::size_t(row)];
    // The row's items stay; only what changed is set, so the view repaints no more.
    if (!SensitivityTable->item(row, 0)) {
      SensitivityTable->setItem(row, 0, new QTableWidgetItem);
      auto *value = new QTableWidgetItem;
      value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      SensitivityTable->setItem(row, 1, value);
      SensitivityTable->setItem(row, 2, new QTableWidgetItem);
    }
    QTableWidgetItem *caption = SensitivityTable->item(row, 0);
    QTableWidgetItem *value = SensitivityTable->item(row, 1);
    QTableWidgetItem *bar = SensitivityTable->item(row, 2);
    if (caption->text() != Fields[s.Field].Caption)
      caption->setText(Fields[s.Field].Caption);
    if (const QString number = Q(StudyNumber(s.Value, separator)); value->text() != number)
      value->setText(number);
    if (bar->data(Qt::UserRole) != QVariant(s.Share))
      bar->setData(Qt::UserRole, s.Share);
    const QString words = QStringLiteral("%1 % of the largest").arg(std::lround(100 * s.Share));
    if (bar->data(Qt::AccessibleTextRole).toString() != words) {
      bar->setData(Qt::AccessibleTextRole, words);
      bar->setToolTip(words);
    }
  }
}

void TStudyWindow::WhatIfChanged(double) {
  ShowWhatIf();
  ShowStatus();
}

void TStudyWindow::ShowWhatIf() {
  WhatIfLines.clear();
  const std::optional<double> depth = Chart->WhatIfDepth();
  if (!depth || !Current.HasCase) {
    WhatIfLabel->SetText(QStringLiteral("Drag along the chart to try another pump depth, or "
                                        "press Left or Right on it (Shift: ten steps)."));
    return;
  }
  const char separator = CurrentDecimalSeparator();
  TInputData in = Current.In;
  in.PumpDepth = *depth;
  const TModelRun run = RunModel(in, {});
  const std::string depthText = StudyNumber(*depth, separator);
  WhatIfLines.push_back({"What-if channel depth of pump zone", depthText, "cm"});
  if (run.Fault) {
    WhatIfLabel->SetText(QStringLiteral("At the what-if depth of %1 cm the model stops: %2.")
                             .arg(Q(depthText), Q(NamesOf(run.Fault->Kind).Phrase)));
    WhatIfLines.push_back({"Maximum pressure at the what-if depth", "-", ""});
    return;
  }
  const std::string pressure = StudyNumber(Units.ToPressure(run.Res.MaxPressure), separator);
  const std::string unit(Units.PressureName());
  WhatIfLabel->SetText(
      QStringLiteral("At the what-if depth of %1 cm the maximum pressure is %2 %3.")
          .arg(Q(depthText), Q(pressure), Q(unit)));
  WhatIfLines.push_back({"Maximum pressure at the what-if depth", pressure, unit});
}

QString TStudyWindow::CopyText() const {
  const char separator = CurrentDecimalSeparator();
  // The case first, so that a pasted line says what it is for: the nine inputs as typed,
  // then the die, the line and the melt.
  std::vector<TQuantity> lines;
  for (std::size_t i = 0; i < Fields.size(); ++i)
    lines.push_back({Fields[i].Caption.toStdString(), Fields[i].Edit->text().toStdString(),
                     std::string(InputFields[i].Unit)});
  auto given = [](const QLineEdit *edit) {
    return edit->text().isEmpty() ? std::string("not given") : edit->text().toStdString();
  };
  lines.push_back({"Die pressure above the vent's pressure", given(DiePressureEdit),
                   std::string(Units.PressureName())});
  lines.push_back({"Measured output", given(MeasuredOutputEdit), std::string(Units.FlowName())});
  lines.push_back({"Melt density", given(MeltDensityEdit), "g/cm3"});
  lines.push_back({"Answers on", AnswerModelBox->currentText().toStdString(), ""});
  lines.insert(lines.end(), Current.Results.begin(), Current.Results.end());
  lines.push_back({"Verdict", Current.Verdict, ""});
  // Every number in a cell of its own: the depth window's two ends on two lines.
  const TDesignAnswers &a = Current.Design;
  const bool window = a.MinPumpDepth.HasValue() && a.MaxPumpDepth.HasValue();
  const std::string low = window ? StudyNumber(a.MinPumpDepth.Value, separator) : "";
  const std::string high = window ? StudyNumber(a.MaxPumpDepth.Value, separator) : "";
  for (const TQuantity &answer : Current.Answers)
    if (window && answer.Value == low + " to " + high) {
      lines.push_back({"Shallowest depth that holds the die", low, answer.Unit});
      lines.push_back({"Deepest depth that holds the die", high, answer.Unit});
    } else {
      lines.push_back(answer);
    }
  for (const TSensitivityRow &s : Current.Sensitivity)
    lines.push_back({"d ln Pmax / d ln (" + Fields[s.Field].Caption.toStdString() + ")",
                     StudyNumber(s.Value, separator), "-"});
  lines.insert(lines.end(), WhatIfLines.begin(), WhatIfLines.end());
  return Q(::CopyText(lines));
}

std::optional<QString> TStudyWindow::CsvRowText() const {
  if (!FlowKnown(Case.Units))
    return std::nullopt;
  TStudy study;
  study.Format = TOutputFormat::ofCsv;
  study.Units = Case.Units;
  study.Question = Case.Question;
  TCaseResult result;
  unsigned known = (1u << InputCount) - 1;
  if (Current.HasCase) {
    result = CaseResultOf(Current.Run);
  } else {
    // As the batch command writes a case whose text was rejected: the inputs before it.
    result.Outcome = TCaseOutcome::coInputRejected;
    known = (1u << Current.RejectedField) - 1;
  }
  std::string text = CsvHeader(study);
  AppendCsvRow(text, Current.In, result, study, known);
  return Q(text);
}

void TStudyWindow::CopyCsvRowToClipboard() {
  if (const auto row = CsvRowText()) {
    QGuiApplication::clipboard()->setText(*row);
    return;
  }
  ExportNote = QStringLiteral("Not copied: give the melt density to write flows in kg/h.");
  ShowStatus();
}

void TStudyWindow::CopyToClipboard() { QGuiApplication::clipboard()->setText(CopyText()); }

bool TStudyWindow::ChartExportable() {
  if (Chart->IsStale())
    // The greyed chart is of an earlier case: written out, it would pass for this one.
    // (The line above it in the status says why the fields give none.)
    ExportNote = QStringLiteral("Not exported: the fields give no case, and the chart shown is "
                                "of the last one.");
  else if (!Chart->Problem().isEmpty())
    ExportNote = QStringLiteral("The chart cannot be drawn: %1").arg(Chart->Problem());
  else
    return true;
  ShowStatus();
  return false;
}

void TStudyWindow::ExportSvg() {
  if (!ChartExportable())
    return;
  WriteChart(QStringLiteral("Export the chart as SVG"), QStringLiteral("SVG images (*.svg)"),
             QStringLiteral("svg"), Chart->SvgText());
}

void TStudyWindow::ExportPng() {
  if (!ChartExportable())
    return;
  const QImage image = Chart->Rendered(2.0);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
    ExportNote = QStringLiteral("The chart cannot be drawn as PNG.");
    ShowStatus();
    return;
  }
  WriteChart(QStringLiteral("Export the chart as PNG"), QStringLiteral("PNG images (*.png)"),
             QStringLiteral("png"), bytes.toStdString());
}

void TStudyWindow::WriteChart(const QString &caption, const QString &filter, const QString &suffix,
                              const std::string &bytes) {
  QString name = AskFileName(caption, filter);
  if (name.isEmpty())
    return; // cancelled
  // A name typed without a suffix gets the filter's, as desktop programs do.
  if (QFileInfo(name).suffix().isEmpty())
    name += (name.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + suffix;
  // Only a regular file: a FIFO or a device could hold the window for ever, and the dialog
  // offers no such thing to save a chart in.
  TWholeFile file;
  int error = file.Open(QFile::encodeName(name).toStdString(), TWholeFileTargets::wtRegularFiles);
  if (error == 0)
    error = file.Write(bytes);
  if (error == 0)
    error = file.Commit();
  if (error == 0)
    ExportNote = QStringLiteral("Wrote %1.").arg(name);
  else if (error == EWOULDBLOCK)
    ExportNote = QStringLiteral("Cannot write %1: a report run is writing that file.").arg(name);
  else
    ExportNote = QStringLiteral("Cannot write %1: %2.")
                     .arg(name, QString::fromLocal8Bit(WholeFileErrorText(error)));
  ShowStatus();
}

void TStudyWindow::closeEvent(QCloseEvent *event) {
  // The user closed it: it stays closed at the next start.
  SaveSettings(false);
  QWidget::closeEvent(event);
}

void TStudyWindow::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LocaleChange)
    Refresh(); // numbers in the new decimal symbol
  if (event->type() == QEvent::PaletteChange)
    ReadablePlaceholders();
}

void TStudyWindow::ReadablePlaceholders() {
  // From the window's palette, which follows the desktop's: the fields' own hold the colour
  // chosen last time.
  const QPalette from = palette();
  for (QLineEdit *edit : {MeltDensityEdit, DiePressureEdit, MeasuredOutputEdit}) {
    QPalette p = edit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      p.setColor(group, QPalette::PlaceholderText,
                 Strengthened(from.color(group, QPalette::PlaceholderText),
                              from.color(group, QPalette::Text), from.color(group, QPalette::Base),
                              4.5));
    edit->setPalette(p);
  }
}

bool TStudyWindow::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress)
    return false;
  auto *widget = qobject_cast<QWidget *>(watched);
  if (!widget || widget->window() != this ||
      !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy))
    return false;
  // A selection in a text field is the user's to copy.
  if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && edit->hasSelectedText())
    return false;
  if (auto *label = qobject_cast<QLabel *>(widget); label && label->hasSelectedText())
    return false;
  CopyToClipboard();
  return true;
}

// The meta-object code beside the class's own, not in one file for every class: start-up then
// maps only the pages of the classes it uses.
#include "moc_StudyWindow.cpp"

// The study window itself: its controls built and laid out in one or two columns, its place
// beside the main window, and its answers to the desktop (close, locale, palette).
#include "ui/study/StudyWindow.h"

#include "ui/chart/ChartView.h"
#include "ui/common/Accessibility.h"
#include "ui/common/Platform.h"
#include "ui/common/WheelGuard.h"
#include "ui/study/Contrast.h"
#include "ui/study/ReadOut.h"
#include "ui/study/StudyDie.h"
#include "ui/study/StudyMelt.h"
#include "ui/study/StudyPlacement.h"
#include "ui/study/StudyTables.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

TStudyWindow::TStudyWindow(const TFollowedFields &fields, QWidget *parent)
    : TStudyWindow(fields, LoadStudySettings(), parent) {}

TStudyWindow::TStudyWindow(const TFollowedFields &fields, const TStudySettings &settings,
                           QWidget *parent)
    : QWidget(parent, Qt::Window), Fields(fields) {
  setObjectName(QStringLiteral("StudyWindow"));
  setWindowTitle(QStringLiteral("Quorvel Study"));
  setAccessibleName(windowTitle());
  InstallAccessibleInterfaces();
  AskFileName = [this](const QString &caption, const QString &filter) {
    return QFileDialog::getSaveFileName(this, caption, QString(), filter);
  };
  AskOpenFileName = [this](const QString &caption, const QString &filter) {
    return QFileDialog::getOpenFileName(this, caption, QString(), filter);
  };
  BuildControls();
  ReadablePlaceholders();
  RestoreSettings(settings);
  for (const TFollowedField &field : Fields)
    connect(field.Edit, &QLineEdit::textChanged, this, &TStudyWindow::Refresh);
  connect(Chart, &TChartView::WhatIfDepthChanged, this, &TStudyWindow::WhatIfChanged);
  // The pinned case's curve goes onto the chart beside the live one's.
  connect(this, &TStudyWindow::PinnedCaseChanged, this, &TStudyWindow::Refresh);
  // Unpin has nothing to do while nothing is pinned.
  const auto unpinnable = [this] {
    if (auto *unpin = findChild<QAction *>(QStringLiteral("UnpinAction")))
      unpin->setEnabled(Pinned.has_value());
  };
  connect(this, &TStudyWindow::PinnedCaseChanged, this, unpinnable);
  unpinnable();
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
  BuildLeftColumn();
  BuildRightColumn();
  GuardWheelWithin(Content); // the wheel scrolls the page, not a choice passing under it
  Scroll->setWidget(Content);
  outer->setMenuBar(BuildMenus());
  outer->addWidget(Scroll);
  resize(1040, 720); // grown to the columns' needs when it is first placed (MoveBeside)
}

void TStudyWindow::BuildLeftColumn() {
  QVBoxLayout *left = LeftColumn;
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
  // Room for the thirteen answers and for four reasons that wrap to a second line (a die
  // beyond the shut-off pressure, in a larger font, has them), so that a die pressure typed
  // later does not push the answers behind the scroll bar.
  AnswersTable =
      NewTable(this, "AnswersTable", QStringLiteral("Design answers"),
               {QStringLiteral("Answer"), QStringLiteral("Value"), QStringLiteral("Unit")}, 17);
  left->addWidget(AnswersTable, 2);
  NotesLabel = new TReadOut(QStringLiteral("Notes"), 3, this);
  NotesLabel->setObjectName(QStringLiteral("NotesLabel"));
  left->addWidget(NotesLabel);
  left->addWidget(BuildButtons());
}

void TStudyWindow::BuildRightColumn() {
  QVBoxLayout *right = RightColumn;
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
  BuildCaseGroups(right);
}

void TStudyWindow::BuildCaseGroups(QVBoxLayout *column) {
  MeltBox = new TMeltBox(this);
  column->addWidget(MeltBox);
  DieBox = new TDieBox(this);
  column->addWidget(DieBox);
  column->addWidget(BuildPinnedBox());
  connect(MeltBox, &TMeltBox::Changed, this, &TStudyWindow::Refresh);
  connect(DieBox, &TDieBox::Changed, this, [this] {
    DiePressureEdit->setEnabled(!DieBox->FromElements());
    Refresh();
  });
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
  RefitToFrame();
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
  // Until this window has a frame of its own, it will have one like the main window's; until
  // that one is framed too (at start-up), one as large as desktops draw. Positions are those
  // of the frames (a window not framed yet stands where its frame will).
  const QMargins mainFrame = FrameOf(main);
  const QMargins frame = ExpectedFrame(FrameOf(this), mainFrame);
  const QRect mainOuter(main->pos(), main->size().grownBy(mainFrame.isNull() ? frame : mainFrame));
  const QRect area = screen->availableGeometry();
  // A new window asks for room for its two columns side by side (more with a larger font).
  const QSize preferred =
      HasPlace ? size()
               : size().expandedTo(
                     ContentMinimum() +
                     QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this), 0));
  const QPoint kept = pos();
  const TStudyPlacement place = PlaceStudyWindow(area, mainOuter, frame, preferred, NarrowMinimum(),
                                                 HasPlace ? &kept : nullptr);
  PlacedBeside = main; // before the move: the events it sends find it placed
  PlacedFrame = frame;
  resize(place.Frame.size().shrunkBy(frame));
  move(place.Frame.topLeft()); // a window's position is that of its frame
  HasPlace = true;
  return place.Covers;
}

void TStudyWindow::moveEvent(QMoveEvent *event) {
  QWidget::moveEvent(event);
  RefitToFrame();
}

void TStudyWindow::RefitToFrame() {
  // Placed with a frame it did not get (the window system framed it after it was shown):
  // placed again with the real one, so that the whole frame stays on the screen.
  if (!PlacedBeside || !isVisible() || isMaximized() || isFullScreen())
    return;
  const QMargins frame = FrameOf(this);
  if (frame.isNull() || frame == PlacedFrame)
    return;
  MoveBeside(PlacedBeside);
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
  for (QLineEdit *edit :
       {MeltDensityEdit, DiePressureEdit, MeasuredOutputEdit, DieBox->ExtraEdit()}) {
    QPalette p = edit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      p.setColor(group, QPalette::PlaceholderText,
                 Strengthened(from.color(group, QPalette::PlaceholderText),
                              from.color(group, QPalette::Text), from.color(group, QPalette::Base),
                              4.5));
    edit->setPalette(p);
  }
}

// The meta-object code beside the class's own, not in one file for every class: start-up then
// maps only the pages of the classes it uses.
#include "moc_StudyWindow.cpp"

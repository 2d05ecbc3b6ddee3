// The study window's menus and what they do beyond the window: the quantities and the CSV row
// to the clipboard (Ctrl+C anywhere but in a selection), the chart written out as SVG or PNG.
#include "ui/study/StudyWindow.h"

#include "report/WholeFile.h"
#include "study/Study.h"
#include "ui/chart/ChartView.h"
#include "ui/common/Help.h"
#include "ui/common/Platform.h"
#include "ui/study/StudyTables.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <cerrno>
#include <vector>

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
  AddCaseActions(file);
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
  // A die of elements: their total at the verdict's throughput.
  const double dieTotal = Units.ToPressure(Current.Question.DiePressure);
  lines.push_back({"Die pressure above the vent's pressure",
                   !Case.Die.Given() ? given(DiePressureEdit)
                   : dieTotal > 0    ? StudyNumber(dieTotal, separator)
                                     : std::string("not given"),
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
  study.Die = Case.Die;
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
  WriteAskedFile(QStringLiteral("Export the chart as SVG"), QStringLiteral("SVG images (*.svg)"),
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
  WriteAskedFile(QStringLiteral("Export the chart as PNG"), QStringLiteral("PNG images (*.png)"),
                 QStringLiteral("png"), bytes.toStdString());
}

QString TStudyWindow::WriteAskedFile(const QString &caption, const QString &filter,
                                     const QString &suffix, const std::string &bytes) {
  QString name = AskFileName(caption, filter);
  if (name.isEmpty())
    return {}; // cancelled
  // A name typed without a suffix gets the filter's, as desktop programs do.
  if (QFileInfo(name).suffix().isEmpty())
    name += (name.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + suffix;
  // Only a regular file: a FIFO or a device could hold the window for ever, and the dialog
  // offers no such thing to save a file in.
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
  return error == 0 ? name : QString();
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

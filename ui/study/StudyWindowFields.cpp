// The study window's fields and what it shows of them: the case they give, the units and
// design values kept from one start to the next, and the tables, notes and what-if read-out
// written anew as they change.
#include "ui/study/StudyWindow.h"

#include "core/AnswerWords.h"
#include "plot/ChartRequest.h"
#include "study/Study.h"
#include "ui/chart/ChartView.h"
#include "ui/common/Platform.h"
#include "ui/study/ReadOut.h"
#include "ui/study/StudyDie.h"
#include "ui/study/StudyMelt.h"
#include "ui/study/StudyTables.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// A design value for its field: enough digits that a change of unit and back keeps it.
QString FieldNumber(double value, char separator) {
  char buf[40];
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 10).ptr;
  QString text = QString::fromLatin1(buf, end - buf);
  return text.replace(QLatin1Char('.'), QLatin1Char(separator));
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

bool TStudyWindow::FlowKnown(const TUnits &units) {
  return units.Flow != TFlowUnit::fuKgH || units.MeltDensity > 0;
}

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
  QStringList typedDie; // a die pressure that is not a number matters only where it is used
  c.Question.DiePressure =
      DesignValue(DiePressureEdit, DiePressureLabel->text(), c.Separator, typedDie,
                  [&c](double v) { return c.Units.FromPressure(v); });
  if (!DieBox->FromElements())
    problems << typedDie;
  // Marked where it was typed; greyed for a die of elements, it is not used then.
  c.DiePressureRefused = !typedDie.isEmpty() && !DieBox->FromElements();
  MarkRefused(DiePressureEdit, c.DiePressureRefused ? typedDie.join(QLatin1Char('\n')) : QString());
  // In kg/h without a density the output is kept as typed, and not given (the status line
  // asks for the density).
  const double output =
      DesignValue(MeasuredOutputEdit, MeasuredOutputLabel->text(), c.Separator, problems,
                  [&c](double v) { return FlowKnown(c.Units) ? c.Units.FromFlow(v) : v; });
  c.Question.MeasuredOutput = FlowKnown(c.Units) ? output : 0;
  c.Question.Model = static_cast<TAnswerModel>(AnswerModelBox->currentIndex());
  AddMeltAndDie(c, problems);
  return c;
}

bool TStudyWindow::PlaceFits(const QByteArray &geometry) {
  // Tried on a window of its own: bytes that do not restore, or a place too small to show
  // half a column either way (a file edited by hand, another program's bytes), leave this
  // one as a new window, placed as one.
  QWidget probe;
  if (!probe.restoreGeometry(geometry))
    return false;
  ensurePolished(); // the column in the style's fonts and margins, as MoveBeside sees it
  Columns->activate();
  const int least = NarrowMinimum().width() / 2;
  return probe.width() >= least && probe.height() >= least;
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
  if (!settings.Geometry.isEmpty() && PlaceFits(settings.Geometry))
    HasPlace = restoreGeometry(settings.Geometry);
  if (!settings.Unread.empty())
    ExportNote = QStringLiteral("The settings file %1 could not be read (%2) and is left as it is.")
                     .arg(QFile::decodeName(QByteArray::fromStdString(StudySettingsPath())),
                          Q(settings.Unread));
  RecentCases = settings.RecentCases;
  MeltBox->Restore(settings.Melt, separator);
  DieBox->Restore(settings.Die, separator);
  if (settings.Die.ExtraPressure > 0) {
    const QSignalBlocker blockExtra(DieBox->ExtraEdit());
    DieBox->ExtraEdit()->setText(
        FieldNumber(Units.ToPressure(settings.Die.ExtraPressure), separator));
  }
  DiePressureEdit->setEnabled(!DieBox->FromElements());
}

void TStudyWindow::ShowDesignCaptions() {
  const QString p = Q(Units.PressureName()), f = Q(Units.FlowName());
  DiePressureLabel->setText(QStringLiteral("Die pressure (%1)").arg(p));
  DiePressureEdit->setAccessibleName(DiePressureLabel->text());
  MeasuredOutputLabel->setText(QStringLiteral("Measured output (%1)").arg(f));
  MeasuredOutputEdit->setAccessibleName(MeasuredOutputLabel->text());
  DieBox->ShowUnit(Units);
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
  for (QLineEdit *edit : {DiePressureEdit, DieBox->ExtraEdit()})
    ConvertField(edit, separator,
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
  QStringList ignoredDie;
  settings.DiePressure =
      DesignValue(DiePressureEdit, DiePressureLabel->text(), c.Separator, ignoredDie,
                  [&c](double v) { return c.Units.FromPressure(v); });
  settings.MeasuredOutput = c.Question.MeasuredOutput;
  if (!FlowKnown(c.Units))
    settings.MeasuredOutputAsTyped = PositiveNumber(MeasuredOutputEdit, c.Separator).value_or(0);
  settings.Model = c.Question.Model;
  settings.Geometry = saveGeometry();
  settings.Open = open;
  settings.RecentCases = RecentCases;
  settings.Melt = MeltBox->Settings(c.Separator);
  settings.Die = DieBox->Settings(c.Units, c.Separator);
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
    const double diePressure = Current.Question.DiePressure;
    const std::optional<double> die = diePressure > 0 ? std::optional(diePressure) : std::nullopt;
    Chart->SetDecimalSeparator(c.Separator); // the read-out and the description
    TDesignQuestion verdict = Current.Question;
    verdict.DiePressure = die ? *die : 0;
    TChartRequest request = ChartRequestFor(Current.In, Units, verdict);
    request.Colours = ScreenChartColours; // the export keeps the batch command's (SvgText)
    if (Pinned && Pinned->View.HasCase) {
      request.Pinned = Pinned->View.In;
      const TDesignQuestion &pinned = Pinned->View.Question;
      if (pinned.Model == TAnswerModel::amExact)
        request.PinnedMeasuredOutput = pinned.MeasuredOutput;
    }
    Chart->SetRequest(request);
    if (const QString problem = Chart->Problem(); !problem.isEmpty())
      problems << QStringLiteral("The chart cannot be drawn: %1").arg(problem);
  } else {
    Chart->SetStale(true); // the last chart stays, greyed, until the fields give a case
  }
  Chart->setAccessibleDescription(Chart->Description());
  CaseProblems = problems.join(QLatin1Char('\n'));
  DieBox->ShowPressures(c.Die, Current.DiePressures, Current.In, c.Units, c.Separator);
  RefreshPinned();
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
  if (Current.Finished && Current.Question.DiePressure > 0) {
    const char separator = Case.Separator;
    // The peak of the model the verdict rests on, as the summary gives it.
    const TDesignAnswers &a = Current.Design;
    if (a.MinPumpDepth.Gap == TAnswerGap::agAbovePeak)
      notes << QStringLiteral("No channel depth of the pump zone holds this die: the peak is %1 %2 "
                              "at %3 cm.")
                   .arg(Q(StudyNumber(Units.ToPressure(a.PeakPressure.Value), separator)),
                        Q(Units.PressureName()), Q(StudyNumber(a.OptimumDepth.Value, separator)));
    if (const std::string_view speed = ScrewSpeedNote(Current.Question, Case.Die); !speed.empty())
      notes << Q(std::string(speed));
  }
  NotesLabel->SetText(notes.join(QLatin1Char('\n')));
}

void TStudyWindow::ShowSensitivity() {
  // Why the table is empty, where it is.
  const char separator = CurrentDecimalSeparator();
  // Whose they are and what they hold fixed, or why the table is empty.
  const TAnswerGap gap = Current.SensitivityGap;
  SensitivityNote->SetText(
      !Current.Sensitivity.empty() ? Q(SensitivityCaption(Current.Question, Units, separator))
      : !Current.HasCase           ? QStringLiteral("Sensitivities: none, the fields give no case.")
      : !Current.Finished ? QStringLiteral("Sensitivities: none, the model did not finish.")
      : gap != TAnswerGap::agUndefined && gap != TAnswerGap::agNone
          ? QStringLiteral("Sensitivities: none, %1.").arg(Q(std::string(ReasonWords(gap))))
          : QStringLiteral("Sensitivities: none, the maximum pressure is not positive."));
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
  // On the curve the verdict rests on, at its throughput, as the chart's hover reads it.
  const std::optional<TChartRequest> &request = Chart->Request();
  const std::optional<double> p =
      request ? AnswerCurvePressure(*request, *depth) : std::optional(run.Res.MaxPressure);
  const QString curve =
      request ? Q(AnswerCurveWords(*request)) : QStringLiteral("closed form's curve");
  if (!p) {
    WhatIfLabel->SetText(QStringLiteral("At the what-if depth of %1 cm the %2 gives no pressure.")
                             .arg(Q(depthText), curve));
    WhatIfLines.push_back({"Maximum pressure at the what-if depth", "-", ""});
    return;
  }
  const std::string pressure = StudyNumber(Units.ToPressure(*p), separator);
  const std::string unit(Units.PressureName());
  WhatIfLabel->SetText(
      QStringLiteral("At the what-if depth of %1 cm the maximum pressure is %2 %3 on the %4.")
          .arg(Q(depthText), Q(pressure), Q(unit), curve));
  WhatIfLines.push_back({"Maximum pressure at the what-if depth", pressure, unit});
}

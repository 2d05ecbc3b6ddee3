// The study window's cases: the case it describes saved as a case file, a case file opened as
// the pinned case beside the live one (never into the main window's fields), the live case
// pinned as it stands, and the cases used last in the File menu.
#include "ui/study/StudyWindow.h"

#include "ui/common/Platform.h"
#include "ui/study/ReadOut.h"
#include "ui/study/StudyDie.h"
#include "ui/study/StudyMelt.h"
#include "ui/study/StudyTables.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The number a field holds as typed: what a case file keeps, so that it reads back to the
// very number typed.
std::optional<double> Typed(const QLineEdit *edit, char separator) {
  return TextToNumber(edit->text().toUtf8().toStdString(), separator);
}

// The case's inputs, melt and die in a few words.
QString CaseSummary(const TPinnedCase &pinned) {
  // The texts are quoted as the case holds them, not reformatted, so an index typed as 0.40 reads
  // 0.40 here. Where the case has a melt of its own, the viscosity input is passed over and the
  // consistency is listed instead, since that is what describes the melt then.
  const TStudyCase &c = pinned.Case;
  QStringList inputs;
  for (std::size_t i = 0; i < c.Texts.size(); ++i)
    if (!(c.Melt && InputFields[i].Member == &TInputData::Viscosity))
      inputs << QStringLiteral("%1 %2").arg(Q(InputFields[i].Option), Q(c.Texts[i]));
  if (c.Melt)
    inputs << QStringLiteral("consistency %1 Pa·sⁿ")
                  .arg(Q(StudyNumber(c.Melt->Consistency, c.Separator)));
  if (c.Die.Given())
    inputs << QStringLiteral("a die of %1")
                  .arg(Counted(c.Die.Elements.size(), QStringLiteral("element")));
  // One arg() call with three strings fills the places in a single pass, so a file name that
  // happens to contain "%2" is shown as it is. Chained calls would substitute into it.
  return QStringLiteral("%1: %2.\n%3")
      .arg(pinned.Name, inputs.join(QStringLiteral(", ")), Q(pinned.View.Verdict));
}

// Without a melt of its own the case leaves these fields of the file unset, and the viscosity
// among the nine inputs describes the melt.
void AddMelt(const TStudyCase &c, TCase &file) {
  if (!c.Melt)
    return;
  file.Consistency = c.Melt->Consistency;
  if (const auto &shift = c.Melt->Shift) {
    file.MeltTemperature = shift->MeltTemperature;
    file.ReferenceTemperature = shift->ReferenceTemperature;
    // The law decides which one coefficient is written; the other stays unset, so the file does
    // not carry two laws.
    if (shift->Law == TShiftLaw::slArrhenius)
      file.ActivationEnergy = shift->ActivationEnergy;
    else
      file.TemperatureCoefficient = shift->Coefficient;
  }
}

} // namespace

// Completes a case whose texts, captions, separator, units and question are already filled in: the
// separator and units are read here, and some of the texts and the question are overwritten. Melt
// problems end up in `c.Refused`, die problems in `problems`, so a caller has to look at both.
void TStudyWindow::AddMeltAndDie(TStudyCase &c, QStringList &problems) {
  const std::size_t viscosity = InputIndexOf(&TInputData::Viscosity);
  const std::size_t index = InputIndexOf(&TInputData::PowerLawIndex);
  MeltBox->ShowReportMelt(Fields[viscosity].Edit->text(), Fields[index].Edit->text());
  if (MeltBox->FromSheet()) {
    // The sheet's index and consistency in place of the main window's melt.
    c.Texts[index] = MeltBox->IndexText().toUtf8().toStdString();
    c.Captions[index] = "Power-law index n (-)";
  }
  QStringList meltProblems; // none, and no marks left, for the main window's melt
  c.Melt = MeltBox->Melt(c.Separator, meltProblems);
  c.Refused = meltProblems.join(QLatin1Char('\n')).toStdString();
  c.MeltRefused = !meltProblems.isEmpty();
  // `problems` may already hold entries about other fields, so the die counts as refused only if
  // the list grew: one entry before and one after means accepted, one before and two after means
  // refused.
  const qsizetype before = problems.size();
  c.Die = DieBox->Die(c.Units, c.Separator, problems);
  c.DieRefused = problems.size() != before;
  c.DieFromElements = DieBox->FromElements();
  if (DieBox->FromElements())
    c.Question.DiePressure = 0; // the elements give it
}

// Gives a case only when `problems` is still empty after the inputs are read; otherwise none, with
// the reasons in `problems`. The melt's refusal is added by hand because AddMeltAndDie keeps it in
// the case.
std::optional<TCase> TStudyWindow::CaseToSave(QStringList &problems) {
  const TStudyCase c = CaseNow(problems);
  if (!c.Refused.empty())
    problems << Q(c.Refused);
  TCase file;
  // The condition on `problems` ends the loop at the first input that is not a number, and skips
  // it altogether when the case was refused before, so at most one input is reported.
  for (std::size_t i = 0; i < c.Texts.size() && problems.isEmpty(); ++i) {
    if (c.Melt && InputFields[i].Member == &TInputData::Viscosity)
      continue; // the consistency gives it, as on the command line
    file.Inputs[i] = TextToNumber(c.Texts[i], c.Separator);
    if (!file.Inputs[i])
      problems
          << QStringLiteral("\"%1\" is not a number: \"%2\"").arg(Q(c.Captions[i]), Q(c.Texts[i]));
  }
  if (!problems.isEmpty())
    return std::nullopt;
  AddMelt(c, file);
  // The case decides whether an optional value belongs in the file, but the number itself is read
  // again from its field, as typed. A value of zero is left out: with a die given by elements,
  // AddMeltAndDie has set the die pressure to 0, so whatever stands in that field is not saved.
  if (c.HasDensity)
    file.MeltDensity = Typed(MeltDensityEdit, c.Separator);
  file.Die = c.Die.Elements;
  if (c.Die.ExtraPressure > 0)
    file.DieExtraPressure = Typed(DieBox->ExtraEdit(), c.Separator);
  if (c.Question.DiePressure > 0)
    file.DiePressure = Typed(DiePressureEdit, c.Separator);
  if (c.Question.MeasuredOutput > 0)
    file.MeasuredOutput = Typed(MeasuredOutputEdit, c.Separator);
  // The enumerator is used as an index, so AnswerModelNames must keep the order of TAnswerModel.
  file.AnswerModel = std::string(AnswerModelNames[static_cast<std::size_t>(c.Question.Model)]);
  file.Units = std::string(InfoOf(c.Units.Pressure).Option);
  file.FlowUnits = std::string(InfoOf(c.Units.Flow).Option);
  return file;
}

void TStudyWindow::SaveCase() {
  QStringList problems;
  const std::optional<TCase> c = CaseToSave(problems);
  if (!c) {
    ExportNote = QStringLiteral("Not saved: %1").arg(problems.join(QStringLiteral("; ")));
    ShowStatus();
    return;
  }
  const QString name =
      WriteAskedFile(QStringLiteral("Save the case"), QStringLiteral("Case files (*.toml)"),
                     QStringLiteral("toml"), CaseText(*c));
  // The name is empty when the dialog was cancelled or the write failed, so only a file that was
  // written joins the recent ones.
  if (!name.isEmpty())
    RememberCase(name);
}

void TStudyWindow::OpenCase() {
  const QString name = AskOpenFileName(QStringLiteral("Open a case"),
                                       QStringLiteral("Case files (*.toml);;All files (*)"));
  if (!name.isEmpty())
    OpenCaseFile(name);
}

bool TStudyWindow::OpenCaseFile(const QString &name) {
  const TCaseRead read =
      ReadCaseFile(QFile::encodeName(name).toStdString(), TCaseFileKind::ckRegularFile);
  // A file can fail in two ways: the reader gives no case, or it gives one that is refused when
  // turned into a study case. Both return before `Pinned` is assigned, so a case pinned earlier
  // stays.
  const TStudyCase pinned = read.Case ? StudyCaseOfFile(*read.Case, Case) : TStudyCase{};
  if (!read.Case || !pinned.Refused.empty()) {
    ExportNote = QStringLiteral("Not opened: %1")
                     .arg(read.Case ? name + QStringLiteral(": ") + Q(pinned.Refused)
                                    : QString::fromUtf8(read.Error));
    ShowStatus();
    return false;
  }
  Pinned = TPinnedCase{name, pinned, {}};
  Pinned->View = StudyViewFor(Pinned->Case);
  ExportNote = QStringLiteral("Opened %1 as the pinned case.").arg(name);
  RememberCase(name);
  ShowPinned();
  ShowStatus();
  emit PinnedCaseChanged();
  return true;
}

void TStudyWindow::PinLiveCase() {
  if (!Current.HasCase) {
    ExportNote = QStringLiteral("Not pinned: the fields give no case.");
    ShowStatus();
    return;
  }
  // Case and view are taken together, since `Current` was worked out from `Case`; nothing needs
  // working out again.
  Pinned = TPinnedCase{QStringLiteral("The live case as pinned"), Case, Current};
  ShowPinned();
  emit PinnedCaseChanged();
}

void TStudyWindow::Unpin() {
  Pinned.reset();
  ShowPinned();
  emit PinnedCaseChanged();
}

void TStudyWindow::RefreshPinned() {
  if (!Pinned)
    return;
  // Shown in the window's units and answer model, as the live case is; its texts keep the
  // decimal symbol they were written with. Worked out again only when one of those changed:
  // a keystroke in the main window's fields leaves the pinned case as it was.
  TStudyCase &c = Pinned->Case;
  // The answer model is compared with the live case's, so `Units` and `Case` must both be up to
  // date before this is called.
  if (c.Units.Pressure == Units.Pressure && c.Units.Flow == Units.Flow &&
      c.Question.Model == Case.Question.Model)
    return;
  Pinned->Case.Units.Pressure = Units.Pressure;
  Pinned->Case.Units.Flow = Units.Flow;
  Pinned->Case.Question.Model = Case.Question.Model;
  Pinned->View = StudyViewFor(Pinned->Case);
  ShowPinned();
}

QWidget *TStudyWindow::BuildPinnedBox() {
  PinnedBox = new QGroupBox(QStringLiteral("Pinned case"), this);
  PinnedBox->setObjectName(QStringLiteral("PinnedBox"));
  auto *column = new QVBoxLayout(PinnedBox);
  PinnedSummary = new TReadOut(QStringLiteral("Pinned case"), 4, PinnedBox);
  PinnedSummary->setObjectName(QStringLiteral("PinnedSummary"));
  column->addWidget(PinnedSummary);
  PinnedTable =
      NewTable(PinnedBox, "PinnedTable", QStringLiteral("Pinned case's values"),
               {QStringLiteral("Pinned case"), QStringLiteral("Value"), QStringLiteral("Unit")},
               ResultCount + 13);
  column->addWidget(PinnedTable);
  auto *unpin = new QPushButton(QStringLiteral("&Unpin"), PinnedBox);
  unpin->setObjectName(QStringLiteral("UnpinButton"));
  unpin->setAutoDefault(false);
  connect(unpin, &QPushButton::clicked, this, &TStudyWindow::Unpin);
  column->addWidget(unpin, 0, Qt::AlignLeft);
  PinnedBox->hide();
  return PinnedBox;
}

void TStudyWindow::ShowPinned() {
  PinnedBox->setVisible(Pinned.has_value());
  if (!Pinned)
    return;
  PinnedSummary->SetText(CaseSummary(*Pinned));
  // A copy, so that appending the answers leaves the pinned view's results alone.
  std::vector<TQuantity> lines = Pinned->View.Results;
  lines.insert(lines.end(), Pinned->View.Answers.begin(), Pinned->View.Answers.end());
  FillTable(PinnedTable, lines);
  // The cast is unchecked: PinnedTable must really be a TQuantityTable. The rows are fitted after
  // filling, when their contents are known.
  static_cast<TQuantityTable *>(PinnedTable)->FitRows();
}

void TStudyWindow::RememberCase(const QString &name) {
  // Made absolute so that the entry still finds its file if the working directory changes.
  RecentCases = WithRecentCase(RecentCases, QFileInfo(name).absoluteFilePath());
}

void TStudyWindow::FillRecentMenu() {
  RecentMenu->clear();
  RecentCases = ExistingCaseFiles(RecentCases);
  const QStringList labels = RecentCaseLabels(RecentCases);
  // Each action holds its own copy of the name, because opening the file replaces `RecentCases`
  // while the action is still running.
  for (qsizetype i = 0; i < RecentCases.size(); ++i)
    RecentMenu->addAction(labels[i], this, [this, name = RecentCases[i]] { OpenCaseFile(name); })
        ->setToolTip(RecentCases[i]);
  if (RecentCases.isEmpty())
    RecentMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

void TStudyWindow::AddCaseActions(QMenu *file) {
  auto action = [this, file](const char *name, const QString &text, const QKeySequence &keys,
                             void (TStudyWindow::*slot)()) {
    QAction *a = file->addAction(text, this, slot);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);
  };
  action("OpenCaseAction", QStringLiteral("&Open case..."), QKeySequence::Open,
         &TStudyWindow::OpenCase);
  RecentMenu = file->addMenu(QStringLiteral("Open &recent case"));
  RecentMenu->setObjectName(QStringLiteral("RecentCasesMenu"));
  // Refilled each time it is about to show, so files deleted meanwhile drop out.
  connect(RecentMenu, &QMenu::aboutToShow, this, &TStudyWindow::FillRecentMenu);
  action("SaveCaseAction", QStringLiteral("Sa&ve case..."), QKeySequence::Save,
         &TStudyWindow::SaveCase);
  action("PinLiveCaseAction", QStringLiteral("P&in the live case"), {}, &TStudyWindow::PinLiveCase);
  action("UnpinAction", QStringLiteral("U&npin"), {}, &TStudyWindow::Unpin);
  file->addSeparator();
}

const QStringList &TStudyWindow::RecentCaseFiles() {
  // The pruned list is stored back, and the caller gets a reference to the member, which later
  // opens and saves change.
  RecentCases = ExistingCaseFiles(RecentCases);
  return RecentCases;
}

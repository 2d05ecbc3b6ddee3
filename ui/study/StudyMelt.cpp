/*
 * Builds a power-law melt from the numbers of a data sheet, with a temperature shift if one is
 * given. Melt is the way in: SheetMelt checks the fields and pairs each reason with the fields it
 * concerns, then Melt marks those fields and passes the reasons on to the group and the caller. A
 * melt comes out only when nothing was refused and its viscosity at the typed index is a positive,
 * finite number. Settings and Restore carry each field's number on its own, without those checks.
 */
#include "ui/study/StudyMelt.h"

#include "core/DieText.h"
#include "core/InputData.h"
#include "ui/study/StudyTables.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// A field's number when it holds one of `rule`; none for an empty field; a text that is not
// such a number is named in `problems` in the batch command's words.
std::optional<double> RuleValue(const QLineEdit *edit, TValueRule rule, char separator,
                                QStringList &problems) {
  if (edit->text().isEmpty())
    return std::nullopt;
  const auto value = TextToNumber(edit->text().toUtf8().toStdString(), separator);
  if (value && std::isfinite(*value) && Satisfies(rule, *value))
    return value;
  problems << QStringLiteral("\"%1\" is not %2: \"%3\"")
                  .arg(edit->accessibleName(), Q(RuleText(rule)), edit->text());
  return std::nullopt;
}

// No rule and no message, for the settings: -5 typed as a consistency is returned here although
// Melt refuses it.
std::optional<double> NumberIn(const QLineEdit *edit, char separator) {
  const auto value = TextToNumber(edit->text().toUtf8().toStdString(), separator);
  return value && std::isfinite(*value) ? value : std::nullopt;
}

} // namespace

TMeltBox::TMeltBox(QWidget *parent) : QGroupBox(QStringLiteral("Melt"), parent) {
  setObjectName(QStringLiteral("MeltBox"));
  auto *column = new QVBoxLayout(this);
  Source = NewChoice(this, "MeltSourceBox", QStringLiteral("Melt"),
                     {QStringLiteral("as the main window"), QStringLiteral("from a data sheet")});
  column->addWidget(Source);
  Sheet = new QWidget(this);
  // The layout has to be on Sheet before the first AddField, which fetches it from there and casts
  // it unchecked.
  auto *form = new QFormLayout(Sheet);
  form->setContentsMargins(0, 0, 0, 0);
  column->addWidget(Sheet);
  Consistency = AddField("ConsistencyEdit", QStringLiteral("Consistency K (Pa·sⁿ)"));
  Index = AddField("SheetIndexEdit", QStringLiteral("Power-law index n (-)"));
  MeltTemperature = AddField("MeltTemperatureEdit", QStringLiteral("Melt temperature (degC)"));
  ReferenceTemperature =
      AddField("ReferenceTemperatureEdit", QStringLiteral("Reference temperature (degC)"));
  Law = NewChoice(Sheet, "ShiftLawBox", QStringLiteral("Temperature law"),
                  {QStringLiteral("activation energy"), QStringLiteral("temperature coefficient")});
  auto *lawCaption = new QLabel(QStringLiteral("Temperature law"), Sheet);
  lawCaption->setBuddy(Law);
  form->addRow(lawCaption, Law);
  // The caption depends on the law, so it starts empty and ShowChoice fills it in. AddField
  // returns only the edit, so its label is looked up in the form.
  LawValue = AddField("ShiftValueEdit", QString());
  LawLabel = qobject_cast<QLabel *>(form->labelForField(LawValue));
  Reason = NewReasonLabel(this, "MeltReasonLabel", QStringLiteral("Why the melt is refused"));
  column->addWidget(Reason);
  ReportNote = new QLabel(this);
  ReportNote->setObjectName(QStringLiteral("ReportMeltLabel"));
  ReportNote->setWordWrap(true);
  column->addWidget(ReportNote);
  connect(Source, &QComboBox::currentIndexChanged, this, [this] {
    ShowChoice();
    emit Changed();
  });
  connect(Law, &QComboBox::currentIndexChanged, this, [this] {
    ShowChoice();
    emit Changed();
  });
  // Comes last because ShowChoice writes to LawLabel and ReportNote, which are null until they are
  // made above.
  ShowChoice();
}

// Rows appear in the order of the calls. The caption doubles as the accessible name, which the
// refusals quote, and the edit is wired to Changed here.
QLineEdit *TMeltBox::AddField(const char *name, const QString &caption) {
  auto *edit = new QLineEdit(Sheet);
  edit->setObjectName(QLatin1String(name));
  edit->setAccessibleName(caption);
  auto *label = new QLabel(caption, Sheet);
  label->setBuddy(edit);
  static_cast<QFormLayout *>(Sheet->layout())->addRow(label, edit);
  connect(edit, &QLineEdit::textChanged, this, &TMeltBox::Changed);
  return edit;
}

void TMeltBox::ShowChoice() {
  Sheet->setVisible(FromSheet());
  ReportNote->setVisible(FromSheet());
  // Only the caption follows the law; the typed number stays as it is, so 50 entered as kJ/mol is
  // read as 50 per kelvin after the switch.
  const QString caption = Law->currentIndex() == int(TShiftLaw::slExponential)
                              ? QStringLiteral("Temperature coefficient b (1/K)")
                              : QStringLiteral("Activation energy E (kJ/mol)");
  LawLabel->setText(caption);
  LawValue->setAccessibleName(caption);
}

bool TMeltBox::FromSheet() const { return Source->currentIndex() == 1; }

QString TMeltBox::IndexText() const { return Index->text(); }

void TMeltBox::ShowReportMelt(const QString &viscosity, const QString &index) {
  ReportNote->setText(
      QStringLiteral("The report uses the main window's melt: μ0 %1, n %2").arg(viscosity, index));
}

// Read whatever Source says, so the numbers of a hidden sheet are kept.
TMeltSettings TMeltBox::Settings(char separator) const {
  TMeltSettings s;
  s.FromSheet = FromSheet();
  s.Law = static_cast<TShiftLaw>(Law->currentIndex());
  s.Consistency = NumberIn(Consistency, separator);
  s.Index = NumberIn(Index, separator);
  s.MeltTemperature = NumberIn(MeltTemperature, separator);
  s.ReferenceTemperature = NumberIn(ReferenceTemperature, separator);
  s.LawValue = NumberIn(LawValue, separator);
  return s;
}

void TMeltBox::Restore(const TMeltSettings &settings, char separator) {
  // Blocks this group's Changed, not its children's signals: Source and Law still reach
  // ShowChoice, which keeps the fields' visibility and the caption right.
  const QSignalBlocker block(this);
  Source->setCurrentIndex(settings.FromSheet ? 1 : 0);
  Law->setCurrentIndex(int(settings.Law));
  const std::pair<QLineEdit *, std::optional<double>> fields[] = {
      {Consistency, settings.Consistency},
      {Index, settings.Index},
      {MeltTemperature, settings.MeltTemperature},
      {ReferenceTemperature, settings.ReferenceTemperature},
      {LawValue, settings.LawValue}};
  for (const auto &[edit, value] : fields)
    edit->setText(value ? Q(ShortestText(*value, separator)) : QString());
}

std::optional<TMelt> TMeltBox::Melt(char separator, QStringList &problems) {
  QStringList mine;
  std::vector<std::pair<QLineEdit *, QString>> marks;
  std::optional<TMelt> melt = SheetMelt(separator, mine, marks);
  // Each field is marked with what is said of it; the group says all of it under the fields.
  for (QLineEdit *edit : {Consistency, Index, MeltTemperature, ReferenceTemperature, LawValue}) {
    QStringList said;
    for (const auto &[marked, reason] : marks)
      if (marked == edit)
        said << reason;
    MarkRefused(edit, said.join(QLatin1Char('\n')));
  }
  ShowReason(Reason, mine);
  problems << mine;
  return melt;
}

std::optional<TMelt>
TMeltBox::SheetMelt(char separator, QStringList &problems,
                    std::vector<std::pair<QLineEdit *, QString>> &marks) const {
  if (!FromSheet())
    return std::nullopt;
  const qsizetype before = problems.size();
  // What RuleValue and the checks below add is said of `edit` too.
  const auto markLast = [&](QLineEdit *edit, qsizetype count) {
    // Pairs only the newest reason with the field, so a check must add at most one between taking
    // the count and calling this.
    if (problems.size() > count)
      marks.emplace_back(edit, problems.back());
  };
  // Taken anew before each check. With an old count, a refused consistency would also be pinned on
  // the melt temperature, since the list is already longer.
  qsizetype count = problems.size();
  const auto rule = [&](QLineEdit *edit, TValueRule r) {
    count = problems.size();
    auto value = RuleValue(edit, r, separator, problems);
    markLast(edit, count);
    return value;
  };
  const auto k = rule(Consistency, TValueRule::vrPositive);
  const auto t = rule(MeltTemperature, TValueRule::vrAboveAbsoluteZero);
  const auto t0 = rule(ReferenceTemperature, TValueRule::vrAboveAbsoluteZero);
  const auto law = rule(LawValue, TValueRule::vrNotNegative);
  count = problems.size();
  // A refused text already has its reason from RuleValue; only an empty field gets this one.
  if (!k && Consistency->text().isEmpty())
    problems << QStringLiteral("Give the consistency K of the data sheet.");
  markLast(Consistency, count);
  // K at the melt's temperature wants no shift; a shift wants both temperatures and its law.
  const std::array<QLineEdit *, 3> shift{MeltTemperature, ReferenceTemperature, LawValue};
  // Tests whether a value is there, not whether it is zero: a melt temperature of 0 alone makes
  // this true, and the loop then asks for the other two. A refused text counts as absent, but its
  // reason already rules out a melt.
  const bool anyShift = t || t0 || law;
  for (QLineEdit *edit : shift) {
    count = problems.size();
    if (anyShift && edit->text().isEmpty())
      problems << QStringLiteral("\"%1\" is not given: the temperature shift needs the melt "
                                 "temperature, the reference temperature and its law's value.")
                      .arg(edit->accessibleName());
    markLast(edit, count);
  }
  // The index is read with the main window's fields, in the same words, when all else reads;
  // said here too, so that the group marks it.
  count = problems.size();
  if (problems.size() == before && !TextToNumber(Index->text().toUtf8().toStdString(), separator))
    problems << QStringLiteral("\"%1\" is not a number: \"%2\"")
                    .arg(Index->accessibleName(), Index->text());
  markLast(Index, count);
  // Past this point k holds a value, and so do t, t0 and law if anyShift is true: an empty or
  // refused one would have added a problem. The dereferences below rest on that.
  if (problems.size() != before)
    return std::nullopt;
  TMelt melt;
  melt.Consistency = *k;
  if (anyShift) {
    TTemperatureShift s;
    // The law also picks the member that takes the value below, ActivationEnergy or Coefficient;
    // the other is left as constructed.
    s.Law = static_cast<TShiftLaw>(Law->currentIndex());
    s.MeltTemperature = *t;
    s.ReferenceTemperature = *t0;
    (s.Law == TShiftLaw::slArrhenius ? s.ActivationEnergy : s.Coefficient) = *law;
    melt.Shift = s;
  }
  // The model takes mu0 at the sheet's index; a shift can take it out of the range of
  // numbers. Every field that took part is named, as any of them may be the cause (an index
  // that is not a number is named where the index is read).
  const std::optional<double> n = TextToNumber(Index->text().toUtf8().toStdString(), separator);
  const double mu0 = n ? MeltViscosity(melt, *n) : 1;
  // Refuses both ends: a viscosity that underflows to 0 and one that overflows to infinity. NaN
  // fails the first comparison.
  if (mu0 > 0 && std::isfinite(mu0))
    return melt;
  const auto named = [](const QLineEdit *edit) {
    return QStringLiteral("\"%1\" = \"%2\"").arg(edit->accessibleName(), edit->text());
  };
  QStringList parts;
  std::vector<QLineEdit *> used{Consistency, Index};
  if (anyShift)
    for (QLineEdit *edit : shift) {
      parts << named(edit);
      used.push_back(edit);
    }
  parts << named(Index);
  problems << QStringLiteral("%1 at the melt's temperature (%2) gives a viscosity beyond the "
                             "range of numbers.")
                  .arg(named(Consistency), parts.join(QStringLiteral(", ")));
  // One reason, marked on two fields, or on five with a shift.
  for (QLineEdit *edit : used)
    marks.emplace_back(edit, problems.back());
  return std::nullopt;
}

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
  LawValue = AddField("ShiftValueEdit", QString());
  LawLabel = qobject_cast<QLabel *>(form->labelForField(LawValue));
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
  ShowChoice();
}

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

std::optional<TMelt> TMeltBox::Melt(char separator, QStringList &problems) const {
  if (!FromSheet())
    return std::nullopt;
  const qsizetype before = problems.size();
  const auto k = RuleValue(Consistency, TValueRule::vrPositive, separator, problems);
  const auto t = RuleValue(MeltTemperature, TValueRule::vrAboveAbsoluteZero, separator, problems);
  const auto t0 =
      RuleValue(ReferenceTemperature, TValueRule::vrAboveAbsoluteZero, separator, problems);
  const auto law = RuleValue(LawValue, TValueRule::vrNotNegative, separator, problems);
  if (!k && Consistency->text().isEmpty())
    problems << QStringLiteral("Give the consistency K of the data sheet.");
  // K at the melt's temperature wants no shift; a shift wants both temperatures and its law.
  const std::array<const QLineEdit *, 3> shift{MeltTemperature, ReferenceTemperature, LawValue};
  const bool anyShift = t || t0 || law;
  for (const QLineEdit *edit : shift)
    if (anyShift && edit->text().isEmpty())
      problems << QStringLiteral("\"%1\" is not given: the temperature shift needs the melt "
                                 "temperature, the reference temperature and its law's value.")
                      .arg(edit->accessibleName());
  if (problems.size() != before)
    return std::nullopt;
  TMelt melt;
  melt.Consistency = *k;
  if (anyShift) {
    TTemperatureShift s;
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
  if (mu0 > 0 && std::isfinite(mu0))
    return melt;
  const auto named = [](const QLineEdit *edit) {
    return QStringLiteral("\"%1\" = \"%2\"").arg(edit->accessibleName(), edit->text());
  };
  QStringList parts;
  if (anyShift)
    for (const QLineEdit *edit : shift)
      parts << named(edit);
  parts << named(Index);
  problems << QStringLiteral("%1 at the melt's temperature (%2) gives a viscosity beyond the "
                             "range of numbers.")
                  .arg(named(Consistency), parts.join(QStringLiteral(", ")));
  return std::nullopt;
}

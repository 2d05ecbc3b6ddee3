/*
 * Turns what is typed for the die into a TDie, and the pressures worked out for it into the lines
 * shown under the fields. Die reads the text through ElementsDie, marks the fields, shows the
 * reasons and gives an empty die if anything was refused. ShowPressures depends on what that call
 * left behind, the Warnings and the state of the Reason label, so it must follow Die for the same
 * text. ShowUnit has to run before a refusal can quote the extra pressure's caption, which the
 * constructor leaves empty.
 */
#include "ui/study/StudyDie.h"

#include "core/AnswerWords.h"
#include "core/DieText.h"
#include "core/InputData.h"
#include "ui/study/StudyContent.h"
#include "ui/study/StudyTables.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

TDieBox::TDieBox(QWidget *parent) : QGroupBox(QStringLiteral("Die"), parent) {
  setObjectName(QStringLiteral("DieBox"));
  auto *column = new QVBoxLayout(this);
  Kind = NewChoice(this, "DieKindBox", QStringLiteral("Die"),
                   {QStringLiteral("a pressure (the die pressure field)"),
                    QStringLiteral("elements in series")});
  column->addWidget(Kind);
  ElementsPart = new QWidget(this);
  auto *form = new QFormLayout(ElementsPart);
  form->setContentsMargins(0, 0, 0, 0);
  Lines = new QPlainTextEdit(ElementsPart);
  Lines->setObjectName(QStringLiteral("DieElementsEdit"));
  Lines->setAccessibleName(QStringLiteral("Die elements, one a line from the screw"));
  Lines->setPlaceholderText(QStringLiteral("circle:diameter=0.4,land=2,count=8"));
  Lines->setTabChangesFocus(true);
  Lines->setFixedHeight(Lines->fontMetrics().lineSpacing() * 4 + 12);
  auto *linesLabel = new QLabel(QStringLiteral("Elements"), ElementsPart);
  linesLabel->setBuddy(Lines);
  form->addRow(linesLabel, Lines);
  Extra = new QLineEdit(ElementsPart);
  Extra->setObjectName(QStringLiteral("DieExtraPressureEdit"));
  Extra->setPlaceholderText(QStringLiteral("screen pack, adapter"));
  ExtraLabel = new QLabel(ElementsPart);
  ExtraLabel->setBuddy(Extra);
  form->addRow(ExtraLabel, Extra);
  column->addWidget(ElementsPart);
  Reason = NewReasonLabel(this, "DieReasonLabel", QStringLiteral("Why the die is refused"));
  column->addWidget(Reason);
  Pressures = new QLabel(this);
  Pressures->setObjectName(QStringLiteral("DiePressuresLabel"));
  Pressures->setWordWrap(true);
  Pressures->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(Pressures);
  auto shown = [this] {
    ElementsPart->setVisible(FromElements());
    Pressures->setVisible(FromElements());
  };
  shown();
  connect(Kind, &QComboBox::currentIndexChanged, this, [this, shown] {
    shown();
    emit Changed();
  });
  connect(Lines, &QPlainTextEdit::textChanged, this, &TDieBox::Changed);
  connect(Extra, &QLineEdit::textChanged, this, &TDieBox::Changed);
}

// Index 1 is the second text given to NewChoice in the constructor, and Restore writes the same
// number; reordering the texts would swap the two meanings.
bool TDieBox::FromElements() const { return Kind->currentIndex() == 1; }

void TDieBox::ShowUnit(const TUnits &units) {
  ExtraLabel->setText(QStringLiteral("Extra pressure (%1)").arg(Q(units.PressureName())));
  Extra->setAccessibleName(ExtraLabel->text());
}

TDie TDieBox::Die(const TUnits &units, char separator, QStringList &problems) {
  // Fresh lists, so that problems the caller has already gathered from other fields neither refuse
  // this die nor get marked here.
  QStringList lines, extra;
  TDie die = ElementsDie(units, separator, lines, extra);
  // Marked where it was typed, and said under the group: the status line is out of view.
  MarkRefused(Lines, lines.join(QLatin1Char('\n')));
  MarkRefused(Extra, extra.join(QLatin1Char('\n')));
  ShowReason(Reason, lines + extra);
  problems << lines << extra;
  return die;
}

TDie TDieBox::ElementsDie(const TUnits &units, char separator, QStringList &problems,
                          QStringList &extraProblems) {
  // Emptied before the early return, so that warnings on old elements do not outlive a switch to a
  // typed pressure.
  Warnings.clear();
  if (!FromElements())
    return {};
  TDie die;
  const qsizetype before = problems.size();
  const QStringList lines = Lines->toPlainText().split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty())
      continue;
    TDieElement element;
    std::string warning;
    const std::string error =
        ParseDieElement(line.toUtf8().toStdString(), separator, element, warning);
    if (!error.empty())
      problems << QStringLiteral("Die, line %1: %2").arg(i + 1).arg(Q(error));
    else
      die.Elements.push_back(element);
    if (!warning.empty())
      Warnings << QStringLiteral("Line %1: %2").arg(i + 1).arg(Q(warning));
  }
  if (die.Elements.size() > MaxDieElements)
    problems << QStringLiteral("Die: more than %1 elements").arg(MaxDieElements);
  if (!Extra->text().isEmpty()) {
    const auto value = TextToNumber(Extra->text().toUtf8().toStdString(), separator);
    const double extra = value ? units.FromPressure(*value) : 0;
    // The number is tested before and after the conversion, as a tiny one can become 0 in the
    // internal unit and a huge one infinite. A typed 0 is refused; for no extra pressure the field
    // is left empty.
    if (value && *value > 0 && extra > 0 && std::isfinite(extra))
      die.ExtraPressure = extra;
    else
      extraProblems << QStringLiteral("\"%1\" is not a positive number: \"%2\"")
                           .arg(ExtraLabel->text(), Extra->text());
  }
  return problems.size() == before && extraProblems.isEmpty() ? die : TDie{};
}

// The elements and the extra pressure are read whatever the choice is, so those hidden behind a
// typed pressure are kept too.
TDieSettings TDieBox::Settings(const TUnits &units, char separator) const {
  TDieSettings s;
  s.FromElements = FromElements();
  for (const QString &line : Lines->toPlainText().split(QLatin1Char('\n'))) {
    TDieElement element;
    std::string warning;
    if (s.Elements.size() < MaxDieElements &&
        ParseDieElement(line.trimmed().toUtf8().toStdString(), separator, element, warning).empty())
      s.Elements.push_back(element);
  }
  const auto extra = TextToNumber(Extra->text().toUtf8().toStdString(), separator);
  if (extra && *extra > 0 && std::isfinite(units.FromPressure(*extra)))
    s.ExtraPressure = units.FromPressure(*extra);
  return s;
}

void TDieBox::Restore(const TDieSettings &settings, char separator) {
  // Silences only this group's own Changed. Kind still signals, so the connected lambda updates
  // which parts are visible; the caller has to refresh whatever listens to Changed.
  const QSignalBlocker block(this);
  Kind->setCurrentIndex(settings.FromElements ? 1 : 0);
  QStringList lines;
  for (const TDieElement &element : settings.Elements)
    lines << Q(DieElementText(element, separator));
  Lines->setPlainText(lines.join(QLatin1Char('\n')));
}

void TDieBox::ShowPressures(const TDie &die, const TDiePressures &pressures, const TInputData &in,
                            const TUnits &units, char separator) {
  // isVisibleTo rather than isVisible: it tells whether the reason is shown within the group even
  // while the whole window is hidden.
  if (!die.Given() && Reason->isVisibleTo(this)) {
    Pressures->setText(QStringLiteral("No die until the refused text above is put right."));
    return;
  }
  if (!die.Given()) {
    Pressures->setText(QStringLiteral("No die: give its elements, one a line."));
    return;
  }
  if (!std::isfinite(pressures.Throughput) || pressures.Throughput <= 0) {
    Pressures->setText(QStringLiteral("The die's pressures wait for a case that finishes."));
    return;
  }
  const QString unit = Q(units.PressureName());
  auto pressure = [&](double p) { return Q(StudyNumber(units.ToPressure(p), separator)); };
  // Kilograms per hour need a density. With fuKgH chosen and a MeltDensity of 0, the throughput is
  // shown unconverted, in cm3/s.
  const bool flowKnown = units.Flow != TFlowUnit::fuKgH || units.MeltDensity > 0;
  QStringList lines;
  lines << QStringLiteral("Die at %1 %2:")
               .arg(Q(StudyNumber(flowKnown ? units.ToFlow(pressures.Throughput)
                                            : pressures.Throughput,
                                  separator)),
                    flowKnown ? Q(units.FlowName()) : QStringLiteral("cm3/s"));
  for (std::size_t i = 0; i < die.Elements.size() && i < pressures.Elements.size(); ++i) {
    const TDieElement &e = die.Elements[i];
    QString caption = QStringLiteral("%1 %2").arg(i + 1).arg(Q(InfoOf(e.Shape).Name));
    if (e.Shape == TDieShape::dsCircle && e.Count > 1)
      caption += QStringLiteral(", %1 bores").arg(Q(AnswerNumber(e.Count, {7, separator})));
    lines << QStringLiteral("%1: %2 %3").arg(caption, pressure(pressures.Elements[i]), unit);
  }
  if (die.ExtraPressure > 0)
    lines << QStringLiteral("Extra (screen pack, adapter): %1 %2")
                 .arg(pressure(die.ExtraPressure), unit);
  if (pressures.HasValue())
    lines << QStringLiteral("Total: %1 %2").arg(pressure(pressures.Total), unit);
  else
    lines << QStringLiteral("The die has no pressure here: %1.")
                 .arg(Q(DieNoPressureWords(die, pressures, in)));
  lines << Warnings;
  Pressures->setText(lines.join(QLatin1Char('\n')));
}

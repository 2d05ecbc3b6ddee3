/*
 * Turns a case read from a file into a study case that can be worked out beside the live one, and
 * prepares the names and labels of recent cases. The separator, captions, display units and answer
 * model come from the live case, the rest from the file or the defaults. Inputs become texts in
 * the model's units, and the die and the question are converted to match. A refused melt leaves
 * its words in Refused, which StudyViewFor then shows as the status instead of running the model.
 */
#include "ui/study/StudyCases.h"

#include "core/DieText.h"
#include "core/MeltText.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

template <class TUnit, class TInfo, std::size_t N>
TUnit UnitNamed(const std::optional<std::string> &name, const std::array<TInfo, N> &table,
                TUnit fallback) {
  // The position in the table is cast to the enum, so each table must keep the enum's order. A
  // missing or unknown name gives the fallback.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (name && *name == table[i].Option)
      return static_cast<TUnit>(i);
  return fallback;
}

// The case's melt read as the batch command reads a case's melt: its numbers as option texts
// that read back to the very doubles, and its words for a melt that does not go together or
// whose viscosity at the case's index `n` is beyond the range of numbers.
std::string MeltOfFile(const TCase &file, double n, std::optional<TMelt> &melt) {
  auto text = [](const std::optional<double> &value) {
    return value ? std::optional(ShortestText(*value, '.')) : std::nullopt;
  };
  const TMeltTexts texts{text(file.Consistency), text(file.MeltTemperature),
                         text(file.ReferenceTemperature), text(file.ActivationEnergy),
                         text(file.TemperatureCoefficient)};
  // An empty return here means that the file gives no melt, which is no error: the viscosity input
  // then stands as it is.
  if (std::string problem = ParseMelt(texts, '.', melt); !problem.empty() || !melt)
    return problem;
  const double mu0 = MeltViscosity(*melt, n);
  // Catches an overflow to infinity, an underflow to 0 and a NaN, which fails the comparison.
  if (mu0 > 0 && std::isfinite(mu0))
    return {};
  melt.reset();
  // Every number that took part, as the batch command names them.
  std::string parts;
  const std::pair<const char *, const std::optional<std::string> &> given[] = {
      {"--melt-temperature", texts.MeltTemperature},
      {"--reference-temperature", texts.ReferenceTemperature},
      {"--activation-energy", texts.ActivationEnergy},
      {"--temperature-coefficient", texts.TemperatureCoefficient}};
  for (const auto &[option, value] : given)
    if (value)
      parts += std::string(option) + " '" + *value + "', ";
  // Dereferencing the consistency relies on ParseMelt yielding a melt only when one was given.
  return "--consistency: '" + *texts.Consistency + "' at the melt's temperature (" + parts +
         "n = " + ShortestText(n, '.') + ") gives a viscosity beyond the range of numbers";
}

} // namespace

TStudyCase StudyCaseOfFile(const TCase &file, const TStudyCase &live) {
  TStudyCase c;
  c.Separator = live.Separator;
  c.Captions = live.Captions;
  const TInputTexts defaults = DefaultInputTexts(c.Separator);
  // The file's lengths and mu0 in its own units, the pinned case's in the model's.
  TUnits lengths;
  lengths.Length = UnitNamed(file.LengthUnits, LengthUnits, TLengthUnit::luCm);
  lengths.Viscosity = UnitNamed(file.ViscosityUnits, ViscosityUnits, TViscosityUnit::vuGfSCm2);
  // Only numbers from the file are converted from its units; a default is taken as it stands.
  for (std::size_t i = 0; i < c.Texts.size(); ++i)
    c.Texts[i] = file.Inputs[i]
                     ? InputTextInModelUnit(i, ShortestText(*file.Inputs[i], c.Separator),
                                            c.Separator, lengths)
                     : defaults[i];
  c.HasDensity = file.MeltDensity.has_value();
  c.Units = live.Units;
  // Must be set before `own` is copied from these units below, since a flow in kg/h needs the
  // density to become cm3/s.
  c.Units.MeltDensity = file.MeltDensity.value_or(0);
  // The question's numbers are in the file's own units.
  TUnits own = c.Units;
  own.Pressure = UnitNamed(file.Units, PressureUnits, TPressureUnit::puKgfCm2);
  own.Flow = UnitNamed(file.FlowUnits, FlowUnits, TFlowUnit::fuCm3S);
  c.Question.Model = live.Question.Model;
  // 0 stands for "not given" in the question, so a pressure that the file leaves out needs no
  // flag.
  c.Question.DiePressure = file.DiePressure ? own.FromPressure(*file.DiePressure) : 0;
  // A flow in kg/h without a density cannot be turned into cm3/s, so the measured output is then
  // left as not given.
  const bool flowKnown = own.Flow != TFlowUnit::fuKgH || c.HasDensity;
  c.Question.MeasuredOutput =
      file.MeasuredOutput && flowKnown ? own.FromFlow(*file.MeasuredOutput) : 0;
  // Each element goes through its text form, because the conversion to cm works on texts; the
  // result is parsed back into a copy of the element.
  for (const TDieElement &e : file.Die) {
    TDieElement inCm = e;
    std::string warning;
    (void)ParseDieElement(DieTextInCm(DieElementText(e, '.'), '.', lengths.Length), '.', inCm,
                          warning);
    c.Die.Elements.push_back(inCm);
  }
  c.Die.ExtraPressure = file.DieExtraPressure ? own.FromPressure(*file.DieExtraPressure) : 0;
  // The melt's viscosity depends on the power-law index, so it is checked at the index this case
  // will use: the file's, or else the default.
  const std::size_t index = InputIndexOf(&TInputData::PowerLawIndex);
  c.Refused =
      MeltOfFile(file, file.Inputs[index].value_or(DefaultInputData().PowerLawIndex), c.Melt);
  return c;
}

// Opening b from the list a, b, c gives b, a, c. A new name added to five others pushes the last
// one out.
QStringList WithRecentCase(const QStringList &names, const QString &name) {
  QStringList list{name};
  for (const QString &other : names)
    if (other != name && list.size() < MaxRecentCases)
      list << other;
  return list;
}

QStringList ExistingCaseFiles(const QStringList &names) {
  QStringList list;
  for (const QString &name : names) {
    const QFileInfo info(name);
    // A relative name is dropped because it would depend on the current folder. Names are compared
    // as written, and the order of those kept is unchanged.
    if (info.isAbsolute() && info.isFile() && !list.contains(name) && list.size() < MaxRecentCases)
      list << name;
  }
  return list;
}

QStringList RecentCaseLabels(const QStringList &names) {
  QStringList files;
  for (const QString &name : names)
    files << QFileInfo(name).fileName();
  QStringList labels;
  for (qsizetype i = 0; i < names.size(); ++i) {
    QString label = files[i];
    // The count includes the entry itself, so more than 1 means that another case has the same
    // file name.
    if (files.count(files[i]) > 1)
      label +=
          QStringLiteral(" \u2014 ") + QDir::toNativeSeparators(QFileInfo(names[i]).absolutePath());
    // Done after the folder is appended, so that an ampersand in a folder's name is doubled as
    // well.
    labels << label.replace(QLatin1Char('&'), QStringLiteral("&&"));
  }
  return labels;
}

// Only an "s" is added, so the noun must form its plural that way; 0 takes the plural.
QString Counted(qsizetype count, const QString &noun) {
  return QStringLiteral("%1 %2%3").arg(count).arg(noun,
                                                  count == 1 ? QString() : QStringLiteral("s"));
}

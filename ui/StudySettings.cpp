/*
 * Keeps the study window's settings in an INI file and reads them back value by value. Loading
 * starts from a default TStudySettings and replaces only what passes its check. Saving writes the
 * same keys, so a key or text form changed on one side must be changed on the other.
 */
#include "ui/StudySettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

namespace {

// A stored number: finite and not negative, else `fallback` (a type that does not read as a
// number, a sign, an infinity).
double StoredAmount(const QSettings &s, const QString &key, double fallback) {
  // The conversion uses a point whatever the user's locale, so "1,5" fails and gives the fallback.
  // Text for infinity or NaN does convert, hence the separate finite test.
  bool ok = false;
  const double value = s.value(key).toString().toDouble(&ok);
  return ok && std::isfinite(value) && value >= 0 ? value : fallback;
}

// The position in the table is taken as the enumerator's value, so the table must list the units
// in the enum's order. The match is exact, including case.
template <class TUnit, std::size_t N>
TUnit StoredUnit(const QSettings &s, const QString &key, const std::array<TUnitInfo, N> &table,
                 TUnit fallback) {
  const QString name = s.value(key).toString();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (name == QString::fromLatin1(table[i].Option.data(), qsizetype(table[i].Option.size())))
      return static_cast<TUnit>(i);
  return fallback;
}

// Gives the text that StoredUnit compares against; the length is passed because a string_view need
// not end in a null.
QString OptionName(std::string_view option) {
  return QString::fromLatin1(option.data(), qsizetype(option.size()));
}

} // namespace

QString StudySettingsPath() {
  // As XDG says: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. Read from the
  // environment directly: the start-up asks this of every start, and it is all it needs.
  QString home = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
  // A relative or unset value fails this test and leads to the folder under HOME.
  if (!home.startsWith(QLatin1Char('/')))
    home = QString::fromLocal8Bit(qgetenv("HOME")) + QLatin1String("/.config");
  return home + QLatin1String("/quorvel/quorvel.conf");
}

TStudySettings LoadStudySettings() {
  TStudySettings settings;
  const QString path = StudySettingsPath();
  if (!QFileInfo(path).isFile())
    return settings; // missing, or a folder in its place
  const QSettings s(path, QSettings::IniFormat);
  // A file that cannot be read or parsed leaves all the defaults in place, not just some of them.
  if (s.status() != QSettings::NoError)
    return settings;
  settings.Units.Pressure =
      StoredUnit(s, QStringLiteral("Units/Pressure"), PressureUnits, settings.Units.Pressure);
  settings.Units.Flow = StoredUnit(s, QStringLiteral("Units/Flow"), FlowUnits, settings.Units.Flow);
  settings.Units.MeltDensity = StoredAmount(s, QStringLiteral("Units/MeltDensity"), 0);
  settings.DiePressure = StoredAmount(s, QStringLiteral("Design/DiePressure"), 0);
  settings.MeasuredOutput = StoredAmount(s, QStringLiteral("Design/MeasuredOutput"), 0);
  settings.MeasuredOutputAsTyped =
      StoredAmount(s, QStringLiteral("Design/MeasuredOutputAsTyped"), 0);
  const QVariant geometry = s.value(QStringLiteral("StudyWindow/Geometry"));
  // Saved geometry comes back as a byte array; a plain string under this key is ignored.
  if (geometry.typeId() == QMetaType::QByteArray)
    settings.Geometry = geometry.toByteArray();
  // Compared as text because an INI file holds the flag as a word; anything but "true" means
  // closed.
  settings.Open = s.value(QStringLiteral("StudyWindow/Open")).toString() == QLatin1String("true");
  return settings;
}

void SaveStudySettings(const TStudySettings &settings) {
  const QString path = StudySettingsPath();
  // The folder must exist before the settings are written, and a directory at the file's own path
  // ends the save.
  if (!QDir().mkpath(QFileInfo(path).absolutePath()) || QFileInfo(path).isDir())
    return;
  QSettings s(path, QSettings::IniFormat);
  s.setValue(QStringLiteral("Units/Pressure"), OptionName(InfoOf(settings.Units.Pressure).Option));
  s.setValue(QStringLiteral("Units/Flow"), OptionName(InfoOf(settings.Units.Flow).Option));
  // Seventeen significant digits bring back exactly the same double on loading, and the text uses
  // a point as StoredAmount expects.
  s.setValue(QStringLiteral("Units/MeltDensity"),
             QString::number(settings.Units.MeltDensity, 'g', 17));
  s.setValue(QStringLiteral("Design/DiePressure"), QString::number(settings.DiePressure, 'g', 17));
  s.setValue(QStringLiteral("Design/MeasuredOutput"),
             QString::number(settings.MeasuredOutput, 'g', 17));
  s.setValue(QStringLiteral("Design/MeasuredOutputAsTyped"),
             QString::number(settings.MeasuredOutputAsTyped, 'g', 17));
  s.setValue(QStringLiteral("StudyWindow/Geometry"), settings.Geometry);
  s.setValue(QStringLiteral("StudyWindow/Open"), settings.Open);
  s.sync();
}

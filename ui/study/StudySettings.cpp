#include "ui/study/StudySettings.h"

#include "core/DieText.h"
#include "core/Utf8.h"
#include "report/WholeFile.h"
#include "ui/study/StudyCases.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stored number: finite and not negative, else `fallback` (a type that does not read as a
// number, a sign, an infinity).
double StoredAmount(const QSettings &s, const QString &key, double fallback) {
  bool ok = false;
  const double value = s.value(key).toString().toDouble(&ok);
  return ok && std::isfinite(value) && value >= 0 ? value : fallback;
}

template <class TUnit, std::size_t N>
TUnit StoredUnit(const QSettings &s, const QString &key, const std::array<TUnitInfo, N> &table,
                 TUnit fallback) {
  const QString name = s.value(key).toString();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (name == QString::fromLatin1(table[i].Option.data(), qsizetype(table[i].Option.size())))
      return static_cast<TUnit>(i);
  return fallback;
}

QString OptionName(std::string_view option) {
  return QString::fromLatin1(option.data(), qsizetype(option.size()));
}

void Note(const std::string &text) {
  const std::string line = "quorvel: " + text + "\n";
  (void)WriteAll(STDERR_FILENO, line);
}

// The settings file as found: its bytes when it could be read, else why not. A missing file
// has neither.
struct TStoredFile {
  std::optional<std::string> Bytes;
  std::string Problem; // "not a regular file", "over 1 MB", ...; "" when read or missing
};

// Whether `bytes` can be the text of a settings file: UTF-8 without NULs, as Qt writes it.
bool LooksLikeText(const std::string &bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = Utf8CharLength(bytes, at);
    if (length == 0 || bytes[at] == '\0')
      return false;
    at += length;
  }
  return true;
}

// The settings file when it is a regular file of at most MaxStudySettingsBytes of text.
// O_NONBLOCK: a FIFO put in its place must not hold up the program.
TStoredFile StoredFile(const std::string &path) {
  TStoredFile stored;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno != ENOENT)
      stored.Problem = std::strerror(errno);
    return stored;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0)
    stored.Problem = std::strerror(errno);
  else if (!S_ISREG(status.st_mode))
    stored.Problem = "not a regular file";
  std::string text;
  if (stored.Problem.empty()) {
    // At most one byte more than the limit, whatever the file's length: that byte tells
    // that it is too long.
    text.resize(MaxStudySettingsBytes + 1);
    std::size_t used = 0;
    while (used < text.size()) {
      const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        stored.Problem = std::strerror(errno);
      if (n <= 0)
        break;
      used += std::size_t(n);
    }
    text.resize(used);
    if (stored.Problem.empty() && used > MaxStudySettingsBytes)
      stored.Problem = "over " + std::to_string(MaxStudySettingsBytes >> 20) + " MB";
    else if (stored.Problem.empty() && !LooksLikeText(text))
      stored.Problem = "not a settings file";
  }
  ::close(fd);
  if (stored.Problem.empty())
    stored.Bytes = std::move(text);
  return stored;
}

// QSettings reads and writes files only: it works on a copy in a folder of its own.
class TPrivateCopy {
public:
  explicit TPrivateCopy(const std::optional<std::string> &bytes) {
    if (!Folder.isValid())
      return;
    Path = Folder.filePath(QStringLiteral("quorvel.conf"));
    QFile file(Path);
    if (bytes && (!file.open(QIODevice::WriteOnly) ||
                  file.write(bytes->data(), qint64(bytes->size())) != qint64(bytes->size())))
      Path.clear();
  }
  bool IsValid() const { return !Path.isEmpty(); }
  const QString &FileName() const { return Path; }
  std::optional<std::string> Bytes() const {
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
      return std::nullopt;
    return file.readAll().toStdString();
  }

private:
  QTemporaryDir Folder;
  QString Path;
};

// A stored number of `rule`, else none.
std::optional<double> StoredValue(const QSettings &s, const QString &key, TValueRule rule) {
  bool ok = false;
  const double value = s.value(key).toString().toDouble(&ok);
  return ok && std::isfinite(value) && Satisfies(rule, value) ? std::optional(value) : std::nullopt;
}

// The melt's keys with the rule of each value and where the settings keep it.
struct TMeltKey {
  const char *Key;
  TValueRule Rule;
  std::optional<double> TMeltSettings::*Member;
};
constexpr TMeltKey MeltKeys[] = {
    {"Melt/Consistency", TValueRule::vrPositive, &TMeltSettings::Consistency},
    {"Melt/Index", TValueRule::vrAny, &TMeltSettings::Index},
    {"Melt/MeltTemperature", TValueRule::vrAboveAbsoluteZero, &TMeltSettings::MeltTemperature},
    {"Melt/ReferenceTemperature", TValueRule::vrAboveAbsoluteZero,
     &TMeltSettings::ReferenceTemperature},
    {"Melt/LawValue", TValueRule::vrNotNegative, &TMeltSettings::LawValue},
};

// The file's other keys, each written once here for reading and for writing.
namespace Keys {
constexpr char Pressure[] = "Units/Pressure", Flow[] = "Units/Flow",
               AnswerModel[] = "Design/AnswerModel", Geometry[] = "StudyWindow/Geometry",
               Open[] = "StudyWindow/Open", RecentCases[] = "Cases/Recent",
               DieElements[] = "Die/Elements";
} // namespace Keys

// The amounts kept, not negative: each key with where the settings keep its value.
struct TAmountKey {
  const char *Key;
  double &(*Of)(TStudySettings &);
};
const TAmountKey AmountKeys[] = {
    {"Units/MeltDensity", [](TStudySettings &s) -> double & { return s.Units.MeltDensity; }},
    {"Design/DiePressure", [](TStudySettings &s) -> double & { return s.DiePressure; }},
    {"Design/MeasuredOutput", [](TStudySettings &s) -> double & { return s.MeasuredOutput; }},
    {"Design/MeasuredOutputAsTyped",
     [](TStudySettings &s) -> double & { return s.MeasuredOutputAsTyped; }},
    {"Die/ExtraPressure", [](TStudySettings &s) -> double & { return s.Die.ExtraPressure; }},
};

// A choice of two kept as one of two words; anything else reads as the second.
struct TChoiceKey {
  const char *Key, *First, *Second;
  bool Read(const QSettings &s) const {
    return s.value(QLatin1String(Key)).toString() == QLatin1String(First);
  }
  void Write(QSettings &s, bool first) const {
    s.setValue(QLatin1String(Key), QLatin1String(first ? First : Second));
  }
};
constexpr TChoiceKey MeltSourceKey{"Melt/Source", "data-sheet", "main-window"};
constexpr TChoiceKey MeltLawKey{"Melt/Law", "temperature-coefficient", "activation-energy"};
constexpr TChoiceKey DieKindKey{"Die/Kind", "elements", "pressure"};

// A list as QSettings gives it back: one string alone is read as a string.
QStringList StoredList(const QSettings &s, const QString &key) {
  const QVariant value = s.value(key);
  return value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QString
             ? value.toStringList()
             : QStringList();
}

void LoadMeltAndDie(const QSettings &s, TStudySettings &settings) {
  TMeltSettings &melt = settings.Melt;
  melt.FromSheet = MeltSourceKey.Read(s);
  if (MeltLawKey.Read(s))
    melt.Law = TShiftLaw::slExponential;
  for (const TMeltKey &key : MeltKeys)
    melt.*key.Member = StoredValue(s, QLatin1String(key.Key), key.Rule);
  TDieSettings &die = settings.Die;
  die.FromElements = DieKindKey.Read(s);
  for (const QString &text : StoredList(s, QLatin1String(Keys::DieElements))) {
    TDieElement element;
    std::string warning;
    if (die.Elements.size() < MaxDieElements &&
        ParseDieElement(text.toStdString(), '.', element, warning).empty())
      die.Elements.push_back(element);
  }
}

void SaveMeltAndDie(QSettings &s, const TStudySettings &settings) {
  const TMeltSettings &melt = settings.Melt;
  MeltSourceKey.Write(s, melt.FromSheet);
  MeltLawKey.Write(s, melt.Law == TShiftLaw::slExponential);
  for (const TMeltKey &key : MeltKeys)
    if (const std::optional<double> &value = melt.*key.Member)
      s.setValue(QLatin1String(key.Key), QString::number(*value, 'g', 17));
    else
      s.remove(QLatin1String(key.Key));
  const TDieSettings &die = settings.Die;
  DieKindKey.Write(s, die.FromElements);
  QStringList elements;
  for (const TDieElement &element : die.Elements)
    elements << QString::fromStdString(DieElementText(element, '.'));
  s.setValue(QLatin1String(Keys::DieElements), elements);
}

// Makes the missing folders of `folder` (bytes), 0700 as XDG asks of a configuration folder.
int MakeFolders(const std::string &folder) {
  for (std::size_t end = 1; end <= folder.size(); ++end)
    if (end == folder.size() || folder[end] == '/')
      if (::mkdir(folder.substr(0, end).c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0)
    return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

} // namespace

std::string StudySettingsPath() {
  // As XDG says: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. Read from the
  // environment directly: the start-up asks this of every start, and it is all it needs.
  const char *config = std::getenv("XDG_CONFIG_HOME");
  const char *home = std::getenv("HOME");
  const std::string folder = config != nullptr && config[0] == '/'
                                 ? std::string(config)
                                 : std::string(home != nullptr ? home : "") + "/.config";
  return folder + "/quorvel/quorvel.conf";
}

TStudySettings LoadStudySettings() {
  TStudySettings settings;
  const std::string path = StudySettingsPath();
  const TStoredFile stored = StoredFile(path);
  if (stored.Problem.rfind("over ", 0) == 0)
    Note("the settings file '" + path + "' is " + stored.Problem + " and was not read");
  settings.Unread = stored.Problem;
  if (!stored.Bytes)
    return settings; // missing, or could not be read
  const TPrivateCopy copy(stored.Bytes);
  if (!copy.IsValid())
    return settings;
  const QSettings s(copy.FileName(), QSettings::IniFormat);
  if (s.status() == QSettings::FormatError)
    settings.Unread = "not a settings file";
  if (s.status() != QSettings::NoError)
    return settings;
  settings.Units.Pressure =
      StoredUnit(s, QLatin1String(Keys::Pressure), PressureUnits, settings.Units.Pressure);
  settings.Units.Flow = StoredUnit(s, QLatin1String(Keys::Flow), FlowUnits, settings.Units.Flow);
  for (const TAmountKey &key : AmountKeys)
    key.Of(settings) = StoredAmount(s, QLatin1String(key.Key), 0);
  const QString model = s.value(QLatin1String(Keys::AnswerModel)).toString();
  for (std::size_t i = 0; i < std::size(AnswerModelNames); ++i)
    if (model == QLatin1String(AnswerModelNames[i].data(), qsizetype(AnswerModelNames[i].size())))
      settings.Model = static_cast<TAnswerModel>(i);
  const QVariant geometry = s.value(QLatin1String(Keys::Geometry));
  if (geometry.typeId() == QMetaType::QByteArray)
    settings.Geometry = geometry.toByteArray();
  settings.Open = s.value(QLatin1String(Keys::Open)).toString() == QLatin1String("true");
  settings.RecentCases = ExistingCaseFiles(StoredList(s, QLatin1String(Keys::RecentCases)));
  LoadMeltAndDie(s, settings);
  return settings;
}

void SaveStudySettings(const TStudySettings &settings) {
  const std::string path = StudySettingsPath();
  // A file that cannot be read is not the program's to replace: it may be the user's, or
  // one that a newer version or a repair can still read.
  const TStoredFile stored = StoredFile(path);
  if (!stored.Problem.empty()) {
    Note("the settings were not saved to '" + path + "': " + stored.Problem);
    return;
  }
  const TPrivateCopy copy(stored.Bytes); // the keys that another version wrote stay
  if (!copy.IsValid())
    return;
  {
    QSettings s(copy.FileName(), QSettings::IniFormat);
    if (s.status() == QSettings::FormatError) {
      Note("the settings were not saved to '" + path + "': not a settings file");
      return;
    }
    s.setValue(QLatin1String(Keys::Pressure), OptionName(InfoOf(settings.Units.Pressure).Option));
    s.setValue(QLatin1String(Keys::Flow), OptionName(InfoOf(settings.Units.Flow).Option));
    TStudySettings amounts = settings; // the table reaches each amount by reference
    for (const TAmountKey &key : AmountKeys)
      s.setValue(QLatin1String(key.Key), QString::number(key.Of(amounts), 'g', 17));
    const std::string_view model = AnswerModelNames[static_cast<std::size_t>(settings.Model)];
    s.setValue(QLatin1String(Keys::AnswerModel),
               QString::fromLatin1(model.data(), qsizetype(model.size())));
    s.setValue(QLatin1String(Keys::Geometry), settings.Geometry);
    s.setValue(QLatin1String(Keys::Open), settings.Open);
    s.setValue(QLatin1String(Keys::RecentCases), settings.RecentCases);
    SaveMeltAndDie(s, settings);
    s.sync();
    if (s.status() != QSettings::NoError)
      return;
  }
  const std::optional<std::string> bytes = copy.Bytes();
  if (!bytes)
    return;
  int error = MakeFolders(path.substr(0, path.rfind('/')));
  TWholeFile file;
  if (error == 0)
    error = file.Open(path, TWholeFileTargets::wtRegularFiles);
  if (error == 0)
    error = file.Write(*bytes);
  if (error == 0)
    error = file.Commit();
  if (error != 0)
    Note("the settings were not saved to '" + path + "': " + WholeFileErrorText(error));
}

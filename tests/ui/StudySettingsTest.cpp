// The study window's settings file: what it keeps comes back at the next start, and a file
// that is missing, unreadable or corrupt gives the defaults and never reaches the main
// window's fields; one that could not be read is said so and left as it is. Only a regular
// file is read or written, never one over 1 MB is read, a stored place too small or not a
// place is ignored, and the folder's name is used as the bytes the environment gives.
#include "tests/ui/StudyTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Pairs each edit with what its label reads at the moment of the call. The two arrays are matched
// by index alone, so a change of order in one must be made in the other.
TFollowedFields FieldsOf(TForm1 *form) {
  QLineEdit *const edits[] = {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5,
                              form->Edit6, form->Edit7, form->Edit8, form->Edit9};
  QLabel *const labels[] = {form->Label1, form->Label2, form->Label3, form->Label4, form->Label5,
                            form->Label6, form->Label7, form->Label8, form->Label9};
  TFollowedFields fields;
  for (std::size_t i = 0; i < fields.size(); ++i)
    fields[i] = {edits[i], labels[i]->text()};
  return fields;
}

int UnitIndex(TStudyWindow *study, const char *box) {
  return study->findChild<QComboBox *>(QString::fromLatin1(box))->currentIndex();
}

using StudySettings = TStudyTest;

TEST_F(StudySettings, RoundTrip) {
  EXPECT_FALSE(QFileInfo::exists(SettingsFile())); // nothing written before it is asked for
  TStudyWindow *study = OpenStudy();
  study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"))->setCurrentIndex(1); // MPa
  study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(1);     // l/h
  StudyEdit(study, "MeltDensityEdit")->setText(QStringLiteral("0.9"));
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("12"));
  StudyEdit(study, "MeasuredOutputEdit")->setText(QStringLiteral("30"));
  study->findChild<QComboBox *>(QStringLiteral("AnswerModelBox"))->setCurrentIndex(1);
  study->setGeometry(120, 80, 900, 650);
  study->close();

  const TStudySettings stored = LoadStudySettings();
  EXPECT_EQ(stored.Units.Pressure, TPressureUnit::puMPa);
  EXPECT_EQ(stored.Units.Flow, TFlowUnit::fuLH);
  EXPECT_DOUBLE_EQ(stored.Units.MeltDensity, 0.9);
  EXPECT_NEAR(stored.DiePressure, 12 / 0.0980665, 1e-9); // kept in kgf/cm2
  EXPECT_NEAR(stored.MeasuredOutput, 30 / 3.6, 1e-9);    // kept in cm3/s
  EXPECT_EQ(stored.Model, TAnswerModel::amClosedForm);
  EXPECT_FALSE(stored.Open); // closed by the user

  TStudyWindow fresh(FieldsOf(Form1));
  EXPECT_EQ(UnitIndex(&fresh, "PressureUnitBox"), 1);
  EXPECT_EQ(UnitIndex(&fresh, "FlowUnitBox"), 1);
  EXPECT_EQ(StudyEdit(&fresh, "MeltDensityEdit")->text(), QStringLiteral("0.9"));
  EXPECT_EQ(StudyEdit(&fresh, "DiePressureEdit")->text(), QStringLiteral("12"));
  EXPECT_EQ(StudyEdit(&fresh, "MeasuredOutputEdit")->text(), QStringLiteral("30"));
  EXPECT_EQ(UnitIndex(&fresh, "AnswerModelBox"), 1);
  EXPECT_EQ(fresh.size(), QSize(900, 650));
}

// A stored place that does not restore, or one too small to show anything (a hand-edited
// file), is ignored: the window takes the size and place of a new one. A place of a sensible
// size is kept.
TEST_F(StudySettings, JunkGeometryIgnored) {
  QWidget tiny, sensible;
  tiny.setGeometry(100, 100, 60, 90);
  sensible.setGeometry(100, 100, 700, 500);
  const struct {
    const char *Name;
    QByteArray Geometry;
    bool Kept;
  } places[] = {{"garbage", QByteArray("\x01\xd9\xd0\xcb garbage", 12), false},
                {"tiny", tiny.saveGeometry(), false},
                {"sensible", sensible.saveGeometry(), true}};
  TStudyWindow fresh(FieldsOf(Form1), TStudySettings{});
  const QSize freshSize = fresh.size();
  fresh.MoveBeside(Form1);
  for (const auto &place : places) {
    SCOPED_TRACE(place.Name);
    TStudySettings settings;
    settings.Geometry = place.Geometry;
    TStudyWindow study(FieldsOf(Form1), settings);
    EXPECT_EQ(study.size(), place.Kept ? QSize(700, 500) : freshSize);
    if (!place.Kept) {
      study.MoveBeside(Form1);
      EXPECT_EQ(study.geometry(), fresh.geometry());
    }
  }
}

// A file written by an earlier version, key by key as it stands in the file: each value comes
// back. (A round trip alone would pass with a key misspelt the same way for both.)
TEST_F(StudySettings, ReadsTheKeysOfTheFileAsWritten) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(SettingsFile()).absolutePath()));
  QFile file(SettingsFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Units]\nPressure=mpa\nFlow=l-h\nMeltDensity=0.8\n"
             "[Design]\nDiePressure=12\nMeasuredOutput=30\nMeasuredOutputAsTyped=25\n"
             "AnswerModel=closed-form\n[StudyWindow]\nOpen=true\n"
             "[Melt]\nSource=data-sheet\nLaw=temperature-coefficient\nConsistency=8000\n"
             "[Die]\nKind=elements\nElements=\"circle:diameter=0.4,land=2\"\nExtraPressure=5\n");
  file.close();
  const TStudySettings loaded = LoadStudySettings();
  EXPECT_EQ(loaded.Units.Pressure, TPressureUnit::puMPa);
  EXPECT_EQ(loaded.Units.Flow, TFlowUnit::fuLH);
  EXPECT_EQ(loaded.Units.MeltDensity, 0.8);
  EXPECT_EQ(loaded.DiePressure, 12);
  EXPECT_EQ(loaded.MeasuredOutput, 30);
  EXPECT_EQ(loaded.MeasuredOutputAsTyped, 25);
  EXPECT_EQ(loaded.Model, TAnswerModel::amClosedForm);
  EXPECT_TRUE(loaded.Open);
  EXPECT_TRUE(loaded.Melt.FromSheet);
  EXPECT_EQ(loaded.Melt.Law, TShiftLaw::slExponential);
  EXPECT_EQ(loaded.Melt.Consistency, 8000);
  EXPECT_TRUE(loaded.Die.FromElements);
  ASSERT_EQ(loaded.Die.Elements.size(), 1u);
  EXPECT_EQ(loaded.Die.Elements[0].Diameter, 0.4);
  EXPECT_EQ(loaded.Die.ExtraPressure, 5);
}

// Open when the program ends with it open: the main window's closing says so.
TEST_F(StudySettings, OpenWhenTheProgramEndsWithIt) {
  OpenStudy();
  Form1->close();
  // Lets events queued by the closing run before the file is read.
  QApplication::processEvents();
  EXPECT_TRUE(LoadStudySettings().Open);
}

enum class TDamage { dmJunk, dmFolder, dmWrongTypes, dmOutOfRange, dmNotFinite, dmHuge };

class StudyDamagedSettings : public TStudyTest, public ::testing::WithParamInterface<TDamage> {
protected:
  void BeforeSetUp() override {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(SettingsFile()).absolutePath()));
    if (GetParam() == TDamage::dmFolder) {
      ASSERT_TRUE(QDir().mkpath(SettingsFile()));
      return;
    }
    QByteArray bytes;
    switch (GetParam()) {
    case TDamage::dmJunk:
      for (int i = 0; i < 2048; ++i)
        bytes += char((i * 7919 + 13) % 256); // every byte value, NULs and "=[]\n" included
      break;
    case TDamage::dmWrongTypes:
      bytes = "[Units]\nPressure=furlong\nFlow=3\nMeltDensity=heavy\n"
              "[Design]\nDiePressure=@Variant(\\0\\0\\0\\x7f)\nMeasuredOutput=true\nAnswerModel=2\n"
              "[StudyWindow]\nGeometry=12\nOpen=banana\n";
      break;
    case TDamage::dmNotFinite: // Qt reads these as numbers: only their finiteness refuses them
      bytes = "[Units]\nMeltDensity=inf\n[Design]\nDiePressure=nan\nMeasuredOutput=+inf\n";
      break;
    case TDamage::dmHuge: // beyond the double, either way (2^1024 written out)
      bytes = "[Units]\nMeltDensity=1e400\n[Design]\nDiePressure=-1e400\nMeasuredOutput="
              "179769313486231590772930519078902473361797697894230657273430081157732675805500"
              "963132708477322407536021120113879871393357658789768814416622492847430639474124"
              "377767893424865485276302219601246094119453082952085005768838150682342462881473"
              "913110540827237163350510684586298239947245938479716304835356329624224137216\n";
      break;
    default:
      bytes = "[Units]\nPressure=MPA\nFlow=\nMeltDensity=-1\n"
              "[Design]\nDiePressure=-5\nMeasuredOutput=1e999\nAnswerModel=Closed-Form\n"
              "[StudyWindow]\nOpen=1\n";
      break;
    }
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
};

TEST_P(StudyDamagedSettings, DefaultsAndTheFieldsUntouched) {
  const TStudySettings loaded = LoadStudySettings();
  EXPECT_EQ(loaded.Units.Pressure, TPressureUnit::puKgfCm2);
  EXPECT_EQ(loaded.Units.Flow, TFlowUnit::fuCm3S);
  EXPECT_EQ(loaded.Units.MeltDensity, 0);
  EXPECT_EQ(loaded.DiePressure, 0);
  EXPECT_EQ(loaded.MeasuredOutput, 0);
  EXPECT_EQ(loaded.Model, TAnswerModel::amExact);
  EXPECT_FALSE(loaded.Open);

  const QStringList defaults = {"9.0", "0.3", "9.0",  "0.9",  "60.0",
                                "1.0", "0.5", "10.0", "0.39", "result.txt"};
  EXPECT_EQ(Texts(), defaults);
  TStudyWindow *study = OpenStudy();
  EXPECT_EQ(UnitIndex(study, "PressureUnitBox"), 0);
  EXPECT_EQ(UnitIndex(study, "FlowUnitBox"), 0);
  EXPECT_TRUE(StudyEdit(study, "DiePressureEdit")->text().isEmpty());
  // Bytes that are no settings file's text, or a folder, could not be read: the window says
  // so, and they are left as they are. Values of the wrong kind are in a file that reads.
  const char *const unread = GetParam() == TDamage::dmJunk     ? "not a settings file"
                             : GetParam() == TDamage::dmFolder ? "not a regular file"
                                                               : nullptr;
  EXPECT_EQ(LoadStudySettings().Unread, unread ? unread : "");
  EXPECT_EQ(StatusText(study),
            unread ? QStringLiteral("The settings file %1 could not be read (%2) and is left as "
                                    "it is.")
                         .arg(SettingsFile(), QString::fromLatin1(unread))
                   : QString());
  QFile stored(SettingsFile());
  const QByteArray before = stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
  stored.close();
  study->close(); // writes what it can; a folder in the way stays a folder
  EXPECT_EQ(Texts(), defaults);
  if (GetParam() == TDamage::dmFolder) {
    EXPECT_TRUE(QFileInfo(SettingsFile()).isDir());
  }
  if (GetParam() == TDamage::dmJunk) {
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, StudyDamagedSettings,
                         ::testing::Values(TDamage::dmJunk, TDamage::dmFolder,
                                           TDamage::dmWrongTypes, TDamage::dmOutOfRange,
                                           TDamage::dmNotFinite, TDamage::dmHuge));

// What the code under test writes to stderr, caught in a file for the lifetime of the object.
class TCaughtStderr {
public:
  TCaughtStderr() {
    File.open();
    std::fflush(stderr);
    Saved = ::dup(2);
    ::dup2(File.handle(), 2);
  }
  ~TCaughtStderr() { Restore(); }
  QString Text() {
    Restore();
    QFile read(File.fileName());
    return read.open(QIODevice::ReadOnly) ? QString::fromUtf8(read.readAll()) : QString();
  }

private:
  void Restore() {
    if (Saved < 0)
      return;
    std::fflush(stderr);
    ::dup2(Saved, 2);
    ::close(Saved);
    Saved = -1;
  }
  QTemporaryFile File;
  int Saved = -1;
};

enum class TSpecial { spFifo, spLinkToDevice, spLinkToZero };

class StudySettingsSpecialFile : public TStudyTest, public ::testing::WithParamInterface<TSpecial> {
protected:
  void BeforeSetUp() override {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(SettingsFile()).absolutePath()));
    const QByteArray path = QFile::encodeName(SettingsFile());
    if (GetParam() == TSpecial::spFifo) {
      ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
      return;
    }
    if (GetParam() == TSpecial::spLinkToZero) {
      ASSERT_EQ(::symlink("/dev/zero", path.constData()), 0);
      return;
    }
    // A device of the test's own (the null device's numbers): were it replaced, no device
    // of the system would be.
    const QByteArray device = QFile::encodeName(Config.path() + QStringLiteral("/null"));
    if (::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
      GTEST_SKIP() << "cannot make a device here: " << std::strerror(errno);
    ASSERT_EQ(::symlink(device.constData(), path.constData()), 0);
  }
  // The kind of file at the end of the name, links followed.
  mode_t KindAtTheName() const {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(SettingsFile()).constData(), &status), 0);
    return status.st_mode & S_IFMT;
  }
};

// A FIFO or a link to a device as the settings file: read as missing without waiting for a
// writer, and never replaced by a regular file when the window closes; the note says why.
TEST_P(StudySettingsSpecialFile, NeitherWaitedForNorReplaced) {
  const mode_t kind = GetParam() == TSpecial::spFifo ? S_IFIFO : S_IFCHR;
  TReadWatch watch(SettingsFile());
  const TStudySettings loaded = LoadStudySettings();
  TStudyWindow *study = OpenStudy();
  EXPECT_FALSE(watch.Stop()) << "the settings' reader waited for a writer";
  EXPECT_FALSE(loaded.Open);
  EXPECT_EQ(loaded.Unread, "not a regular file");
  EXPECT_EQ(StatusText(study), QStringLiteral("The settings file %1 could not be read (not a "
                                              "regular file) and is left as it is.")
                                   .arg(SettingsFile()));
  study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"))->setCurrentIndex(2); // bar
  TCaughtStderr stderrText;
  study->close();
  EXPECT_EQ(stderrText.Text(), QStringLiteral("quorvel: the settings were not saved to '%1': not "
                                              "a regular file\n")
                                   .arg(SettingsFile()));
  EXPECT_EQ(KindAtTheName(), kind);
  // The window keeps what the user chose while the program runs.
  EXPECT_EQ(UnitIndex(OpenStudy(), "PressureUnitBox"), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StudySettingsSpecialFile,
                         ::testing::Values(TSpecial::spFifo, TSpecial::spLinkToDevice,
                                           TSpecial::spLinkToZero),
                         [](const auto &test) {
                           return test.param == TSpecial::spFifo           ? "Fifo"
                                  : test.param == TSpecial::spLinkToDevice ? "LinkToDevice"
                                                                           : "LinkToZero";
                         });

// The limit is 1 MB: a file of exactly that length is read, one byte more is not, with a note;
// closing the window then writes the settings anew, small again.
TEST_F(StudySettings, FileOverOneMegabyteIsNotRead) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(SettingsFile()).absolutePath()));
  for (const qint64 length : {qint64(1) << 20, (qint64(1) << 20) + 1}) {
    SCOPED_TRACE(length);
    QByteArray bytes = "[Units]\nPressure=bar\n[Padding]\nText=";
    bytes += QByteArray(length - bytes.size() - 1, 'x') + "\n";
    ASSERT_EQ(bytes.size(), length);
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), length);
    file.close();
    TCaughtStderr stderrText;
    const TStudySettings loaded = LoadStudySettings();
    const bool read = length <= (qint64(1) << 20);
    EXPECT_EQ(loaded.Units.Pressure, read ? TPressureUnit::puBar : TPressureUnit::puKgfCm2);
    EXPECT_EQ(stderrText.Text(),
              read ? QString()
                   : QStringLiteral("quorvel: the settings file '%1' is over 1 MB and was not "
                                    "read\n")
                         .arg(SettingsFile()));
  }
  // The file over the limit is left as it is when the window closes, and the window says so.
  TStudyWindow *study = OpenStudy();
  EXPECT_EQ(StatusText(study),
            QStringLiteral("The settings file %1 could not be read (over 1 MB) and is left as it "
                           "is.")
                .arg(SettingsFile()));
  study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"))->setCurrentIndex(2); // bar
  TCaughtStderr stderrText;
  study->close();
  EXPECT_EQ(stderrText.Text(),
            QStringLiteral("quorvel: the settings were not saved to '%1': over 1 MB\n")
                .arg(SettingsFile()));
  EXPECT_EQ(QFileInfo(SettingsFile()).size(), (qint64(1) << 20) + 1);
}

// A folder name that is not UTF-8 is used as its bytes: no folder with U+FFFD in its place.
TEST_F(StudySettings, ConfigFolderNameIsUsedAsBytes) {
  const QByteArray home = QFile::encodeName(Config.path()) + "/conf\xff";
  qputenv("XDG_CONFIG_HOME", home);
  TStudyWindow *study = OpenStudy();
  study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(1); // l/h
  study->close();
  struct stat status {};
  EXPECT_EQ(::stat((home + "/quorvel/quorvel.conf").constData(), &status), 0);
  EXPECT_NE(::stat((QFile::encodeName(Config.path()) + "/conf\xef\xbf\xbd").constData(), &status),
            0);
  EXPECT_EQ(LoadStudySettings().Units.Flow, TFlowUnit::fuLH);
}

// The file is replaced whole, and keeps its mode.
TEST_F(StudySettings, RewrittenFileKeepsItsMode) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(SettingsFile()).absolutePath()));
  QFile file(SettingsFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Units]\nPressure=psi\nLater=kept\n");
  file.close();
  const QByteArray path = QFile::encodeName(SettingsFile());
  ASSERT_EQ(::chmod(path.constData(), 0600), 0);
  TStudyWindow *study = OpenStudy();
  EXPECT_EQ(UnitIndex(study, "PressureUnitBox"), 3);
  study->close();
  struct stat status {};
  ASSERT_EQ(::stat(path.constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  QSettings stored(SettingsFile(), QSettings::IniFormat);
  EXPECT_EQ(stored.value(QStringLiteral("Units/Later")).toString(), QStringLiteral("kept"));
}

} // namespace

// The study window's settings file: what it keeps comes back at the next start, and a file
// that is missing, unreadable or corrupt gives the defaults without a word and never reaches
// the main window's fields.
#include "tests/ui/StudyTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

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

// Each value is entered in a unit other than the stored one, so the conversions on writing and on
// reading are both exercised.
TEST_F(StudySettings, RoundTrip) {
  EXPECT_FALSE(QFileInfo::exists(SettingsFile())); // nothing written before it is asked for
  TStudyWindow *study = OpenStudy();
  // The units come before the values because a change of pressure unit rewrites the die pressure
  // field: 12 entered first as kgf/cm2 would turn into about 1.1768 MPa.
  study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"))->setCurrentIndex(1); // MPa
  study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(1);     // l/h
  StudyEdit(study, "MeltDensityEdit")->setText(QStringLiteral("0.9"));
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("12"));
  StudyEdit(study, "MeasuredOutputEdit")->setText(QStringLiteral("30"));
  study->setGeometry(120, 80, 900, 650);
  study->close();

  const TStudySettings stored = LoadStudySettings();
  EXPECT_EQ(stored.Units.Pressure, TPressureUnit::puMPa);
  EXPECT_EQ(stored.Units.Flow, TFlowUnit::fuLH);
  EXPECT_DOUBLE_EQ(stored.Units.MeltDensity, 0.9);
  // 12 MPa is about 122.366 kgf/cm2, and 30 l/h below is about 8.333 cm3/s.
  EXPECT_NEAR(stored.DiePressure, 12 / 0.0980665, 1e-9); // kept in kgf/cm2
  EXPECT_NEAR(stored.MeasuredOutput, 30 / 3.6, 1e-9);    // kept in cm3/s
  EXPECT_FALSE(stored.Open);                             // closed by the user

  // Constructed directly instead of through Form1, so it cannot be the closed window shown again:
  // what it displays has to come from the file.
  TStudyWindow fresh(FieldsOf(Form1));
  EXPECT_EQ(UnitIndex(&fresh, "PressureUnitBox"), 1);
  EXPECT_EQ(UnitIndex(&fresh, "FlowUnitBox"), 1);
  EXPECT_EQ(StudyEdit(&fresh, "MeltDensityEdit")->text(), QStringLiteral("0.9"));
  EXPECT_EQ(StudyEdit(&fresh, "DiePressureEdit")->text(), QStringLiteral("12"));
  EXPECT_EQ(StudyEdit(&fresh, "MeasuredOutputEdit")->text(), QStringLiteral("30"));
  EXPECT_EQ(fresh.size(), QSize(900, 650));
}

// Open when the program ends with it open: the main window's closing says so.
TEST_F(StudySettings, OpenWhenTheProgramEndsWithIt) {
  OpenStudy();
  Form1->close();
  // Lets events queued by the closing run before the file is read.
  QApplication::processEvents();
  EXPECT_TRUE(LoadStudySettings().Open);
}

enum class TDamage { dmJunk, dmFolder, dmWrongTypes, dmOutOfRange };

class StudyDamagedSettings : public TStudyTest, public ::testing::WithParamInterface<TDamage> {
protected:
  // The base SetUp has already pointed XDG_CONFIG_HOME at the private folder, so the damage is in
  // place before the program first looks.
  void BeforeSetUp() override {
    // QFile creates no parent folders, so without this the open below would fail.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(SettingsFile()).absolutePath()));
    if (GetParam() == TDamage::dmFolder) {
      // A folder under the file's own name exists but can be neither read nor written as a file.
      ASSERT_TRUE(QDir().mkpath(SettingsFile()));
      return;
    }
    QByteArray bytes;
    switch (GetParam()) {
    case TDamage::dmJunk:
      // 7919 is odd, so any 256 consecutive steps give each byte value once, and 2048 steps go
      // round eight times. The first two bytes are 13 and 252.
      for (int i = 0; i < 2048; ++i)
        bytes += char((i * 7919 + 13) % 256); // every byte value, NULs and "=[]\n" included
      break;
    case TDamage::dmWrongTypes:
      bytes = "[Units]\nPressure=furlong\nFlow=3\nMeltDensity=heavy\n"
              "[Design]\nDiePressure=@Variant(\\0\\0\\0\\x7f)\nMeasuredOutput=true\n"
              "[StudyWindow]\nGeometry=12\nOpen=banana\n";
      break;
    default:
      // Near misses: MPA differs from MPa only in case, 1e999 overflows a double, and Open=1 is
      // still expected to load as false.
      bytes = "[Units]\nPressure=MPA\nFlow=\nMeltDensity=-1\n"
              "[Design]\nDiePressure=-5\nMeasuredOutput=1e999\n"
              "[StudyWindow]\nOpen=1\n";
      break;
    }
    // The destructor flushes and closes the file on return, before the main window is made.
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
};

TEST_P(StudyDamagedSettings, DefaultsAndTheFieldsUntouched) {
  // Read before a study window opens, so the loader is checked on its own first.
  const TStudySettings loaded = LoadStudySettings();
  EXPECT_EQ(loaded.Units.Pressure, TPressureUnit::puKgfCm2);
  EXPECT_EQ(loaded.Units.Flow, TFlowUnit::fuCm3S);
  // Zero means no value here: the negative density comes back as 0, and a die pressure of 0 leaves
  // its field empty further down.
  EXPECT_EQ(loaded.Units.MeltDensity, 0);
  EXPECT_EQ(loaded.DiePressure, 0);
  EXPECT_EQ(loaded.MeasuredOutput, 0);
  EXPECT_FALSE(loaded.Open);

  const QStringList defaults = {"9.0", "0.3", "9.0",  "0.9",  "60.0",
                                "1.0", "0.5", "10.0", "0.39", "result.txt"};
  EXPECT_EQ(Texts(), defaults);
  TStudyWindow *study = OpenStudy();
  EXPECT_EQ(UnitIndex(study, "PressureUnitBox"), 0);
  EXPECT_EQ(UnitIndex(study, "FlowUnitBox"), 0);
  EXPECT_TRUE(StudyEdit(study, "DiePressureEdit")->text().isEmpty());
  EXPECT_TRUE(StatusText(study).isEmpty());
  study->close(); // writes what it can; a folder in the way stays a folder
  EXPECT_EQ(Texts(), defaults);
  if (GetParam() == TDamage::dmFolder) {
    EXPECT_TRUE(QFileInfo(SettingsFile()).isDir());
  }
}

// A new kind of damage runs only once it is listed here, and without its own case in BeforeSetUp
// it gets the out-of-range text.
INSTANTIATE_TEST_SUITE_P(Damage, StudyDamagedSettings,
                         ::testing::Values(TDamage::dmJunk, TDamage::dmFolder,
                                           TDamage::dmWrongTypes, TDamage::dmOutOfRange));

} // namespace

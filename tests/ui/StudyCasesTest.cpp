// Case files in the study window: the case saved and opened again is pinned with the very
// results the live case had; opening never writes into the main window's fields; a file the
// reader refuses pins nothing and its message is shown; the cases used last are kept in the
// settings while they exist.
#include "tests/ui/StudyTestSupport.h"

#include "case/Case.h"
#include "core/ExactPumpZone.h"
#include "ui/chart/ChartView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class StudyCases : public TStudyTest {
protected:
  static void Choose(TStudyWindow *study, const char *box, int index) {
    study->findChild<QComboBox *>(QString::fromLatin1(box))->setCurrentIndex(index);
  }
  static void Type(TStudyWindow *study, const char *edit, const char *text) {
    StudyEdit(study, edit)->setText(QString::fromUtf8(text));
  }
  // The value column of a table, row by row.
  static QStringList Values(TStudyWindow *study, const char *table) {
    auto *t = study->findChild<QTableWidget *>(QString::fromLatin1(table));
    QStringList values;
    for (int row = 0; row < t->rowCount(); ++row)
      values << Cell(study, table, row, 1);
    return values;
  }
  QStringList MainTexts() const {
    QStringList texts;
    for (std::size_t i = 0; i < InputCount; ++i)
      texts << InputEdit(i)->text();
    return texts;
  }
  QString Write(const char *name, const char *text) const {
    const QString path = Files.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  QTemporaryDir Files;
};

struct TSavedCase {
  const char *Name;
  std::function<void(TStudyWindow *)> Set;
  const char *Line; // a line the file holds, worked out from what was typed
};

void Typed(TStudyWindow *study,
           std::initializer_list<std::pair<const char *, const char *>> edits) {
  for (const auto &[edit, text] : edits)
    study->findChild<QLineEdit *>(QString::fromLatin1(edit))->setText(QString::fromUtf8(text));
}

// Two cases: one in MPa and l/h with a typed die pressure, one with a data sheet's melt and a
// die of elements in kg/h.
const TSavedCase SavedCases[] = {
    {"mpa.toml",
     [](TStudyWindow *s) {
       s->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"))->setCurrentIndex(1);
       s->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(1);
       Typed(s,
             {{"MeltDensityEdit", "0.9"}, {"DiePressureEdit", "3"}, {"MeasuredOutputEdit", "20"}});
     },
     "die-pressure = 3.0"},
    {"sheet.toml",
     [](TStudyWindow *s) {
       s->findChild<QComboBox *>(QStringLiteral("MeltSourceBox"))->setCurrentIndex(1);
       Typed(s, {{"ConsistencyEdit", "8000"},
                 {"SheetIndexEdit", "0.4"},
                 {"MeltTemperatureEdit", "230"},
                 {"ReferenceTemperatureEdit", "200"},
                 {"ShiftValueEdit", "40"},
                 {"MeltDensityEdit", "0.8"}});
       s->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(2); // kg/h
       s->findChild<QComboBox *>(QStringLiteral("DieKindBox"))->setCurrentIndex(1);
       s->findChild<QPlainTextEdit *>(QStringLiteral("DieElementsEdit"))
           ->setPlainText(QStringLiteral("circle:diameter=0.4,land=2,count=8\n"
                                         "annulus:outer=1.2,inner=1,land=1.5"));
       Typed(s, {{"DieExtraPressureEdit", "5"}, {"MeasuredOutputEdit", "15"}});
     },
     "activation-energy = 40.0"},
};

// Saved, then the main window's fields changed, then opened: the pinned case has the results
// and answers that the live case had when saved, and the main window keeps its new texts.
TEST_F(StudyCases, SavedCaseOpensPinnedWithTheSameResults) {
  for (const TSavedCase &c : SavedCases) {
    SCOPED_TRACE(c.Name);
    TStudyWindow *study = OpenStudy();
    InputEdit(4)->setText(QStringLiteral("75")); // rpm
    c.Set(study);
    // Nothing wrong with the case (the last case's note on its opening may stand).
    ASSERT_TRUE(StatusText(study).isEmpty() ||
                StatusText(study).startsWith(QStringLiteral("Opened ")))
        << StatusText(study).toStdString();
    const QStringList results = Values(study, "ResultsTable");
    const QStringList answers = Values(study, "AnswersTable");
    const QString path = Files.filePath(QString::fromLatin1(c.Name));
    study->AskFileName = [&path](const QString &, const QString &) { return path; };
    study->SaveCase();
    EXPECT_EQ(StatusText(study), QStringLiteral("Wrote %1.").arg(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nrpm = 75.0\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n%1\n").arg(QLatin1String(c.Line))));

    InputEdit(4)->setText(QStringLiteral("90"));
    InputEdit(0)->setText(QStringLiteral("8"));
    const QStringList before = MainTexts();
    ASSERT_NE(Values(study, "ResultsTable"), results);
    ASSERT_TRUE(study->OpenCaseFile(path));
    EXPECT_EQ(MainTexts(), before);
    ASSERT_TRUE(study->PinnedCase().has_value());
    EXPECT_EQ(study->PinnedCase()->View.In.Rpm, 75);
    EXPECT_EQ(Values(study, "PinnedTable"), results + answers);
    EXPECT_TRUE(study->findChild<QGroupBox *>(QStringLiteral("PinnedBox"))->isVisible());
    study->Unpin();
    EXPECT_FALSE(study->PinnedCase().has_value());
    EXPECT_FALSE(study->findChild<QGroupBox *>(QStringLiteral("PinnedBox"))->isVisible());
    study->close();
    for (std::size_t i = 0; i < InputCount; ++i)
      InputEdit(i)->setText(QString::fromLatin1(InputFields[i].DefaultText.data(),
                                                qsizetype(InputFields[i].DefaultText.size())));
  }
}

TEST_F(StudyCases, LiveCasePinnedStaysAsItWas) {
  TStudyWindow *study = OpenStudy();
  Type(study, "DiePressureEdit", "20");
  const QStringList shown = Values(study, "ResultsTable") + Values(study, "AnswersTable");
  study->PinLiveCase();
  InputEdit(8)->setText(QStringLiteral("0.5")); // pump depth
  EXPECT_NE(Values(study, "ResultsTable") + Values(study, "AnswersTable"), shown);
  EXPECT_EQ(Values(study, "PinnedTable"), shown);
  EXPECT_EQ(study->PinnedCase()->View.In.PumpDepth, 0.39);
}

// A case in mm and Pa*s^n is pinned with the model's cm and gf*s^n/cm2: the same case
// written in the model's units pins the same inputs, die and results.
TEST_F(StudyCases, CaseInItsOwnLengthAndViscosityUnits) {
  const QString inMm = Write("mm.toml", "[inputs]\nbarrel-diameter = 90\nmeter-depth = 3\n"
                                        "pump-depth = 4.5\nviscosity = 196.133\n"
                                        "[[die]]\nshape = \"circle\"\ndiameter = 4\nland = 20\n"
                                        "[units]\nlength-units = \"mm\"\n"
                                        "viscosity-units = \"pa-s\"\n");
  const QString inCm = Write("cm.toml", "[inputs]\nbarrel-diameter = 9\nmeter-depth = 0.3\n"
                                        "pump-depth = 0.45\nviscosity = 2\n"
                                        "[[die]]\nshape = \"circle\"\ndiameter = 0.4\n"
                                        "land = 2\n");
  TStudyWindow *study = OpenStudy();
  ASSERT_TRUE(study->OpenCaseFile(inCm));
  const TInputData cm = study->PinnedCase()->View.In;
  const QStringList shown = Values(study, "PinnedTable");
  ASSERT_TRUE(study->OpenCaseFile(inMm));
  const TInputData mm = study->PinnedCase()->View.In;
  EXPECT_EQ(mm.BarrelDiameter, 9);
  EXPECT_EQ(mm.MeterDepth, 0.3); // 3 * 0.1 would be 0.30000000000000004
  EXPECT_EQ(mm.PumpDepth, 0.45);
  EXPECT_EQ(mm.Viscosity, 2); // 196.133 Pa*s^n = 2 * 98.0665
  for (const TInputField &field : InputFields)
    EXPECT_EQ(mm.*field.Member, cm.*field.Member) << field.Option;
  EXPECT_EQ(Values(study, "PinnedTable"), shown);
}

// The pinned case follows the window's units and answer model, as the live one does: pinned
// as the live case, it shows what the live case shows after each switch.
TEST_F(StudyCases, PinnedCaseInTheWindowsUnitsAndModel) {
  TStudyWindow *study = OpenStudy();
  Type(study, "DiePressureEdit", "3");
  study->PinLiveCase();
  const auto both = [&] { return Values(study, "ResultsTable") + Values(study, "AnswersTable"); };
  for (const auto &[box, index] : {std::pair{"PressureUnitBox", 1}, std::pair{"FlowUnitBox", 1},
                                   std::pair{"AnswerModelBox", 1}}) {
    SCOPED_TRACE(box);
    const QStringList before = Values(study, "PinnedTable");
    study->findChild<QComboBox *>(QString::fromLatin1(box))->setCurrentIndex(index);
    EXPECT_NE(Values(study, "PinnedTable"), before);
    EXPECT_EQ(Values(study, "PinnedTable"), both());
  }
}

// The pinned case's exact curve goes onto the chart beside the live one's (the export
// too), and comes off with Unpin.
TEST_F(StudyCases, PinnedCurveOnTheChartBesideTheLiveOne) {
  TStudyWindow *study = OpenStudy();
  auto *chart = study->findChild<TChartView *>(QStringLiteral("Chart"));
  const std::string pinnedLegend = ">Pmax, pinned case (exact)</text>";
  EXPECT_EQ(chart->SvgText().find(pinnedLegend), std::string::npos);
  study->PinLiveCase();
  EXPECT_NE(chart->SvgText().find(pinnedLegend), std::string::npos);
  InputEdit(4)->setText(QStringLiteral("90")); // rpm: the live curve moves, the pinned stays
  const std::string svg = chart->SvgText();
  EXPECT_NE(svg.find(pinnedLegend), std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#4b4b8f\""), std::string::npos);
  study->Unpin();
  EXPECT_EQ(chart->SvgText().find(pinnedLegend), std::string::npos);
  InputEdit(4)->setText(QStringLiteral("60.0"));
}

struct TRefusedFile {
  const char *Name, *Text;
  const char *Error; // the reader's message, after the file's name
};

TEST_F(StudyCases, RefusedFilePinsNothing) {
  const TRefusedFile files[] = {
      {"typo.toml", "[inputs]\nrpm = 60\nrmp = 70\n", ":3:1: unknown key 'rmp' in [inputs]"},
      {"top.toml", "screw = 1\n",
       ":1:1: unknown key 'screw' (inputs, melt, die, question or units)"},
      {"string.toml", "[inputs]\nrpm = \"60\"\n", ":2:7: rpm: a string is not a number"},
  };
  TStudyWindow *study = OpenStudy();
  const QStringList before = MainTexts();
  for (const TRefusedFile &f : files) {
    SCOPED_TRACE(f.Name);
    const QString path = Write(f.Name, f.Text);
    study->AskOpenFileName = [&path](const QString &, const QString &) { return path; };
    study->OpenCase();
    const std::string error = ReadCaseFile(QFile::encodeName(path).toStdString()).Error;
    EXPECT_EQ(error, QFile::encodeName(path).toStdString() + f.Error);
    EXPECT_EQ(StatusText(study),
              QStringLiteral("Not opened: %1").arg(QString::fromStdString(error)));
    EXPECT_FALSE(study->PinnedCase().has_value());
    EXPECT_TRUE(study->RecentCaseFiles().isEmpty());
  }
  EXPECT_EQ(MainTexts(), before);
}

// A melt that reads but does not go together is refused in the batch command's words.
TEST_F(StudyCases, MeltTheBatchCommandRefusesPinsNothing) {
  const TRefusedFile files[] = {
      {"nolaw.toml", "[melt]\nconsistency = 8000\nmelt-temperature = 230\n",
       ": --melt-temperature: needs --reference-temperature T0, the temperature of K"},
      {"both.toml",
       "[melt]\nconsistency = 8000\nmelt-temperature = 230\nreference-temperature = 200\n"
       "activation-energy = 40\ntemperature-coefficient = 0.02\n",
       ": --activation-energy: goes without --temperature-coefficient (one temperature law or "
       "the other)"},
      {"alone.toml", "[melt]\nactivation-energy = 40\n",
       ": --activation-energy: goes with --consistency K, the melt's consistency at the "
       "reference temperature"},
      // A shift beyond the range of numbers: exp(1e8 / R (1/373.15 - 1/573.15)) and exp(5e5).
      {"beyond.toml",
       "[melt]\nconsistency = 8000\nmelt-temperature = 100\nreference-temperature = 300\n"
       "activation-energy = 100000\n",
       ": --consistency: '8000' at the melt's temperature (--melt-temperature '100', "
       "--reference-temperature '300', --activation-energy '1e+05', n = 0.5) gives a viscosity "
       "beyond the range of numbers"},
      {"coefficient.toml",
       "[inputs]\npower-law-index = 0.4\n[melt]\nconsistency = 8000\nmelt-temperature = -200\n"
       "reference-temperature = 300\ntemperature-coefficient = 1000\n",
       ": --consistency: '8000' at the melt's temperature (--melt-temperature '-200', "
       "--reference-temperature '300', --temperature-coefficient '1000', n = 0.4) gives a "
       "viscosity beyond the range of numbers"},
  };
  TStudyWindow *study = OpenStudy();
  for (const TRefusedFile &f : files) {
    SCOPED_TRACE(f.Name);
    const QString path = Write(f.Name, f.Text);
    EXPECT_FALSE(study->OpenCaseFile(path));
    EXPECT_EQ(StatusText(study),
              QStringLiteral("Not opened: ") + path + QString::fromUtf8(f.Error));
    EXPECT_FALSE(study->PinnedCase().has_value());
  }
}

// What stands at a case's name in place of a case file.
enum class TNotAFile { nfFifo, nfDevice, nfFolder };

// Puts a FIFO with no writer, a link to /dev/zero or a folder at `path`.
void MakeNotAFile(const QString &path, TNotAFile kind) {
  const QByteArray bytes = QFile::encodeName(path);
  switch (kind) {
  case TNotAFile::nfFifo:
    ASSERT_EQ(::mkfifo(bytes.constData(), 0600), 0);
    break;
  case TNotAFile::nfDevice:
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
    break;
  case TNotAFile::nfFolder:
    ASSERT_TRUE(QDir().mkdir(path));
    break;
  }
}

std::string KindName(TNotAFile kind) {
  return kind == TNotAFile::nfFifo ? "Fifo" : kind == TNotAFile::nfDevice ? "Device" : "Folder";
}

class StudyCaseNotAFile : public StudyCases, public ::testing::WithParamInterface<TNotAFile> {
protected:
  // Opens `path` by `open`, watched; the window answers with the reader's words and pins
  // nothing.
  void ExpectRefused(TStudyWindow *study, const QString &path, const std::function<void()> &open) {
    TReadWatch watch(path);
    open();
    EXPECT_FALSE(watch.Stop()) << "the window waited for a writer";
    EXPECT_EQ(StatusText(study),
              QStringLiteral("Not opened: cannot read '%1': not a regular file").arg(path));
    EXPECT_FALSE(study->PinnedCase().has_value());
  }
};

// File > Open case on a FIFO, a device or a folder: refused at once, never waited on.
TEST_P(StudyCaseNotAFile, OpenCaseRefusesItAtOnce) {
  TStudyWindow *study = OpenStudy();
  const QString path = Files.filePath(QStringLiteral("chosen.toml"));
  MakeNotAFile(path, GetParam());
  study->AskOpenFileName = [&path](const QString &, const QString &) { return path; };
  ExpectRefused(study, path, [study] { study->OpenCase(); });
  EXPECT_TRUE(study->RecentCaseFiles().isEmpty());
}

// A recent case that became a FIFO, a device or a folder after the menu listed it: chosen
// there, it is refused as at File > Open case.
TEST_P(StudyCaseNotAFile, RecentCaseRefusesItAtOnce) {
  TStudyWindow *study = OpenStudy();
  const QString path = Write("recent.toml", "[inputs]\nrpm = 70\n");
  ASSERT_TRUE(study->OpenCaseFile(path));
  study->Unpin();
  auto *menu = study->findChild<QMenu *>(QStringLiteral("RecentCasesMenu"));
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  ASSERT_EQ(menu->actions().size(), 1);
  ASSERT_TRUE(QFile::remove(path));
  MakeNotAFile(path, GetParam());
  ExpectRefused(study, path, [menu] { menu->actions()[0]->trigger(); });
}

INSTANTIATE_TEST_SUITE_P(Kinds, StudyCaseNotAFile,
                         ::testing::Values(TNotAFile::nfFifo, TNotAFile::nfDevice,
                                           TNotAFile::nfFolder),
                         [](const ::testing::TestParamInfo<TNotAFile> &kind) {
                           return KindName(kind.param);
                         });

// Opened cases are kept most recent first, once each, at most five; a file gone since is
// dropped from the settings and from the menu.
TEST_F(StudyCases, RecentCasesKeptWhileTheyExist) {
  TStudyWindow *study = OpenStudy();
  QStringList opened;
  for (const char *name : {"a.toml", "b.toml", "c.toml", "d.toml", "e.toml", "f.toml"})
    opened.prepend(Write(name, "[inputs]\nrpm = 70\n"));
  for (qsizetype i = opened.size() - 1; i >= 0; --i)
    ASSERT_TRUE(study->OpenCaseFile(opened[i]));
  ASSERT_TRUE(study->OpenCaseFile(opened[2])); // again: to the top, not twice
  const QStringList expected = {opened[2], opened[0], opened[1], opened[3], opened[4]};
  EXPECT_EQ(study->RecentCaseFiles(), expected);
  study->SaveSettings(true);
  EXPECT_EQ(LoadStudySettings().RecentCases, expected);
  ASSERT_TRUE(QFile::remove(opened[0]));
  EXPECT_EQ(LoadStudySettings().RecentCases,
            (QStringList{opened[2], opened[1], opened[3], opened[4]}));
  EXPECT_EQ(study->RecentCaseFiles(), (QStringList{opened[2], opened[1], opened[3], opened[4]}));
  // The File menu lists the same, and a name chosen there is opened and pinned.
  auto *menu = study->findChild<QMenu *>(QStringLiteral("RecentCasesMenu"));
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  QStringList listed;
  for (const QAction *a : menu->actions())
    listed << a->toolTip();
  EXPECT_EQ(listed, (QStringList{opened[2], opened[1], opened[3], opened[4]}));
  study->Unpin();
  menu->actions()[1]->trigger();
  ASSERT_TRUE(study->PinnedCase().has_value());
  EXPECT_EQ(study->PinnedCase()->Name, opened[1]);
}

// What the settings file holds is checked on reading: a folder, a relative name or a name
// of no file is not a recent case.
class StudyRecentSettings : public StudyCases {
protected:
  void BeforeSetUp() override {
    ASSERT_TRUE(QDir().mkpath(Config.path() + QStringLiteral("/quorvel")));
    Kept = Write("kept.toml", "[inputs]\nrpm = 70\n");
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Cases]\nRecent=%1, kept.toml, %2, %3/none.toml\n")
                   .arg(Files.path(), Kept, Files.path())
                   .toUtf8());
  }
  QString Kept;
};

TEST_F(StudyRecentSettings, OnlyExistingFilesAreRead) {
  EXPECT_EQ(LoadStudySettings().RecentCases, QStringList{Kept});
  EXPECT_EQ(OpenStudy()->RecentCaseFiles(), QStringList{Kept});
}

} // namespace

namespace {

// A case judged at a measured output with a die pressure, in units of its own that the
// window does not show: pinned, its answers are those the batch command gives for the very
// file (its CSV row, read in the case's units), whatever the window's units.
struct TOutputCase {
  const char *Name;
  const char *File;               // the case file's text
  int WindowPressure, WindowFlow; // the window's units while it is open
  const char *WindowDensity;
  TPressureUnit Pressure; // the case's, in which the batch command writes its pressures
};

const TOutputCase OutputCases[] = {
    {"MPaAndLitres",
     "[inputs]\npump-depth = 0.45\n[question]\ndie-pressure = 0.9\nmeasured-output = 54.0\n"
     "[units]\nunits = \"mpa\"\nflow-units = \"l-h\"\n",
     0, 0, "", TPressureUnit::puMPa},
    {"MPaAndKilograms",
     "[inputs]\npump-depth = 0.45\n[melt]\nmelt-density = 0.8\n[question]\n"
     "die-pressure = 0.9\nmeasured-output = 43.2\n[units]\nunits = \"mpa\"\n"
     "flow-units = \"kg-h\"\n",
     0, 0, "", TPressureUnit::puMPa},
    // The window in l/h, the case in cm3/s: read in the window's unit, 3.6 times too little.
    {"CubicCentimetresInALitreWindow",
     "[inputs]\npump-depth = 0.42\n[question]\ndie-pressure = 8.0\nmeasured-output = 18.0\n", 1, 1,
     "", TPressureUnit::puKgfCm2},
};

class PinnedAtAnOutput : public StudyCases, public ::testing::WithParamInterface<TOutputCase> {};

// The CSV row of the batch command for the case file `path`: column name to text.
std::map<std::string, std::string> BatchRow(const QString &path) {
  QProcess command;
  command.start(
      QStringLiteral(QUORVEL_REPORT_EXE),
      {QStringLiteral("--case"), path, QStringLiteral("--format"), QStringLiteral("csv")});
  EXPECT_TRUE(command.waitForFinished(60000));
  EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
  const QStringList lines =
      QString::fromUtf8(command.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  std::map<std::string, std::string> row;
  if (lines.size() != 2) {
    ADD_FAILURE() << "no single row";
    return row;
  }
  const QStringList names = lines[0].split(','), values = lines[1].split(',');
  for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
    row[names[i].toStdString()] = values[i].toStdString();
  return row;
}

TEST_P(PinnedAtAnOutput, AnswersAsTheBatchCommandGivesThem) {
  const TOutputCase &c = GetParam();
  TStudyWindow *study = OpenStudy();
  Choose(study, "PressureUnitBox", c.WindowPressure);
  Choose(study, "FlowUnitBox", c.WindowFlow);
  Type(study, "MeltDensityEdit", c.WindowDensity);
  const QString path = Write("output.toml", c.File);
  ASSERT_TRUE(study->OpenCaseFile(path));
  ASSERT_TRUE(study->PinnedCase().has_value());
  const TStudyView &v = study->PinnedCase()->View;
  ASSERT_TRUE(v.Finished);
  const TDesignAnswers &a = v.Design;
  std::map<std::string, std::string> row = BatchRow(path);
  ASSERT_EQ(row["answer-model"], "exact");
  // The batch command writes shortest texts that read back to the very doubles.
  auto number = [&](const char *column) {
    EXPECT_FALSE(row[column].empty()) << column;
    return std::stod(row[column]);
  };
  // Its pressures in the case's unit: the pinned answers' kgf/cm2 in that unit again.
  TUnits own;
  own.Pressure = c.Pressure;
  ASSERT_TRUE(a.FillFraction.HasValue());
  EXPECT_DOUBLE_EQ(a.FillFraction.Value, number("fill-fraction"));
  EXPECT_DOUBLE_EQ(a.PressureRatio.Value, number("die-to-max-pressure"));
  EXPECT_DOUBLE_EQ(a.FlightsNeeded.Value, number("flights-needed"));
  EXPECT_DOUBLE_EQ(a.OutputEfficiency.Value, number("output-efficiency"));
  EXPECT_DOUBLE_EQ(a.MaxPumpDepth.Value, number("max-pump-depth"));
  if (a.MinPumpDepth.HasValue())
    EXPECT_DOUBLE_EQ(a.MinPumpDepth.Value, number("min-pump-depth"));
  else
    EXPECT_EQ(row["min-pump-depth"], "");
  for (const auto &[column, value] : {std::pair{"die-pressure", v.Question.DiePressure},
                                      std::pair{"max-pressure-exact", a.ExactMaxPressure.Value}}) {
    // Named with their unit when it is not kgf/cm2.
    const std::string name =
        std::string(column) + (own.Pressure == TPressureUnit::puKgfCm2
                                   ? ""
                                   : "-" + std::string(InfoOf(own.Pressure).Option));
    EXPECT_NEAR(own.ToPressure(value), number(name.c_str()), 1e-12 * own.ToPressure(value)) << name;
  }
  // The chart's pinned curve is the exact zone at the pinned case's own output.
  const TExactPumpZone zone = SolveExactPumpZone(v.In, v.Run.Res, v.Question.MeasuredOutput);
  EXPECT_NEAR(zone.MaxPressure, a.MaxPressure.Value, 1e-12 * zone.MaxPressure);
  study->Unpin();
  Choose(study, "PressureUnitBox", 0);
  Choose(study, "FlowUnitBox", 0);
  Type(study, "MeltDensityEdit", "");
  study->close();
}

INSTANTIATE_TEST_SUITE_P(Units, PinnedAtAnOutput, ::testing::ValuesIn(OutputCases),
                         [](const auto &p) { return std::string(p.param.Name); });

} // namespace

// The study window against the model: live values for a table of inputs, the states where
// the fields give no case or the model stops, unit changes, copy and export, and the main
// window left exactly as it was. Settings go to a private XDG_CONFIG_HOME per test.
#include "tests/ui/StudyTestSupport.h"

#include "ui/chart/ChartView.h"

#include "core/AnswerWords.h"
#include "core/ExactPumpZone.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <cmath>

namespace {

TCalcResults ModelFor(const TInputTexts &texts) {
  TInputData in;
  EXPECT_TRUE(ReadInputs(texts, in, '.').InputOk);
  const TModelRun run = RunModel(in, {});
  EXPECT_FALSE(run.Fault.has_value());
  return run.Res;
}

struct TLiveCase {
  std::size_t Field; // index into the nine fields
  const char *Text;
};

using StudyLive = TStudyTest;

// Each case typed into its field (key by key, as the user does); the ten results follow.
TEST_F(StudyLive, ResultsFollowTheFieldsAsTyped) {
  const TLiveCase cases[] = {{8, "0.5"}, {4, "120"}, {0, "6.5"}, {2, "7"}, {7, "4"}, {1, "0.25"}};
  TStudyWindow *study = OpenStudy();
  TInputTexts texts = DefaultInputTexts('.');
  for (const TLiveCase &c : cases) {
    SCOPED_TRACE(c.Text);
    QLineEdit *edit = InputEdit(c.Field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.Text));
    texts[c.Field] = c.Text;
    const TCalcResults res = ModelFor(texts);
    for (std::size_t i = 0; i < ResultFields.size(); ++i) {
      SCOPED_TRACE(std::string(ResultFields[i].Caption));
      EXPECT_EQ(Cell(study, "ResultsTable", int(i), 0), QString::fromUtf8(ResultFields[i].Caption));
      EXPECT_EQ(Cell(study, "ResultsTable", int(i), 1), Expected(res.*ResultFields[i].Member));
    }
    EXPECT_TRUE(StatusText(study).isEmpty());
    EXPECT_FALSE(study->findChild<TChartView *>(QStringLiteral("Chart"))->IsStale());
  }
}

// With a die pressure: the fill is Pd / Pmax of the exact pump zone, the flights z Pd / Pmax,
// the ratio hp / H, each worked out here from that Pmax; the verdict says whether it holds.
TEST_F(StudyLive, DesignAnswersForADiePressure) {
  TStudyWindow *study = OpenStudy();
  const TCalcResults res = ModelFor(DefaultInputTexts('.'));
  const double pmax = SolveExactPumpZone(DefaultInputData(), res, 0).MaxPressure;
  for (const double pd : {0.25 * pmax, 0.8 * pmax}) {
    SCOPED_TRACE(pd);
    StudyEdit(study, "DiePressureEdit")->setText(QString::number(pd, 'g', 17));
    EXPECT_EQ(Cell(study, "AnswersTable", 0, 1), Expected(100 * pd / pmax));
    EXPECT_EQ(Cell(study, "AnswersTable", 1, 1), Expected(100 * (1 - pd / pmax)));
    EXPECT_EQ(Cell(study, "AnswersTable", 3, 1), Expected(10.0 * pd / pmax));
    EXPECT_EQ(Cell(study, "AnswersTable", 4, 1), Expected(0.39 / 0.3));
    EXPECT_TRUE(StudyLabel(study, "VerdictLabel").startsWith(QStringLiteral("Holds")));
  }
  // Beyond the peak: the vent floods, and no depth window, with the reason in words.
  StudyEdit(study, "DiePressureEdit")->setText(QString::number(2 * res.PeakMaxPressure, 'g', 17));
  EXPECT_TRUE(StudyLabel(study, "VerdictLabel").startsWith(QStringLiteral("Floods:")));
  EXPECT_EQ(Cell(study, "AnswersTable", 2, 1),
            QStringLiteral("none: the die needs more than the peak pressure"));
  // Without one: the answers that need it say so.
  StudyEdit(study, "DiePressureEdit")->clear();
  EXPECT_EQ(Cell(study, "AnswersTable", 0, 1), QStringLiteral("not given"));
  EXPECT_EQ(Cell(study, "AnswersTable", 4, 1), Expected(0.39 / 0.3));
}

// A text that is not a number: the field named by its caption in the window, the last chart
// greyed, no box (the fixture's watch fails the test on any); a number again clears it.
TEST_F(StudyLive, NotANumberNamesTheFieldByItsCaption) {
  TStudyWindow *study = OpenStudy();
  auto *chart = study->findChild<TChartView *>(QStringLiteral("Chart"));
  const char *const captions[] = {"Barrel Diameter (cm)",
                                  "Channel Depth of Meter. Zone (cm)",
                                  "Screw Pitch (cm)",
                                  "Flight Width para. to Screw Axis (cm)",
                                  "R.P.M. (rpm)",
                                  nullptr,
                                  nullptr,
                                  "L/D of Pump Zone (-)",
                                  "Channel Depth of Pump Zone (cm)"};
  for (std::size_t field = 0; field < 9; ++field) {
    if (!captions[field])
      continue; // the two fixed fields cannot be typed into
    SCOPED_TRACE(captions[field]);
    QLineEdit *edit = InputEdit(field);
    const QString before = edit->text();
    edit->setText(QStringLiteral("1,5x"));
    EXPECT_EQ(StatusText(study), QStringLiteral("\"%1\" is not a number: \"1,5x\"")
                                     .arg(QString::fromLatin1(captions[field])));
    EXPECT_TRUE(chart->IsStale());
    EXPECT_EQ(Cell(study, "ResultsTable", 4, 1), QStringLiteral("-"));
    edit->setText(before);
    EXPECT_TRUE(StatusText(study).isEmpty());
    EXPECT_FALSE(chart->IsStale());
  }
}

struct TFaultCase {
  std::size_t Field;
  const char *Text;
  const char *Words; // the fault, the zone and the inputs behind it
  int StoredResults; // the first results that the model stored before it stopped
};

// A fault: in the batch command's words with the captions in place of the options, and the
// results the model stored before it stopped.
TEST_F(StudyLive, ModelFaultInTheBatchCommandsWords) {
  const TFaultCase cases[] = {
      {8, "0",
       "division by zero in the pump zone, step 4 (\"Channel Depth of Pump Zone (cm)\" is 0)", 4},
      {0, "0",
       "division by zero in the screw geometry, step 2 (\"Barrel Diameter (cm)\" is 0, "
       "\"Screw Pitch (cm)\" is 9.0)",
       1},
  };
  TStudyWindow *study = OpenStudy();
  for (const TFaultCase &c : cases) {
    SCOPED_TRACE(c.Words);
    InputEdit(c.Field)->setText(QString::fromLatin1(c.Text));
    EXPECT_EQ(StatusText(study), QStringLiteral("The model stopped: %1. Shown is what it stored.")
                                     .arg(QString::fromLatin1(c.Words)));
    TInputTexts texts = DefaultInputTexts('.');
    texts[c.Field] = c.Text;
    TInputData in;
    ReadInputs(texts, in, '.');
    const TCalcResults stored = RunModel(in, {}).Res;
    for (int i = 0; i < ResultCount; ++i) {
      SCOPED_TRACE(i);
      const QString cell = Cell(study, "ResultsTable", i, 1);
      if (i < c.StoredResults)
        EXPECT_EQ(cell, Expected(stored.*ResultFields[std::size_t(i)].Member));
      else // the model's reason in place of the value it never stored
        EXPECT_EQ(cell, QStringLiteral("none: the model did not finish"));
    }
    EXPECT_EQ(Cell(study, "AnswersTable", 4, 1), QStringLiteral("none: the model did not finish"));
    InputEdit(c.Field)->setText(QString::fromUtf8(InputFields[c.Field].DefaultText));
  }
}

// A cell without a value gives the model's reason in its place, never "-": in the cell as far
// as the column lets it, whole in its tooltip, and read with its caption and without a unit.
struct TGapCase {
  const char *What;
  std::size_t Field; // a main window's field, and its text
  const char *Text;
  const char *DiePressure; // "" for none; "x3" for three times the exact maximum pressure
  bool KgH;                // flows in kg/h, with no melt density
  const char *Table, *Caption, *Reason;
};

TEST_F(StudyLive, GapsGiveTheModelsReason) {
  const TGapCase cases[] = {
      {"no die pressure", 0, nullptr, "", false, "AnswersTable", "Fill of the pump zone",
       "not given"},
      {"the vent floods", 0, nullptr, "x3", false, "AnswersTable", "Fill of the pump zone",
       "none: the die needs more than the pump zone builds"},
      // kg/h without a density has no flow to show, but none is there to show anyway.
      {"far above the shut-off pressure, in kg/h", 0, nullptr, "1000000", true, "AnswersTable",
       "Largest output that holds the die",
       "none: the die needs more than the pump zone builds with no output"},
      {"an index outside the exact solver's range", 6, "2.5", "", false, "AnswersTable",
       "Maximum pressure, exact pump zone",
       "none: the exact pump zone is solved for n from 0.1 to 2 only"},
      {"a model that stopped", 8, "0", "", false, "ResultsTable", "Maximum Pressure",
       "none: the model did not finish"},
      {"a model that stopped, in the answers", 8, "0", "", false, "AnswersTable",
       "Maximum pressure, closed form (report)", "none: the model did not finish"},
  };
  TStudyWindow *study = OpenStudy();
  auto *flow = study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"));
  const int cm3s = flow->currentIndex(), kgh = flow->findText(QStringLiteral("kg/h"));
  ASSERT_GE(kgh, 0);
  for (const TGapCase &c : cases) {
    SCOPED_TRACE(c.What);
    if (c.Text)
      InputEdit(c.Field)->setText(QString::fromLatin1(c.Text));
    flow->setCurrentIndex(c.KgH ? kgh : cm3s);
    QString die = QString::fromLatin1(c.DiePressure);
    if (die == QStringLiteral("x3")) {
      // Three times what the exact pump zone builds at its drag flow: the vent floods.
      const TCalcResults res = ModelFor(DefaultInputTexts('.'));
      die =
          QString::number(3 * SolveExactPumpZone(DefaultInputData(), res, 0).MaxPressure, 'g', 17);
    }
    StudyEdit(study, "DiePressureEdit")->setText(die);
    auto *table = study->findChild<QTableWidget *>(QString::fromLatin1(c.Table));
    int row = 0;
    while (row < table->rowCount() &&
           !table->item(row, 0)->text().startsWith(QString::fromLatin1(c.Caption)))
      ++row;
    ASSERT_LT(row, table->rowCount()) << c.Caption;
    const QTableWidgetItem *cell = table->item(row, 1);
    EXPECT_EQ(cell->text(), QString::fromLatin1(c.Reason));
    EXPECT_EQ(cell->toolTip(), QString::fromLatin1(c.Reason));
    EXPECT_EQ(cell->data(Qt::AccessibleTextRole).toString(),
              table->item(row, 0)->text() + QStringLiteral(": ") + QString::fromLatin1(c.Reason));
    if (c.Text)
      InputEdit(c.Field)->setText(QString::fromUtf8(InputFields[c.Field].DefaultText));
  }
  // A number has no tooltip of its own.
  flow->setCurrentIndex(cm3s);
  const TCalcResults res = ModelFor(DefaultInputTexts('.'));
  StudyEdit(study, "DiePressureEdit")
      ->setText(QString::number(0.5 * SolveExactPumpZone(DefaultInputData(), res, 0).MaxPressure));
  const QTableWidgetItem *fill =
      study->findChild<QTableWidget *>(QStringLiteral("AnswersTable"))->item(0, 1);
  EXPECT_TRUE(fill->toolTip().isEmpty())
      << fill->text().toStdString() << " " << fill->toolTip().toStdString();
}

struct TUnitCase {
  int PressureIndex, FlowIndex;
  const char *Density;
  double PressureFactor, FlowFactor; // written down here: 1 kgf/cm2 = 0.0980665 MPa ...
  const char *PressureName, *FlowName;
};

TEST_F(StudyLive, UnitChangesConvertTheShownValues) {
  const TUnitCase cases[] = {
      {1, 1, "", 0.0980665, 3.6, "MPa", "l/h"},
      {2, 0, "", 0.980665, 1, "bar", "cm3/s"},
      {3, 2, "0.8", 14.223343307, 3.6 * 0.8, "psi", "kg/h"}, // 1 psi = 0.0703069578 kgf/cm2
      {0, 0, "", 1, 1, "kgf/cm2", "cm3/s"},
  };
  TStudyWindow *study = OpenStudy();
  const TCalcResults res = ModelFor(DefaultInputTexts('.'));
  for (const TUnitCase &c : cases) {
    SCOPED_TRACE(c.PressureName);
    StudyEdit(study, "MeltDensityEdit")->setText(QString::fromLatin1(c.Density));
    study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"))
        ->setCurrentIndex(c.PressureIndex);
    study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(c.FlowIndex);
    EXPECT_EQ(Cell(study, "ResultsTable", 4, 1), Expected(res.MaxPressure * c.PressureFactor));
    EXPECT_EQ(Cell(study, "ResultsTable", 4, 2), QString::fromLatin1(c.PressureName));
    EXPECT_EQ(Cell(study, "ResultsTable", 8, 1), Expected(res.PeakMaxPressure * c.PressureFactor));
    EXPECT_EQ(Cell(study, "ResultsTable", 2, 1), Expected(res.DragFlow * c.FlowFactor));
    EXPECT_EQ(Cell(study, "ResultsTable", 2, 2), QString::fromLatin1(c.FlowName));
    // Ratios keep their value in every unit.
    EXPECT_EQ(Cell(study, "ResultsTable", 6, 1), Expected(res.DimensionlessPressure));
  }
  // kg/h without a density: no flow value, and the window says what is missing.
  StudyEdit(study, "MeltDensityEdit")->clear();
  study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(2);
  EXPECT_EQ(Cell(study, "ResultsTable", 2, 1), QStringLiteral("-"));
  EXPECT_EQ(StatusText(study), QStringLiteral("Give the melt density to show flows in kg/h."));
}

// The die pressure stays the same pressure when its unit changes: its field is rewritten.
TEST_F(StudyLive, DiePressureFieldFollowsItsUnit) {
  TStudyWindow *study = OpenStudy();
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("100"));
  const QString fill = Cell(study, "AnswersTable", 0, 1);
  study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"))->setCurrentIndex(1); // MPa
  EXPECT_EQ(StudyEdit(study, "DiePressureEdit")->text(), QStringLiteral("9.80665"));
  EXPECT_EQ(Cell(study, "AnswersTable", 0, 1), fill);
  study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"))->setCurrentIndex(0);
  EXPECT_EQ(StudyEdit(study, "DiePressureEdit")->text(), QStringLiteral("100"));
}

// The what-if depth from the chart: its pressure in the study window, on the curve the
// verdict rests on (the exact pump zone's, at a measured output when one is given), the field
// untouched.
TEST_F(StudyLive, WhatIfDepthShowsItsPressureOnly) {
  TStudyWindow *study = OpenStudy();
  auto *chart = study->findChild<TChartView *>(QStringLiteral("Chart"));
  TInputTexts texts = DefaultInputTexts('.');
  texts[8] = "0.5";
  TInputData at;
  ASSERT_TRUE(ReadInputs(texts, at, '.').InputOk);
  const TCalcResults res = ModelFor(texts);
  for (const double output : {0.0, 20.0}) {
    StudyEdit(study, "MeasuredOutputEdit")->setText(output > 0 ? QStringLiteral("20") : QString());
    chart->SetWhatIfDepth(0.5);
    emit chart->WhatIfDepthChanged(0.5);
    const QString curve = output > 0
                              ? QStringLiteral("exact curve at the measured output of 20 cm3/s")
                              : QStringLiteral("exact curve at the drag flow");
    const QString expected =
        QStringLiteral(
            "At the what-if depth of 0.5 cm the maximum pressure is %1 kgf/cm2 on the %2.")
            .arg(Expected(SolveExactPumpZone(at, res, output).MaxPressure), curve);
    EXPECT_EQ(StudyLabel(study, "WhatIfLabel"), expected);
    // The chart's hover at the same depth reads the same curve.
    EXPECT_TRUE(chart->Description().contains(curve)) << chart->Description().toStdString();
  }
  EXPECT_EQ(Form1->Edit9->text(), QStringLiteral("0.39"));
  EXPECT_EQ(Cell(study, "ResultsTable", 4, 1),
            Expected(ModelFor(DefaultInputTexts('.')).MaxPressure));
  EXPECT_TRUE(
      study->CopyText().contains(QStringLiteral("Maximum pressure at the what-if depth\t")));
}

// Copy: caption TAB value TAB unit per line; Ctrl+C from a table copies it all, but not from
// a text field with a selection.
TEST_F(StudyLive, CopyPutsOneLinePerQuantity) {
  TStudyWindow *study = OpenStudy();
  const TCalcResults res = ModelFor(DefaultInputTexts('.'));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  auto *table = study->findChild<QTableWidget *>(QStringLiteral("ResultsTable"));
  table->setFocus();
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
  ASSERT_GT(lines.size(), ResultCount);
  for (const QString &line : lines.mid(0, lines.size() - 1))
    EXPECT_EQ(line.count(QLatin1Char('\t')), 2) << line.toStdString();
  EXPECT_TRUE(lines.contains(
      QStringLiteral("Maximum Pressure\t%1\tkgf/cm2").arg(Expected(res.MaxPressure))));
  EXPECT_TRUE(lines.contains(QStringLiteral("Screw Speed (1/s)\t1\t1/s"))); // 60 rpm
  EXPECT_TRUE(lines.last().isEmpty()); // every line ends in a newline

  QLineEdit *die = StudyEdit(study, "DiePressureEdit");
  die->setText(QStringLiteral("42"));
  die->setFocus();
  die->selectAll();
  QTest::keyClick(die, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("42"));
}

// The sensitivities of Pmax of the answer model, largest first, each checked against a
// central difference of ln Pmax in ln x worked out here on that model's own pressure (the
// exact pump zone's, then the closed form's); the bar's share is the size against the largest.
TEST_F(StudyLive, SensitivitiesLargestFirstWithBars) {
  TStudyWindow *study = OpenStudy();
  auto *table = study->findChild<QTableWidget *>(QStringLiteral("SensitivityTable"));
  auto *model = study->findChild<QComboBox *>(QStringLiteral("AnswerModelBox"));
  const TInputData base = DefaultInputData();
  for (const bool exact : {true, false}) {
    SCOPED_TRACE(exact ? "exact" : "closed form");
    model->setCurrentIndex(exact ? 0 : 1);
    ASSERT_GT(table->rowCount(), 3);
    EXPECT_TRUE(StudyLabel(study, "SensitivityNote")
                    .startsWith(exact ? QStringLiteral("The exact pump zone's")
                                      : QStringLiteral("The report's closed form's")));
    for (int row = 0; row < table->rowCount(); ++row) {
      const QString caption = table->item(row, 0)->text();
      SCOPED_TRACE(caption.toStdString());
      std::size_t field = 0;
      while (field < InputFields.size() && QString::fromUtf8(InputFields[field].Caption) != caption)
        ++field;
      ASSERT_LT(field, InputFields.size());
      const double shown = table->item(row, 1)->text().toDouble();
      auto pmaxAt = [&](double factor) {
        TInputData in = base;
        in.*InputFields[field].Member *= factor;
        const TCalcResults res = RunModel(in, {}).Res;
        return exact ? SolveExactPumpZone(in, res, 0).MaxPressure : res.MaxPressure;
      };
      const double h = 1e-5;
      const double slope =
          (std::log(pmaxAt(1 + h)) - std::log(pmaxAt(1 - h))) / (std::log(1 + h) - std::log(1 - h));
      // four significant digits: within half a unit of the fourth
      EXPECT_NEAR(shown, slope, 6e-4 * std::max(1.0, std::fabs(slope)));
      EXPECT_NEAR(table->item(row, 2)->data(Qt::UserRole).toDouble(),
                  std::fabs(shown) / std::fabs(table->item(0, 1)->text().toDouble()), 1e-3);
      EXPECT_FALSE(table->item(row, 2)->data(Qt::AccessibleTextRole).toString().isEmpty());
      if (row > 0) {
        EXPECT_LE(std::fabs(shown), std::fabs(table->item(row - 1, 1)->text().toDouble()))
            << "not sorted by magnitude";
      }
    }
  }
}

} // namespace

namespace {

struct TSwitchCase {
  const char *Field;   // the design field typed into
  const char *Density; // the melt density field
  const char *Typed;
  int PressureIndex, FlowIndex; // the units switched to, then back to kgf/cm2 and cm3/s or l/h
  const char *Shown;            // the field in those units
};

// A design field across a change of unit and back: a number converted where a conversion
// exists (kg/h only with a density), anything else kept as typed. Values worked out here:
// 12 kgf/cm2 = 12 x 6.4516 / 0.45359237 psi = 170.680119685... psi; 36 l/h at 0.8 g/cm3 is
// 36 x 0.8 = 28.8 kg/h.
TEST_F(StudyLive, FieldsKeptAcrossUnitSwitches) {
  const TSwitchCase cases[] = {
      {"DiePressureEdit", "", "12", 3, 0, "170.6801197"},
      {"DiePressureEdit", "", "abc", 1, 0, "abc"},
      {"DiePressureEdit", "", "-5", 2, 0, "-5"},
      {"MeasuredOutputEdit", "", "30", 0, 2, "30"},      // kg/h without a density
      {"MeasuredOutputEdit", "0.8", "36", 0, 2, "28.8"}, // kg/h with one
  };
  TStudyWindow *study = OpenStudy();
  auto *pressure = study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"));
  auto *flow = study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"));
  for (const TSwitchCase &c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " " + c.Typed);
    pressure->setCurrentIndex(0);
    flow->setCurrentIndex(1); // l/h
    StudyEdit(study, "MeltDensityEdit")->setText(QString::fromLatin1(c.Density));
    QLineEdit *edit = StudyEdit(study, c.Field);
    edit->setText(QString::fromLatin1(c.Typed));
    pressure->setCurrentIndex(c.PressureIndex);
    flow->setCurrentIndex(c.FlowIndex);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.Shown));
    pressure->setCurrentIndex(0);
    flow->setCurrentIndex(1);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.Typed)) << "not as it was after switching back";
    edit->clear();
  }
}

// Typed in kg/h without a density, the measured output comes back from the settings too.
TEST_F(StudyLive, OutputAsTypedKeptInTheSettings) {
  TStudyWindow *study = OpenStudy();
  study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(2); // kg/h
  StudyEdit(study, "MeasuredOutputEdit")->setText(QStringLiteral("25"));
  study->close();
  delete study;
  study = OpenStudy();
  EXPECT_EQ(study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->currentIndex(), 2);
  EXPECT_EQ(StudyEdit(study, "MeasuredOutputEdit")->text(), QStringLiteral("25"));
  EXPECT_EQ(StatusText(study), QStringLiteral("Give the melt density to show flows in kg/h."));
}

// The answers rest on the model chosen: a die between the exact pump zone's Pmax and the
// closed form's floods on the first and holds on the second, whose fill is Pd / Pmax of the
// report; the chart's exact curve stays either way.
TEST_F(StudyLive, AnswersOnTheChosenModel) {
  TStudyWindow *study = OpenStudy();
  const TCalcResults res = ModelFor(DefaultInputTexts('.'));
  const double exact = SolveExactPumpZone(DefaultInputData(), res, 0).MaxPressure;
  ASSERT_LT(exact, 0.9 * res.MaxPressure);
  const double pd = (exact + res.MaxPressure) / 2;
  StudyEdit(study, "DiePressureEdit")->setText(QString::number(pd, 'g', 17));
  auto *box = study->findChild<QComboBox *>(QStringLiteral("AnswerModelBox"));
  ASSERT_EQ(box->currentIndex(), 0);
  EXPECT_TRUE(StudyLabel(study, "VerdictLabel").startsWith(QStringLiteral("Floods")));
  box->setCurrentIndex(1);
  EXPECT_TRUE(StudyLabel(study, "VerdictLabel").startsWith(QStringLiteral("Holds")));
  EXPECT_EQ(Cell(study, "AnswersTable", 0, 1), Expected(100 * pd / res.MaxPressure));
  EXPECT_EQ(Cell(study, "AnswersTable", 3, 1), Expected(10.0 * pd / res.MaxPressure));
  EXPECT_TRUE(
      study->CopyText().contains(QStringLiteral("Answers on\tclosed form (the report's)\t")));
  box->setCurrentIndex(0);
  EXPECT_TRUE(StudyLabel(study, "VerdictLabel").startsWith(QStringLiteral("Floods")));
}

// The shut-off pressure and the largest output beside the other answers, in the window's
// units, on the closed form worked out here: with no output hp takes the place of hp - H, so
// Pmax hp/(hp - H); at an output Q the curve is Pmax's with H Q/Qd for H, which falls to Pd at
// Q = (Qd/H)(hp - Pd (hp - H)/Pmax). Without a die the largest output is not given.
TEST_F(StudyLive, ShutOffAndLargestOutputBesideTheAnswers) {
  TStudyWindow *study = OpenStudy();
  const TCalcResults res = ModelFor(DefaultInputTexts('.'));
  const double hp = 0.39, H = 0.3, pd = 3;
  study->findChild<QComboBox *>(QStringLiteral("AnswerModelBox"))->setCurrentIndex(1);
  study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"))->setCurrentIndex(1); // MPa
  study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(1);     // l/h
  EXPECT_EQ(Cell(study, "AnswersTable", 6, 0), QStringLiteral("Largest output that holds the die"));
  EXPECT_EQ(Cell(study, "AnswersTable", 6, 1), QStringLiteral("not given"));
  EXPECT_EQ(Cell(study, "AnswersTable", 6, 2), QStringLiteral("l/h"));
  EXPECT_EQ(Cell(study, "AnswersTable", 7, 0), QStringLiteral("Shut-off pressure (no output)"));
  EXPECT_EQ(Cell(study, "AnswersTable", 7, 1),
            Expected(0.0980665 * res.MaxPressure * hp / (hp - H)));
  EXPECT_EQ(Cell(study, "AnswersTable", 7, 2), QStringLiteral("MPa"));
  StudyEdit(study, "DiePressureEdit")->setText(QString::number(0.0980665 * pd, 'g', 17));
  EXPECT_EQ(Cell(study, "AnswersTable", 6, 1),
            Expected(3.6 * res.DragFlow / H * (hp - pd * (hp - H) / res.MaxPressure)));
  EXPECT_TRUE(study->CopyText().contains(QStringLiteral("Shut-off pressure (no output)\t")));
  // More than the zone builds with no output: no output holds it.
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("10"));
  EXPECT_EQ(Cell(study, "AnswersTable", 6, 1),
            QStringLiteral("none: the die needs more than the pump zone builds with no output"));
}

// A design value that is not a positive number is named in the status line as the batch
// command names its options' ("is not a positive number"); an empty field is simply not
// given.
TEST_F(StudyLive, NotAPositiveNumberNamed) {
  struct {
    const char *Field, *Caption;
  } fields[] = {{"DiePressureEdit", "Die pressure (kgf/cm2)"},
                {"MeasuredOutputEdit", "Measured output (cm3/s)"},
                {"MeltDensityEdit", "Melt density (g/cm3)"}};
  TStudyWindow *study = OpenStudy();
  for (const auto &f : fields)
    for (const char *text : {"0", "-3", "abc", "-0", "1e999"}) {
      SCOPED_TRACE(std::string(f.Field) + " " + text);
      StudyEdit(study, f.Field)->setText(QString::fromLatin1(text));
      EXPECT_EQ(StatusText(study),
                QStringLiteral("\"%1\" is not a positive number: \"%2\"")
                    .arg(QString::fromLatin1(f.Caption), QString::fromLatin1(text)));
      StudyEdit(study, f.Field)->setText(QStringLiteral("2"));
      EXPECT_TRUE(StatusText(study).isEmpty());
      StudyEdit(study, f.Field)->clear();
      EXPECT_TRUE(StatusText(study).isEmpty());
    }
  // The die pressure that is not a positive number gives no verdict, and the verdict says
  // where to put it right.
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("0"));
  EXPECT_EQ(StudyLabel(study, "VerdictLabel"),
            QStringLiteral("No verdict: the die pressure is refused (see its field)."));
}

} // namespace

namespace {

// Copy begins with the case, each input as typed with its caption and unit, then the die,
// the line and the melt; after it every number stands in a cell of its own, the depth
// window's two ends on two lines. The two ends are checked against the model: at each of
// them the pump zone builds the die's pressure.
TEST_F(StudyLive, CopyStartsWithTheCaseAndGivesEachNumberACell) {
  TStudyWindow *study = OpenStudy();
  InputEdit(4)->setText(QStringLiteral("75"));
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("6"));
  StudyEdit(study, "MeltDensityEdit")->setText(QStringLiteral("0.8"));
  const QStringList lines = study->CopyText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const QStringList theCase = {
      "Barrel Diameter (cm)\t9.0\tcm",
      "Channel Depth of Meter. Zone (cm)\t0.3\tcm",
      "Screw Pitch (cm)\t9.0\tcm",
      "Flight Width para. to Screw Axis (cm)\t0.9\tcm",
      "R.P.M. (rpm)\t75\trev/min",
      "Standard Viscosity at SR=1.0 (gf.s/cm2)\t1.0\tgf.s/cm2",
      "Power Law Parameter <n>  (-)\t0.5\t-",
      "L/D of Pump Zone (-)\t10.0\t-",
      "Channel Depth of Pump Zone (cm)\t0.39\tcm",
      "Die pressure above the vent's pressure\t6\tkgf/cm2",
      "Measured output\tnot given\tcm3/s",
      "Melt density\t0.8\tg/cm3",
      "Answers on\texact pump zone\t",
  };
  ASSERT_GT(lines.size(), theCase.size());
  EXPECT_EQ(lines.mid(0, theCase.size()), theCase);

  std::vector<double> ends;
  for (const QString &line : lines) {
    const QStringList cells = line.split(QLatin1Char('\t'));
    ASSERT_EQ(cells.size(), 3) << line.toStdString();
    if (cells[1].contains(QLatin1String(" to ")))
      ADD_FAILURE() << "two numbers in one cell: " << line.toStdString();
    if (cells[0].endsWith(QLatin1String("depth that holds the die"))) {
      bool ok = false;
      ends.push_back(cells[1].toDouble(&ok));
      EXPECT_TRUE(ok) << line.toStdString();
    }
  }
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_LT(ends[0], ends[1]);
  TInputTexts texts = DefaultInputTexts('.');
  texts[4] = "75";
  // The window is the exact pump zone's: there it builds the die's 6 kgf/cm2.
  TInputData in;
  ASSERT_TRUE(ReadInputs(texts, in, '.').InputOk);
  const TExactPumpZone zone = SolveExactPumpZone(in, ModelFor(texts), 0);
  for (const double depth : ends)
    EXPECT_NEAR(zone.PressureAt(depth), 6, 6 * 1e-3) << "at " << depth << " cm";
}

struct TCsvCase {
  const char *Name;
  std::vector<std::pair<std::size_t, const char *>> Inputs; // fields typed into
  int PressureIndex, FlowIndex;
  const char *Density, *DiePressure, *MeasuredOutput; // "" for empty
  QStringList Options;                                // the batch command's for the same
};

class StudyCsvRow : public TStudyTest, public ::testing::WithParamInterface<TCsvCase> {};

// "Copy as CSV row" gives the very bytes that quorvel-report --format csv writes for the
// same case, units and design values: a pasted row lines up under the command's header.
TEST_P(StudyCsvRow, SameAsTheBatchCommand) {
  const TCsvCase &c = GetParam();
  TStudyWindow *study = OpenStudy();
  QStringList options = {QStringLiteral("--format"), QStringLiteral("csv")};
  for (const auto &[field, text] : c.Inputs)
    InputEdit(field)->setText(QString::fromLatin1(text));
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    options << QStringLiteral("--") + QString::fromLatin1(InputFields[i].Option.data(),
                                                          qsizetype(InputFields[i].Option.size()))
            << InputEdit(i)->text();
  study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"))
      ->setCurrentIndex(c.PressureIndex);
  study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(c.FlowIndex);
  StudyEdit(study, "MeltDensityEdit")->setText(QString::fromLatin1(c.Density));
  StudyEdit(study, "DiePressureEdit")->setText(QString::fromLatin1(c.DiePressure));
  StudyEdit(study, "MeasuredOutputEdit")->setText(QString::fromLatin1(c.MeasuredOutput));

  QProcess command;
  command.start(QStringLiteral(QUORVEL_REPORT_EXE), options + c.Options);
  ASSERT_TRUE(command.waitForFinished(60000));
  const QString expected = QString::fromUtf8(command.readAllStandardOutput());
  ASSERT_FALSE(expected.isEmpty()) << command.readAllStandardError().toStdString();

  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  study->CopyCsvRowToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected.toStdString());
  EXPECT_EQ(QGuiApplication::clipboard()->text().count(QLatin1Char('\n')), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StudyCsvRow,
    ::testing::Values(TCsvCase{"Defaults", {}, 0, 0, "", "", "", {}},
                      TCsvCase{"PsiAndLitresPerHour",
                               {{4, "90"}},
                               3,
                               1,
                               "",
                               "80",
                               "100",
                               {"--units", "psi", "--flow-units", "l-h", "--die-pressure", "80",
                                "--measured-output", "100"}},
                      TCsvCase{"BarAndKilogramsPerHour",
                               {},
                               2,
                               2,
                               "0.78",
                               "5",
                               "90",
                               {"--units", "bar", "--flow-units", "kg-h", "--melt-density", "0.78",
                                "--die-pressure", "5", "--measured-output", "90"}},
                      TCsvCase{
                          "ModelFaults", {{8, "0"}}, 0, 0, "", "6", "", {"--die-pressure", "6"}},
                      TCsvCase{"TextRejected", {{2, "x9"}}, 0, 0, "", "", "", {}}),
    [](const auto &p) { return std::string(p.param.Name); });

// kg/h without a density: nothing copied, and the status line says why.
TEST_F(StudyLive, CsvRowNeedsTheDensityForKgPerHour) {
  TStudyWindow *study = OpenStudy();
  study->findChild<QComboBox *>(QStringLiteral("FlowUnitBox"))->setCurrentIndex(2);
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  study->CopyCsvRowToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_TRUE(StatusText(study).endsWith(
      QStringLiteral("Not copied: give the melt density to write flows in kg/h.")));
}

} // namespace

namespace {

// The summary's notes beside the answers, by the summary's own rule: a die pressure typed
// for this speed holds at this speed only, and with a measured output there is no speed note
// (the fill then changes with the speed); with one above the peak, the peak and its depth, of
// the exact pump zone the verdict rests on.
TEST_F(StudyLive, NotesOfTheSummary) {
  TStudyWindow *study = OpenStudy();
  const QString speed = QString::fromUtf8(SpeedNote().data(), qsizetype(SpeedNote().size()));
  EXPECT_TRUE(speed.contains(QStringLiteral("holds at this speed only")));
  EXPECT_EQ(StudyLabel(study, "NotesLabel"), QString());
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("5"));
  EXPECT_EQ(StudyLabel(study, "NotesLabel"), speed);
  StudyEdit(study, "MeasuredOutputEdit")->setText(QStringLiteral("20"));
  EXPECT_EQ(StudyLabel(study, "NotesLabel"), QString());
  StudyEdit(study, "MeasuredOutputEdit")->setText(QString());
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("500"));
  const TInputData in = DefaultInputData();
  const TExactPumpZone exact = SolveExactPumpZone(in, RunModel(in, {}).Res, 0);
  EXPECT_EQ(StudyLabel(study, "NotesLabel"),
            QStringLiteral("No channel depth of the pump zone holds this die: the peak is %1 "
                           "kgf/cm2 at %2 cm.\n")
                    .arg(Expected(exact.PeakMaxPressure), Expected(exact.OptimumPumpDepth)) +
                speed);
}

// An empty sensitivity table says why: no case, a model that stopped, or a maximum pressure
// that is not positive (a pump zone no deeper than the metering zone builds none).
TEST_F(StudyLive, EmptySensitivitiesSayWhy) {
  TStudyWindow *study = OpenStudy();
  auto *table = study->findChild<QTableWidget *>(QStringLiteral("SensitivityTable"));
  const struct {
    std::size_t Field;
    const char *Text, *Words;
  } cases[] = {
      {0, "x", "Sensitivities: none, the fields give no case."},
      {8, "0", "Sensitivities: none, the model did not finish."},
      {8, "0.25", "Sensitivities: none, the maximum pressure is not positive."},
      {6, "3", "Sensitivities: none, the exact pump zone is solved for n from 0.1 to 2 only."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Words);
    InputEdit(c.Field)->setText(QString::fromLatin1(c.Text));
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(StudyLabel(study, "SensitivityNote"), QString::fromLatin1(c.Words));
    InputEdit(c.Field)->setText(QString::fromUtf8(InputFields[c.Field].DefaultText));
    EXPECT_GT(table->rowCount(), 0);
    EXPECT_EQ(StudyLabel(study, "SensitivityNote"),
              QStringLiteral("The exact pump zone's, as the verdict's, at the drag flow, which "
                             "follows the inputs, the other eight inputs fixed."));
  }
}

} // namespace

// The study window's melt and die groups: a data sheet's melt gives the case that the batch
// command's --consistency gives, worked out here from K / 98.0665 * aT^n; a die of elements
// gives its pressures at the verdict's throughput and their total to the answers; a value
// or a line that does not read is named on the status line.
#include "tests/ui/StudyTestSupport.h"

#include "core/Die.h"
#include "core/ExactPumpZone.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>
#include <optional>

namespace {

TModelRun RunOf(const TInputTexts &texts) {
  TInputData in;
  EXPECT_TRUE(ReadInputs(texts, in, '.').InputOk);
  return RunModel(in, {});
}

constexpr std::size_t Viscosity = 5, Index = 6; // in the order of the main window's fields

class StudyMeltDie : public TStudyTest {
protected:
  static void Choose(TStudyWindow *study, const char *box, int index) {
    study->findChild<QComboBox *>(QString::fromLatin1(box))->setCurrentIndex(index);
  }
  static void Type(TStudyWindow *study, const char *edit, const QString &text) {
    StudyEdit(study, edit)->setText(text);
  }
  static void DieLines(TStudyWindow *study, const QString &text) {
    study->findChild<QPlainTextEdit *>(QStringLiteral("DieElementsEdit"))->setPlainText(text);
  }
  // The number on the line of the die's read-out that starts with `start`.
  static QString DieLine(TStudyWindow *study, const QString &start) {
    for (const QString &line : StudyLabel(study, "DiePressuresLabel").split(QLatin1Char('\n')))
      if (line.startsWith(start))
        return line.mid(start.size()).section(QLatin1Char(' '), 0, 0);
    ADD_FAILURE() << "no line " << start.toStdString() << " in "
                  << StudyLabel(study, "DiePressuresLabel").toStdString();
    return {};
  }
};

struct TSheetCase {
  const char *K, *N, *T, *T0, *LawValue;
  int Law;    // 0 activation energy (kJ/mol), 1 temperature coefficient (1/K)
  double Mu0; // gf*s^n/cm2, worked out below
};

double Arrhenius(double e, double t, double t0) {
  return std::exp(e * 1000 / 8.31446261815324 * (1 / (t + 273.15) - 1 / (t0 + 273.15)));
}

// Each sheet's mu0 as the data sheet's physics gives it: K in Pa*s^n over 98.0665 Pa per
// gf/cm2, times aT^n (Arrhenius) or exp(-b (T - T0)); then the ten results of that case.
TEST_F(StudyMeltDie, DataSheetMeltGivesTheBatchCommandsCase) {
  const TSheetCase sheets[] = {
      {"8000", "0.4", "230", "200", "40", 0,
       8000 / 98.0665 * std::pow(Arrhenius(40, 230, 200), 0.4)},
      {"5000", "0.55", "210", "190", "0.02", 1, 5000 / 98.0665 * std::exp(-0.02 * 20)},
      {"196.133", "0.5", "", "", "", 0, 2.0},
  };
  TStudyWindow *study = OpenStudy();
  Choose(study, "MeltSourceBox", 1);
  for (const TSheetCase &s : sheets) {
    SCOPED_TRACE(s.K);
    Choose(study, "ShiftLawBox", s.Law);
    Type(study, "ConsistencyEdit", QString::fromLatin1(s.K));
    Type(study, "SheetIndexEdit", QString::fromLatin1(s.N));
    Type(study, "MeltTemperatureEdit", QString::fromLatin1(s.T));
    Type(study, "ReferenceTemperatureEdit", QString::fromLatin1(s.T0));
    Type(study, "ShiftValueEdit", QString::fromLatin1(s.LawValue));
    EXPECT_TRUE(StatusText(study).isEmpty()) << StatusText(study).toStdString();
    TInputTexts texts = DefaultInputTexts('.');
    texts[Viscosity] = QString::number(s.Mu0, 'g', 17).toStdString();
    texts[Index] = s.N;
    const TModelRun run = RunOf(texts);
    ASSERT_FALSE(run.Fault.has_value());
    EXPECT_NEAR(study->View().In.Viscosity, s.Mu0, 1e-12 * s.Mu0);
    EXPECT_EQ(study->View().In.PowerLawIndex, std::stod(s.N));
    for (std::size_t i = 0; i < ResultFields.size(); ++i)
      EXPECT_EQ(Cell(study, "ResultsTable", int(i), 1), Expected(run.Res.*ResultFields[i].Member))
          << ResultFields[i].Caption;
    // The main window's fields stay as they are, and the group says the report uses them.
    EXPECT_EQ(InputEdit(Viscosity)->text(), QStringLiteral("1.0"));
    EXPECT_EQ(StudyLabel(study, "ReportMeltLabel"),
              QStringLiteral("The report uses the main window's melt: μ0 1.0, n 0.5"));
  }
  // Back to the main window's melt: its viscosity and index again.
  Choose(study, "MeltSourceBox", 0);
  EXPECT_EQ(study->View().In.Viscosity, 1.0);
  EXPECT_EQ(Cell(study, "ResultsTable", 4, 1),
            Expected(RunOf(DefaultInputTexts('.')).Res.MaxPressure));
}

struct TSheetProblem {
  const char *Edit, *Text;
  const char *Status;
};

TEST_F(StudyMeltDie, SheetValuesOutOfTheirRuleAreNamed) {
  const TSheetProblem problems[] = {
      {"ConsistencyEdit", "abc", "\"Consistency K (Pa·sⁿ)\" is not a positive number: \"abc\""},
      {"ConsistencyEdit", "0", "\"Consistency K (Pa·sⁿ)\" is not a positive number: \"0\""},
      {"MeltTemperatureEdit", "-300",
       "\"Melt temperature (degC)\" is not a temperature above -273.15 degC: \"-300\""},
      {"ShiftValueEdit", "-1",
       "\"Activation energy E (kJ/mol)\" is not a number of at least 0: "
       "\"-1\""},
      {"ReferenceTemperatureEdit", "",
       "\"Reference temperature (degC)\" is not given: the temperature shift needs the melt "
       "temperature, the reference temperature and its law's value."},
      {"SheetIndexEdit", "n", "\"Power-law index n (-)\" is not a number: \"n\""},
  };
  TStudyWindow *study = OpenStudy();
  Choose(study, "MeltSourceBox", 1);
  for (const TSheetProblem &p : problems) {
    SCOPED_TRACE(p.Status);
    for (const auto &[edit, text] : {std::pair{"ConsistencyEdit", "8000"},
                                     {"SheetIndexEdit", "0.4"},
                                     {"MeltTemperatureEdit", "230"},
                                     {"ReferenceTemperatureEdit", "200"},
                                     {"ShiftValueEdit", "40"}})
      Type(study, edit, QString::fromLatin1(text));
    ASSERT_TRUE(study->View().HasCase);
    Type(study, p.Edit, QString::fromUtf8(p.Text));
    EXPECT_EQ(StatusText(study), QString::fromUtf8(p.Status));
    EXPECT_FALSE(study->View().HasCase);
  }
}

struct TOverflowSheet {
  const char *T, *T0, *LawValue;
  int Law;
  double Shift; // aT, worked out here: beyond the double for each sheet
  const char *Status;
};

// A shift that takes the viscosity beyond the range of numbers: the status line names the
// sheet's fields that took part, never the main window's greyed viscosity.
TEST_F(StudyMeltDie, ViscosityBeyondTheRangeNamesTheSheetsFields) {
  const TOverflowSheet sheets[] = {
      {"100", "300", "100000", 0, Arrhenius(100000, 100, 300),
       "\"Consistency K (Pa·sⁿ)\" = \"8000\" at the melt's temperature (\"Melt temperature "
       "(degC)\" = \"100\", \"Reference temperature (degC)\" = \"300\", \"Activation energy E "
       "(kJ/mol)\" = \"100000\", \"Power-law index n (-)\" = \"0.5\") gives a viscosity beyond "
       "the range of numbers."},
      {"-200", "300", "1000", 1, std::exp(-1000.0 * (-200 - 300)),
       "\"Consistency K (Pa·sⁿ)\" = \"8000\" at the melt's temperature (\"Melt temperature "
       "(degC)\" = \"-200\", \"Reference temperature (degC)\" = \"300\", \"Temperature "
       "coefficient b (1/K)\" = \"1000\", \"Power-law index n (-)\" = \"0.5\") gives a "
       "viscosity beyond the range of numbers."},
  };
  TStudyWindow *study = OpenStudy();
  Choose(study, "MeltSourceBox", 1);
  for (const TOverflowSheet &s : sheets) {
    SCOPED_TRACE(s.T);
    ASSERT_FALSE(std::isfinite(8000 / 98.0665 * std::pow(s.Shift, 0.5)));
    Choose(study, "ShiftLawBox", s.Law);
    Type(study, "ConsistencyEdit", QStringLiteral("8000"));
    Type(study, "SheetIndexEdit", QStringLiteral("0.5"));
    Type(study, "MeltTemperatureEdit", QString::fromLatin1(s.T));
    Type(study, "ReferenceTemperatureEdit", QString::fromLatin1(s.T0));
    Type(study, "ShiftValueEdit", QString::fromLatin1(s.LawValue));
    // The case's line first; the last save's note may follow it.
    EXPECT_EQ(StatusText(study).section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(s.Status));
    EXPECT_FALSE(study->View().HasCase);
    study->SaveCase();
    EXPECT_EQ(StatusText(study), QString::fromUtf8(s.Status) + QStringLiteral("\nNot saved: ") +
                                     QString::fromUtf8(s.Status));
  }
  // A temperature nearer the reference takes it back into range.
  Type(study, "MeltTemperatureEdit", QStringLiteral("290"));
  Type(study, "ShiftValueEdit", QStringLiteral("0.02"));
  EXPECT_TRUE(study->View().HasCase);
}

struct TDieCase {
  const char *Output; // measured output typed, cm3/s; "" none
  int Model;          // 0 exact pump zone, 1 closed form
};

// Sixteen bores and a slit with a screen pack: each element's pressure and the total at the
// verdict's throughput (the measured output, else the chosen model's drag flow), and the fill
// that total gives.
TEST_F(StudyMeltDie, DieElementsFeedTheAnswers) {
  const TDieCase cases[] = {{"", 0}, {"4.5", 0}, {"4.5", 1}, {"", 1}};
  TStudyWindow *study = OpenStudy();
  Choose(study, "DieKindBox", 1);
  EXPECT_FALSE(StudyEdit(study, "DiePressureEdit")->isEnabled());
  DieLines(study, QStringLiteral("circle:diameter=0.8,land=1,count=16\n\n"
                                 "slit:width=4,gap=0.3,land=1"));
  Type(study, "DieExtraPressureEdit", QStringLiteral("2"));
  TDie die;
  die.Elements = {{TDieShape::dsCircle, 1, 0.8, 16, 0, 0, 0, 0},
                  {TDieShape::dsSlit, 1, 0, 1, 4, 0.3, 0, 0}};
  die.ExtraPressure = 2;
  const TInputData in = DefaultInputData();
  const TCalcResults res = RunModel(in, {}).Res;
  const TExactPumpZone exact = SolveExactPumpZone(in, res, 0);
  for (const TDieCase &c : cases) {
    SCOPED_TRACE(std::string(c.Output) + (c.Model ? " closed form" : " exact"));
    Type(study, "MeasuredOutputEdit", QString::fromLatin1(c.Output));
    Choose(study, "AnswerModelBox", c.Model);
    const double q = *c.Output ? 4.5 : c.Model == 1 ? res.DragFlow : exact.DragFlow;
    const TDiePressures p = DiePressureAt(die, in, q);
    EXPECT_EQ(DieLine(study, QStringLiteral("Die at ")), Expected(q));
    EXPECT_EQ(DieLine(study, QStringLiteral("1 circle, 16 bores: ")), Expected(p.Elements[0]));
    EXPECT_EQ(DieLine(study, QStringLiteral("2 slit: ")), Expected(p.Elements[1]));
    EXPECT_EQ(DieLine(study, QStringLiteral("Extra (screen pack, adapter): ")), Expected(2.0));
    EXPECT_EQ(DieLine(study, QStringLiteral("Total: ")),
              Expected(p.Elements[0] + p.Elements[1] + 2));
    // The answers are those of a die pressure of that total.
    EXPECT_EQ(study->View().Question.DiePressure, p.Total);
    const TDesignQuestion typed{p.Total, *c.Output ? 4.5 : 0, TAnswerModel(c.Model), 0};
    const TDesignAnswers a = AnswerDesign(in, res, true, typed);
    ASSERT_TRUE(a.FillFraction.HasValue());
    EXPECT_EQ(Cell(study, "AnswersTable", 0, 1), Expected(100 * a.FillFraction.Value));
  }
}

// A die without a pressure says why under its elements: the formulas' conditions when one
// fails, else the pressure beyond the range of numbers (a bore of 1e-60 cm at n = 2).
TEST_F(StudyMeltDie, DieWithoutAPressureSaysWhy) {
  const struct {
    const char *N, *Lines, *Why;
  } cases[] = {
      {"0", "circle:diameter=0.4,land=1",
       "The die has no pressure here: its formulas need a power-law index above 0, a positive "
       "viscosity and a positive throughput."},
      {"2", "circle:diameter=0.4,land=1\ncircle:diameter=1e-60,land=1",
       "The die has no pressure here: the pressure of element 2 (circle) at this output is "
       "beyond the range of numbers."},
      {"2", "circle:diameter=1e-60,land=1\ncircle:diameter=1e-60,land=1",
       "The die has no pressure here: the die's pressure at this output is beyond the range of "
       "numbers."},
  };
  TStudyWindow *study = OpenStudy();
  Choose(study, "DieKindBox", 1);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Lines);
    InputEdit(Index)->setText(QString::fromLatin1(c.N));
    DieLines(study, QString::fromLatin1(c.Lines));
    ASSERT_TRUE(study->View().Finished) << StatusText(study).toStdString();
    EXPECT_EQ(StudyLabel(study, "DiePressuresLabel").section(QLatin1Char('\n'), -1),
              QString::fromLatin1(c.Why));
  }
}

// An annulus beyond the thin-gap range is taken, with the batch command's warning beside its
// pressure.
TEST_F(StudyMeltDie, ThickAnnulusIsTakenWithAWarning) {
  TStudyWindow *study = OpenStudy();
  Choose(study, "DieKindBox", 1);
  DieLines(study, QStringLiteral("circle:diameter=0.8,land=1,count=16\n"
                                 "annulus:outer=1.2,inner=0.5,land=1"));
  EXPECT_TRUE(StatusText(study).isEmpty());
  EXPECT_TRUE(StudyLabel(study, "DiePressuresLabel")
                  .endsWith(QStringLiteral("\nLine 2: 'annulus:outer=1.2,inner=0.5,land=1': the "
                                           "gap is more than half the mean radius (inner below "
                                           "0.6 of outer): the thin-gap formula gives up to 2 % "
                                           "too much pressure")))
      << StudyLabel(study, "DiePressuresLabel").toStdString();
  EXPECT_GT(study->View().Question.DiePressure, 0);
}

struct TBadLine {
  const char *Lines;
  const char *Status;
};

TEST_F(StudyMeltDie, MalformedElementLinesAreNamed) {
  const TBadLine lines[] = {
      {"circle:diameter=0.4,land=2\ncircle:diameter=x,land=2",
       "Die, line 2: 'circle:diameter=x,land=2': diameter 'x' is not a positive number"},
      {"square:side=1", "Die, line 1: 'square:side=1': unknown shape 'square' (circle, slit or "
                        "annulus)"},
      {"slit:width=2,gap=0.1", "Die, line 1: 'slit:width=2,gap=0.1': land= is missing"},
      {"circle:diameter=0.4,land=2,count=1.5",
       "Die, line 1: 'circle:diameter=0.4,land=2,count=1.5': count '1.5' is not a whole number "
       "from 1 to 1000000"},
  };
  TStudyWindow *study = OpenStudy();
  Choose(study, "DieKindBox", 1);
  for (const TBadLine &l : lines) {
    SCOPED_TRACE(l.Lines);
    DieLines(study, QString::fromLatin1(l.Lines));
    EXPECT_EQ(StatusText(study), QString::fromLatin1(l.Status));
    // No die: no die pressure for the answers, whatever the die pressure field holds.
    EXPECT_EQ(study->View().Question.DiePressure, 0);
    EXPECT_EQ(Cell(study, "AnswersTable", 0, 1), QStringLiteral("not given"));
  }
}

// A refused melt or die is said where it was typed: the field framed, with the reason as its
// description, the reason under its group, and the verdict names the group; putting the text
// right takes all three away again.
struct TRefusedGroup {
  int Group; // 0 the melt's data sheet, 1 the die's elements, 2 the die pressure field
  const char *Edit, *Bad, *Good;
  const char *Reason;
};

class StudyRefused : public StudyMeltDie, public ::testing::WithParamInterface<TRefusedGroup> {};

// Marked as it is seen: the error sign of a line edit, the frame of the text box.
bool Marked(const QWidget *field) {
  bool seen = !field->styleSheet().isEmpty();
  if (qobject_cast<const QLineEdit *>(field)) {
    const QAction *mark = field->findChild<QAction *>(QStringLiteral("RefusedMark"));
    seen = mark && mark->isVisible();
  }
  EXPECT_EQ(seen, field->property("refused").toBool()) << field->objectName().toStdString();
  return seen;
}

TEST_P(StudyRefused, SaidBesideTheGroupAndInTheVerdict) {
  const TRefusedGroup &g = GetParam();
  TStudyWindow *study = OpenStudy();
  Type(study, "DiePressureEdit", QStringLiteral("5"));
  // The die pressure field stands alone: its own mark and the status line beside it.
  const char *reasonLabel = g.Group == 0 ? "MeltReasonLabel" : "DieReasonLabel";
  const QString verdict =
      g.Group == 0   ? QStringLiteral("No verdict: the melt's data sheet is refused (see Melt).")
      : g.Group == 1 ? QStringLiteral("No verdict: the die's elements are refused (see Die).")
                     : QStringLiteral("No verdict: the die pressure is refused (see its field).");
  if (g.Group == 0) {
    Choose(study, "MeltSourceBox", 1);
    Type(study, "ConsistencyEdit", QStringLiteral("8000"));
    Type(study, "SheetIndexEdit", QStringLiteral("0.4"));
  } else if (g.Group == 1) {
    Choose(study, "DieKindBox", 1);
    DieLines(study, QStringLiteral("circle:diameter=0.4,land=2,count=8"));
  }
  QWidget *field = study->findChild<QWidget *>(QString::fromLatin1(g.Edit));
  ASSERT_NE(field, nullptr);
  auto *label = study->findChild<QLabel *>(QString::fromLatin1(reasonLabel));
  ASSERT_NE(label, nullptr);
  // The reason under the group, or none at all.
  const auto shown = [&](bool refused) {
    const bool said = g.Group != 2 && refused;
    EXPECT_EQ(label->isVisible(), said);
    EXPECT_EQ(label->text(), said ? QString::fromUtf8(g.Reason) : QString());
    EXPECT_EQ(label->accessibleDescription(), said ? QString::fromUtf8(g.Reason) : QString());
  };
  const auto put = [&](const char *text) {
    if (auto *edit = qobject_cast<QLineEdit *>(field))
      edit->setText(QString::fromUtf8(text));
    else
      DieLines(study, QString::fromUtf8(text));
  };
  // Given right first: nothing is marked and there is a verdict.
  put(g.Good);
  QApplication::processEvents();
  const QSize hint = field->sizeHint(), least = study->ContentMinimum();
  ASSERT_TRUE(StatusText(study).isEmpty()) << StatusText(study).toStdString();
  shown(false);
  EXPECT_FALSE(Marked(field));

  put(g.Bad);
  shown(true);
  EXPECT_TRUE(Marked(field));
  QApplication::processEvents();
  // The mark takes no height, and the window no width: the fields keep their rows.
  EXPECT_EQ(field->sizeHint().height(), hint.height());
  EXPECT_EQ(study->ContentMinimum().width(), least.width());
  EXPECT_EQ(field->accessibleDescription(), QString::fromUtf8(g.Reason));
  EXPECT_EQ(field->toolTip(), QString::fromUtf8(g.Reason));
  EXPECT_EQ(StudyLabel(study, "VerdictLabel"), verdict);
  // Only the field at fault is marked.
  for (QLineEdit *other : study->findChildren<QLineEdit *>()) {
    if (other != field) {
      EXPECT_FALSE(Marked(other)) << other->objectName().toStdString();
    }
  }
  if (g.Group == 1) {
    EXPECT_EQ(StudyLabel(study, "DiePressuresLabel"),
              QStringLiteral("No die until the refused text above is put right."));
  }

  put(g.Good);
  shown(false);
  EXPECT_FALSE(Marked(field));
  EXPECT_TRUE(field->accessibleDescription().isEmpty());
  const QString now = StudyLabel(study, "VerdictLabel");
  EXPECT_TRUE(now.startsWith(QStringLiteral("Holds")) || now.startsWith(QStringLiteral("Floods")))
      << now.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Groups, StudyRefused,
    ::testing::Values(
        TRefusedGroup{0, "ConsistencyEdit", "abc", "8000",
                      "\"Consistency K (Pa·sⁿ)\" is not a positive number: \"abc\""},
        TRefusedGroup{0, "MeltTemperatureEdit", "-300", "",
                      "\"Melt temperature (degC)\" is not a temperature above -273.15 degC: "
                      "\"-300\""},
        TRefusedGroup{0, "SheetIndexEdit", "n", "0.4",
                      "\"Power-law index n (-)\" is not a number: \"n\""},
        TRefusedGroup{1, "DieElementsEdit", "circle:diameter=0.4,land=2\ncircle:diameter=x,land=2",
                      "circle:diameter=0.4,land=2\ncircle:diameter=0.5,land=2",
                      "Die, line 2: 'circle:diameter=x,land=2': diameter 'x' is not a positive "
                      "number"},
        TRefusedGroup{1, "DieExtraPressureEdit", "-3", "3",
                      "\"Extra pressure (kgf/cm2)\" is not a positive number: \"-3\""},
        TRefusedGroup{2, "DiePressureEdit", "x", "5",
                      "\"Die pressure (kgf/cm2)\" is not a positive number: \"x\""}));

// A die of elements with none given: the verdict asks for them in their group, never for the
// die pressure field, which is greyed.
TEST_F(StudyMeltDie, VerdictAsksForTheElementsNotTheGreyedField) {
  TStudyWindow *study = OpenStudy();
  Type(study, "DiePressureEdit", QStringLiteral("5"));
  Choose(study, "DieKindBox", 1);
  EXPECT_FALSE(StudyEdit(study, "DiePressureEdit")->isEnabled());
  EXPECT_EQ(StudyLabel(study, "VerdictLabel"),
            QStringLiteral("No verdict: give the die's elements, one a line (see Die)."));
  Choose(study, "DieKindBox", 0);
  EXPECT_TRUE(StudyLabel(study, "VerdictLabel").startsWith(QStringLiteral("Holds")) ||
              StudyLabel(study, "VerdictLabel").startsWith(QStringLiteral("Floods")));
}

// The groups are kept from one start to the next: the sheet's numbers and law, the choice of
// die, its elements in the --die form (a line that is none is not kept) and the extra
// pressure in kgf/cm2.
TEST_F(StudyMeltDie, GroupsKeptInTheSettings) {
  TStudyWindow *study = OpenStudy();
  Choose(study, "PressureUnitBox", 2); // bar
  Choose(study, "MeltSourceBox", 1);
  Choose(study, "ShiftLawBox", 1);
  for (const auto &[edit, text] : {std::pair{"ConsistencyEdit", "5000"},
                                   {"SheetIndexEdit", "0.55"},
                                   {"MeltTemperatureEdit", "-10.5"},
                                   {"ReferenceTemperatureEdit", "190"},
                                   {"ShiftValueEdit", "0.02"},
                                   {"DieExtraPressureEdit", "3"}})
    Type(study, edit, QString::fromLatin1(text));
  Choose(study, "DieKindBox", 1);
  DieLines(study, QStringLiteral("circle:diameter=0.4,land=2\nnot an element\n"
                                 "annulus:outer=1.2,inner=1,land=1.5"));
  study->close();

  const TStudySettings s = LoadStudySettings();
  EXPECT_TRUE(s.Melt.FromSheet);
  EXPECT_EQ(s.Melt.Law, TShiftLaw::slExponential);
  EXPECT_EQ(s.Melt.Consistency, 5000);
  EXPECT_EQ(s.Melt.Index, 0.55);
  EXPECT_EQ(s.Melt.MeltTemperature, -10.5);
  EXPECT_EQ(s.Melt.ReferenceTemperature, 190);
  EXPECT_EQ(s.Melt.LawValue, 0.02);
  EXPECT_TRUE(s.Die.FromElements);
  ASSERT_EQ(s.Die.Elements.size(), 2u);
  EXPECT_EQ(s.Die.Elements[0].Diameter, 0.4);
  EXPECT_EQ(s.Die.Elements[0].Count, 1);
  EXPECT_EQ(s.Die.Elements[1].Shape, TDieShape::dsAnnulus);
  EXPECT_NEAR(s.Die.ExtraPressure, 3 / 0.980665, 1e-12);

  TFollowedFields fields;
  for (std::size_t i = 0; i < fields.size(); ++i)
    fields[i] = {InputEdit(i), QString()};
  TStudyWindow fresh(fields);
  EXPECT_EQ(StudyEdit(&fresh, "ConsistencyEdit")->text(), QStringLiteral("5000"));
  EXPECT_EQ(StudyEdit(&fresh, "MeltTemperatureEdit")->text(), QStringLiteral("-10.5"));
  EXPECT_EQ(StudyEdit(&fresh, "ShiftValueEdit")->text(), QStringLiteral("0.02"));
  EXPECT_EQ(fresh.findChild<QPlainTextEdit *>(QStringLiteral("DieElementsEdit"))->toPlainText(),
            QStringLiteral("circle:diameter=0.4,land=2,count=1\n"
                           "annulus:outer=1.2,inner=1,land=1.5"));
  EXPECT_EQ(StudyEdit(&fresh, "DieExtraPressureEdit")->text(), QStringLiteral("3"));
  EXPECT_FALSE(StudyEdit(&fresh, "DiePressureEdit")->isEnabled());
  EXPECT_EQ(fresh.View().In.PowerLawIndex, 0.55);
  EXPECT_NEAR(fresh.View().In.Viscosity, 5000 / 98.0665 * std::exp(-0.02 * (-10.5 - 190)), 1e-9);
}

// Stored values are checked on reading: one outside its rule, or a text that is no element,
// is left out.
class StudyDamagedGroups : public StudyMeltDie {
protected:
  void BeforeSetUp() override {
    ASSERT_TRUE(QDir().mkpath(Config.path() + QStringLiteral("/quorvel")));
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Melt]\nSource=data-sheet\nConsistency=-5\nIndex=abc\nMeltTemperature=-300\n"
               "ReferenceTemperature=1e999\nLawValue=-1\nLaw=other\n"
               "[Die]\nKind=elements\nElements=\"square:side=1\", \"circle:diameter=0.4,land=2\", "
               "\"circle:diameter=-1,land=2\"\nExtraPressure=-2\n");
  }
};

TEST_F(StudyDamagedGroups, ValuesOutOfTheirRuleAreLeftOut) {
  const TStudySettings s = LoadStudySettings();
  EXPECT_TRUE(s.Melt.FromSheet);
  EXPECT_EQ(s.Melt.Law, TShiftLaw::slArrhenius);
  for (const std::optional<double> &value :
       {s.Melt.Consistency, s.Melt.Index, s.Melt.MeltTemperature, s.Melt.ReferenceTemperature,
        s.Melt.LawValue})
    EXPECT_FALSE(value.has_value());
  ASSERT_EQ(s.Die.Elements.size(), 1u);
  EXPECT_EQ(s.Die.Elements[0].Land, 2);
  EXPECT_EQ(s.Die.ExtraPressure, 0);
  EXPECT_EQ(StatusText(OpenStudy()), QStringLiteral("Give the consistency K of the data sheet."));
}

} // namespace

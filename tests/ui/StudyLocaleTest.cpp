// The study window under regional settings whose decimal symbol is ",": it reads the fields
// and its own values with ",", and writes every number with ",", on screen and on the
// clipboard.
#include "tests/ui/StudyTestSupport.h"

#include "core/ExactPumpZone.h"

#include <QApplication>
#include <QClipboard>

namespace {

QString Comma(double value) {
  return QString::number(value, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(','));
}

using StudyCommaLocale = TStudyTest;

TEST_F(StudyCommaLocale, ReadsAndWritesTheUsersSeparator) {
  ASSERT_EQ(CurrentDecimalSeparator(), ',');
  TStudyWindow *study = OpenStudy();
  TInputTexts texts = DefaultInputTexts(',');
  texts[8] = "0,45";
  Form1->Edit9->setText(QStringLiteral("0,45"));
  TInputData in;
  ASSERT_TRUE(ReadInputs(texts, in, ',').InputOk);
  const TCalcResults res = RunModel(in, {}).Res;
  EXPECT_TRUE(StatusText(study).isEmpty());
  EXPECT_EQ(Cell(study, "ResultsTable", 4, 1), Comma(res.MaxPressure));
  EXPECT_EQ(Cell(study, "ResultsTable", 1, 1), Comma(res.HelixAngle));

  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("4,5"));
  EXPECT_TRUE(StatusText(study).isEmpty());
  EXPECT_EQ(Cell(study, "AnswersTable", 0, 1),
            Comma(100 * 4.5 / SolveExactPumpZone(in, res, 0).MaxPressure));
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("12.5")); // "." is not the symbol
  EXPECT_EQ(StatusText(study),
            QStringLiteral("\"Die pressure (kgf/cm2)\" is not a positive number: \"12.5\""));

  study->CopyToClipboard();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(
      QStringLiteral("Maximum Pressure\t%1\tkgf/cm2\n").arg(Comma(res.MaxPressure))));
}

} // namespace

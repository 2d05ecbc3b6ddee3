// Run with regional settings that write "," as the decimal symbol (LC_ALL=de_DE.UTF-8): the
// fixed texts "1.0" and "0.5" of the two disabled fields then never convert, so every run
// ends with the input message.
#include "core/InputData.h"
#include "tests/ui/UiTestSupport.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace {

using CommaLocale = TWindowTest;

TEST_F(CommaLocale, SeparatorTakenFromTheSettingsAtStartUp) {
  ASSERT_EQ(QLocale::system().decimalPoint(), QLatin1String(",")) << "run with LC_ALL=de_DE.UTF-8";
  EXPECT_EQ(CurrentDecimalSeparator(), ',');
}

TEST_F(CommaLocale, EveryRunEndsWithTheInputMessage) {
  ASSERT_EQ(CurrentDecimalSeparator(), ',');
  // The defaults, then every field the user can edit written with the comma.
  Boxes.Expect();
  QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
  for (QLineEdit *edit : {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4, Form1->Edit5,
                          Form1->Edit8, Form1->Edit9})
    edit->setText(edit->text().replace(QLatin1Char('.'), QLatin1Char(',')));
  Boxes.Expect();
  QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
  ASSERT_EQ(Boxes.Seen().size(), 2u);
  for (const TSeenBox &box : Boxes.Seen())
    EXPECT_EQ(box.Text, QLatin1String("Input data is not proper, change and try again!"));
  EXPECT_FALSE(FileExists(QStringLiteral("result.txt")));
}

} // namespace

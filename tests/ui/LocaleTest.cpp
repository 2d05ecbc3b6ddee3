// Run with regional settings that write "," as the decimal symbol (LC_ALL=de_DE.UTF-8): the
// window shows its defaults with that symbol, so a run with them reads them and writes the
// report with "," in its numbers.
#include "core/InputData.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace {

class CommaLocale : public TWindowTest {
protected:
  void SetUp() override {
    // Qt takes the symbol from LC_ALL and its own locale data; without them this would be
    // a "." test in disguise.
    if (QLocale::system().decimalPoint() != QLatin1String(","))
      GTEST_SKIP() << "the settings give no \",\" decimal symbol: run with LC_ALL=de_DE.UTF-8 "
                      "(system locale "
                   << QLocale::system().name().toStdString() << ")";
    TWindowTest::SetUp();
  }
};

TEST_F(CommaLocale, SeparatorTakenFromTheSettingsAtStartUp) {
  EXPECT_EQ(CurrentDecimalSeparator(), ',');
}

TEST_F(CommaLocale, DefaultsShownWithTheComma) {
  // The design's defaults, "." written as ",".
  EXPECT_EQ(Texts(), QStringList({"9,0", "0,3", "9,0", "0,9", "60,0", "1,0", "0,5", "10,0", "0,39",
                                  "result.txt"}));
}

TEST_F(CommaLocale, RunWithTheDefaultsWritesTheReport) {
  Boxes.Expect([](QWidget *box) { EXPECT_EQ(box, FinishForm); });
  QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
  ASSERT_EQ(Boxes.Seen().size(), 1u);
  const std::string expected = GoldenDefaultReportWith(',');
  EXPECT_EQ(ReadFileBytes(QDir(Folder()).filePath(QStringLiteral("result.txt")).toStdString()),
            expected);
}

TEST_F(CommaLocale, NewSettingsRemakeOnlyTheFixedFields) {
  // As left by earlier settings with ".": the fixed fields and one the user has typed in.
  Form1->Edit6->setText(QStringLiteral("1.0"));
  Form1->Edit7->setText(QStringLiteral("0.5"));
  Form1->Edit1->setText(QStringLiteral("8.5"));
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
  EXPECT_EQ(Form1->Edit6->text(), QLatin1String("1,0"));
  EXPECT_EQ(Form1->Edit7->text(), QLatin1String("0,5"));
  EXPECT_EQ(Form1->Edit1->text(), QLatin1String("8.5")) << "the user's text stays as typed";
}

} // namespace

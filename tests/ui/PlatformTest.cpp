// The application title rule, the decimal separator from the regional settings, and the two
// kinds of box.
#include "ui/common/Platform.h"
#include "core/InputData.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>

namespace {

// One program path and the title expected from it. GoogleTest finds PrintTo through the argument's
// type, so a failing case is named by its path rather than by a dump of the struct's bytes.
struct TTitleCase {
  const char *Program;
  const char *Title;
  friend void PrintTo(const TTitleCase &c, std::ostream *os) { *os << c.Program; }
};

class ApplicationTitleTest : public ::testing::TestWithParam<TTitleCase> {};

// The folder has to go before the cut: in "/x.y/Tool.2.exe" the first dot belongs to the folder,
// yet "Tool" is expected. "build/QuorVel.bin" becomes "QuorVel", then "Quorvel". The first letter
// keeps its case, so "quorvel" is not capitalised, and a name that starts with its dot gives an
// empty title.
TEST_P(ApplicationTitleTest, NameWithoutFolderCutAtTheFirstDotRestInLowerCase) {
  EXPECT_EQ(ApplicationTitle(QString::fromUtf8(GetParam().Program)).toStdString(),
            GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ApplicationTitleTest,
    ::testing::Values(TTitleCase{"/usr/bin/QUORVEL.EXE", "Quorvel"},
                      TTitleCase{"quorvel", "quorvel"}, TTitleCase{"/opt/Quorvel", "Quorvel"},
                      TTitleCase{"build/QuorVel.bin", "Quorvel"}, TTitleCase{"a.b.c", "a"},
                      TTitleCase{"/x.y/Tool.2.exe", "Tool"}, TTitleCase{"/usr/bin/.hidden", ""},
                      TTitleCase{"/usr/bin/ÄRGER.exe", "Ärger"}, TTitleCase{"/srv/v2.0", "v2"},
                      TTitleCase{"X", "X"}));

TEST(ApplicationTitle, IsTheApplicationName) {
  EXPECT_EQ(ApplicationTitle(), TestProgramTitle());
  EXPECT_EQ(QCoreApplication::applicationName(), TestProgramTitle());
}

struct TSeparatorCase {
  const char *Locale;
  char Separator;
  friend void PrintTo(const TSeparatorCase &c, std::ostream *os) { *os << c.Locale; }
};

class DecimalSeparatorTest : public ::testing::TestWithParam<TSeparatorCase> {};

// The result is one char, so a separator outside ASCII has no place in it and '.' stands in, as
// for ar_EG. The '.' of de_CH is that locale's own.
TEST_P(DecimalSeparatorTest, SingleAsciiPointOrElseFullStop) {
  EXPECT_EQ(DecimalSeparatorFor(QLocale(QString::fromLatin1(GetParam().Locale))),
            GetParam().Separator);
}

// Arabic and Persian write U+066B as their decimal point: not a byte the core can match.
INSTANTIATE_TEST_SUITE_P(
    Locales, DecimalSeparatorTest,
    ::testing::Values(TSeparatorCase{"C", '.'}, TSeparatorCase{"en_US", '.'},
                      TSeparatorCase{"de_DE", ','}, TSeparatorCase{"fr_FR", ','},
                      TSeparatorCase{"de_CH", '.'}, TSeparatorCase{"ru_RU", ','},
                      TSeparatorCase{"ar_EG", '.'}, TSeparatorCase{"fa_IR", '.'}));

// sendEvent delivers before it returns, so the event can live on the stack and no event loop has
// to run before the separator is read.
TEST(DecimalSeparator, ReadAgainWhenTheSettingsChange) {
  const char system = DecimalSeparatorFor(QLocale::system());
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
  EXPECT_EQ(CurrentDecimalSeparator(), system);
}

using MessageBoxes = TWindowTest;

TEST_F(MessageBoxes, PlainMessageBox) {
  Boxes.Expect();
  ShowPlainMessage(QStringLiteral("Some <b>text</b>"), Form1);
  // Stops the test here when no box was recorded, since Seen()[0] below needs one.
  ASSERT_EQ(Boxes.Seen().size(), 1u);
  const TSeenBox &box = Boxes.Seen()[0];
  EXPECT_TRUE(box.Icon == QMessageBox::NoIcon);
  EXPECT_EQ(box.Text, QLatin1String("Some <b>text</b>"));
  EXPECT_EQ(box.Title, TestProgramTitle());
  EXPECT_EQ(box.Buttons, QStringList{QStringLiteral("OK")});
  // The box is centred on the full screen, panels and task bars included, with its frame counted.
  // On a screen 800 wide a frame of 301 starts at (800 - 301) / 2 = 249, the odd pixel falling to
  // the right.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(box.Frame.topLeft(), QPoint((screen.width() - box.Frame.width()) / 2,
                                        (screen.height() - box.Frame.height()) / 2));
}

// Both boxes and the finish dialog have a dialog frame: fixed in size, a close box, no
// minimise or maximise box.
void ExpectDialogFrame(const QWidget *box) {
  const Qt::WindowFlags flags = box->windowFlags();
  // With this hint Qt leaves out its default title bar controls, so the flags checked below are
  // the ones that decide the frame.
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "the frame is the program's choice";
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // Equal minimum and maximum sizes are what stop the user from resizing a window.
  EXPECT_EQ(box->minimumSize(), box->maximumSize()) << "fixed size";
  EXPECT_EQ(box->size(), box->minimumSize());
}

// The caption in a bold face a quarter larger than the application's title font, with room
// for an icon and three buttons as tall as the caption bar (about twice the font) beside it.
int CaptionNeeds(const QString &caption) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.25);
  const QFontMetrics metrics(font);
  // Four squares, the icon and three buttons, each two text heights wide: a text height of 20 adds
  // 160 to the caption's own width.
  return metrics.horizontalAdvance(caption) + 4 * 2 * metrics.height();
}

TEST_F(MessageBoxes, DialogFramesWideEnoughForTheirCaption) {
  // Handed to Expect ahead of each box, because it needs the widget itself: the flags and size
  // limits are read from it.
  const auto check = [](QWidget *box) {
    SCOPED_TRACE(box->metaObject()->className());
    ExpectDialogFrame(box);
    EXPECT_GE(box->width(), CaptionNeeds(box->windowTitle()));
  };
  Boxes.Expect(check);
  ShowPlainMessage(QStringLiteral("File can not open!"), Form1);
  Boxes.Expect(check);
  ShowGeneralError("x", Form1);
  // The finish dialog is a window of the fixture, so it is checked directly, and for its frame
  // alone, not its width.
  ExpectDialogFrame(FinishForm);
  // A longer caption, a wider box.
  EXPECT_GT(CaptionBarWidth(QStringLiteral("Quorvel calculation engine")),
            CaptionBarWidth(QStringLiteral("Quorvel")));
}

// The description is printed in quotes with its blanks as underscores, so a trailing blank and an
// empty text can be told apart in the test output.
struct TErrorCase {
  const char *Description;
  const char *Shown;
  friend void PrintTo(const TErrorCase &c, std::ostream *os) {
    *os << '"'
        << QString::fromUtf8(c.Description)
               .replace(QLatin1Char(' '), QLatin1Char('_'))
               .toStdString()
        << '"';
  }
};

// The window fixture is already a GoogleTest fixture, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class GeneralErrorReport : public TWindowTest, public ::testing::WithParamInterface<TErrorCase> {};

// A full stop is added after a letter, a digit or a colon: "Code 21" is shown as "Code 21." and
// "a:" as "a:.". Texts ending in '.', '!', ')' or a blank stay as they are, and an empty
// description still brings up a box, with empty text.
TEST_P(GeneralErrorReport, FullStopRuleAndErrorIcon) {
  Boxes.Expect();
  ShowGeneralError(GetParam().Description, Form1);
  ASSERT_EQ(Boxes.Seen().size(), 1u);
  const TSeenBox &box = Boxes.Seen()[0];
  EXPECT_TRUE(box.Icon == QMessageBox::Critical);
  EXPECT_EQ(box.Text.toStdString(), GetParam().Shown);
  EXPECT_EQ(box.Title, TestProgramTitle());
  EXPECT_EQ(box.Buttons, QStringList{QStringLiteral("OK")});
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GeneralErrorReport,
    ::testing::Values(TErrorCase{"Floating point overflow", "Floating point overflow."},
                      TErrorCase{"Code 21", "Code 21."}, TErrorCase{"Done.", "Done."},
                      TErrorCase{"Stop!", "Stop!"}, TErrorCase{"(x)", "(x)"},
                      TErrorCase{"ends in a blank ", "ends in a blank "}, TErrorCase{"a:", "a:."},
                      TErrorCase{"", ""}));

} // namespace

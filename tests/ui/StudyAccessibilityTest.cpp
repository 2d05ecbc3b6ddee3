// What a screen reader gets from the study window: every control by its caption and role, the
// read-outs (status, verdict, what-if) and each answer as text it can read whole, each change
// announced, the unit selectors by their captions, the window a frame and the chart a chart
// with its description.
#include "tests/ui/AccessibleTree.h"
#include "tests/ui/StudyTestSupport.h"

#include "ui/chart/ChartView.h"
#include "ui/common/Accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using StudyAccessible = TStudyTest;

TEST_F(StudyAccessible, TreeOfTheWindow) {
  TStudyWindow *study = OpenStudy();
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("x"));
  auto *chart = study->findChild<TChartView *>(QStringLiteral("Chart"));
  ASSERT_TRUE(chart->Description().startsWith(
      QStringLiteral("Maximum pressure against pump-zone channel depth from")));
  const TAccessibleTable table = {
      {"StudyWindow", {QAccessible::Window, "Quorvel Study", {}}},
      {"StudyMenuBar", {QAccessible::MenuBar, "Menu bar", {}}},
      {"PressureUnitBox", {QAccessible::ComboBox, "Pressure unit", "kgf/cm2"}},
      {"FlowUnitBox", {QAccessible::ComboBox, "Flow unit", "cm3/s"}},
      {"MeltDensityEdit", {QAccessible::EditableText, "Melt density (g/cm3)", ""}},
      {"DiePressureEdit", {QAccessible::EditableText, "Die pressure (kgf/cm2)", "x"}},
      {"MeasuredOutputEdit", {QAccessible::EditableText, "Measured output (cm3/s)", ""}},
      {"AnswerModelBox", {QAccessible::ComboBox, "Answers on", "exact pump zone"}},
      {"StatusLine",
       {QAccessible::StaticText, "Status",
        "\"Die pressure (kgf/cm2)\" is not a positive number: \"x\""}},
      {"VerdictLabel",
       {QAccessible::StaticText, "Verdict",
        "No verdict: the die pressure is refused (see its field)."}},
      {"WhatIfLabel",
       {QAccessible::StaticText, "What-if depth",
        "Drag along the chart to try another pump depth, or press Left or Right on it "
        "(Shift: ten steps)."}},
      {"NotesLabel", {QAccessible::StaticText, "Notes", ""}},
      {"SensitivityNote",
       {QAccessible::StaticText, "Sensitivities",
        "The exact pump zone's, as the verdict's, at the drag flow, which follows the inputs, the "
        "other eight inputs fixed."}},
      {"ResultsTable", {QAccessible::Table, "Results", {}}},
      {"AnswersTable", {QAccessible::Table, "Design answers", {}}},
      {"SensitivityTable", {QAccessible::Table, "Sensitivities of the maximum pressure", {}}},
      {"Chart",
       {QAccessible::Chart, "Chart of the maximum pressure against the pump depth",
        chart->Description(), QAccessible::Description}},
      {"CopyButton", {QAccessible::PushButton, "Copy every quantity", {}}},
      {"ExportSvgButton", {QAccessible::PushButton, "Export the chart as SVG", {}}},
      {"ExportPngButton", {QAccessible::PushButton, "Export the chart as PNG", {}}},
      {"MeltSourceBox", {QAccessible::ComboBox, "Melt", "as the main window"}},
      {"ConsistencyEdit", {QAccessible::EditableText, "Consistency K (Pa·sⁿ)", ""}},
      {"SheetIndexEdit", {QAccessible::EditableText, "Power-law index n (-)", ""}},
      {"MeltTemperatureEdit", {QAccessible::EditableText, "Melt temperature (degC)", ""}},
      {"ReferenceTemperatureEdit", {QAccessible::EditableText, "Reference temperature (degC)", ""}},
      {"ShiftLawBox", {QAccessible::ComboBox, "Temperature law", "activation energy"}},
      {"ShiftValueEdit", {QAccessible::EditableText, "Activation energy E (kJ/mol)", ""}},
      {"DieKindBox", {QAccessible::ComboBox, "Die", "a pressure (the die pressure field)"}},
      {"DieElementsEdit",
       {QAccessible::EditableText, "Die elements, one a line from the screw", ""}},
      {"DieExtraPressureEdit", {QAccessible::EditableText, "Extra pressure (kgf/cm2)", ""}},
      {"MeltReasonLabel", {QAccessible::StaticText, "Why the melt is refused", {}}},
      {"DieReasonLabel", {QAccessible::StaticText, "Why the die is refused", {}}},
      {"PinnedSummary", {QAccessible::StaticText, "Pinned case", ""}},
      {"PinnedTable", {QAccessible::Table, "Pinned case's values", {}}},
      {"UnpinButton", {QAccessible::PushButton, "Unpin", {}}},
  };
  WalkAccessibleTree(study, table);

  // Each answer read alone says what it is: caption, value, unit.
  QAccessibleTableInterface *answers =
      QAccessible::queryAccessibleInterface(study->findChild<QWidget *>("AnswersTable"))
          ->tableInterface();
  ASSERT_NE(answers, nullptr);
  EXPECT_EQ(answers->cellAt(0, 1)->text(QAccessible::Name),
            QStringLiteral("Fill of the pump zone: not given"));
  EXPECT_EQ(answers->cellAt(4, 1)->text(QAccessible::Name), QStringLiteral("Pump ratio hp/H: 1.3"));
  EXPECT_EQ(answers->cellAt(6, 1)->text(QAccessible::Name),
            QStringLiteral("Largest output that holds the die: not given"));
  EXPECT_TRUE(answers->cellAt(7, 1)
                  ->text(QAccessible::Name)
                  .startsWith(QStringLiteral("Shut-off pressure (no output): 22.9")));
}

// Each selector keeps its caption as its name while its value, its text and its list's
// selection follow the entry chosen, through every entry.
TEST_F(StudyAccessible, SelectorsReadTheChosenEntry) {
  TStudyWindow *study = OpenStudy();
  const std::pair<const char *, QString> selectors[] = {
      {"PressureUnitBox", "Pressure unit"}, {"FlowUnitBox", "Flow unit"},
      {"AnswerModelBox", "Answers on"},     {"MeltSourceBox", "Melt"},
      {"ShiftLawBox", "Temperature law"},   {"DieKindBox", "Die"},
  };
  for (const auto &[object, caption] : selectors) {
    SCOPED_TRACE(object);
    auto *box = study->findChild<QComboBox *>(QString::fromLatin1(object));
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->count(), 2);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(face, nullptr);
    const int first = box->currentIndex();
    for (int i = box->count() - 1; i >= 0; --i) {
      box->setCurrentIndex(i);
      const QString entry = box->itemText(i);
      SCOPED_TRACE(entry.toStdString());
      EXPECT_EQ(face->text(QAccessible::Name), caption);
      EXPECT_EQ(face->text(QAccessible::Value), entry);
      CheckChoice(face, entry);
    }
    box->setCurrentIndex(first);
  }
}

// What the screen reader is told, recorded in place of the platform's bridge.
struct TAnnouncement {
  QAccessible::Event Type;
  QString Object; // the object's name, or the cell's text
};
std::vector<TAnnouncement> Announcements;

void Record(QAccessibleEvent &event) {
  QString what;
  if (QObject *object = event.object())
    what = object->objectName();
  if (what.isEmpty())
    if (QAccessibleInterface *face = event.accessibleInterface())
      what = face->text(QAccessible::Name);
  Announcements.push_back({event.type(), what});
}

bool Announced(QAccessible::Event type, const QString &object) {
  for (const TAnnouncement &a : Announcements)
    if (a.Type == type && (a.Object == object || a.Object.startsWith(object)))
      return true;
  return false;
}

TEST_F(StudyAccessible, ChangesAreAnnounced) {
  TStudyWindow *study = OpenStudy();
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("x")); // the status line speaks
  Announcements.clear();
  WatchAnnouncements(&Record);
  StudyEdit(study, "DiePressureEdit")->setText(QStringLiteral("5"));
  auto *chart = study->findChild<TChartView *>(QStringLiteral("Chart"));
  chart->SetWhatIfDepth(0.5);
  emit chart->WhatIfDepthChanged(0.5);
  WatchAnnouncements({});

  EXPECT_TRUE(Announced(QAccessible::TextUpdated, "VerdictLabel")); // "Holds: ..."
  EXPECT_TRUE(Announced(QAccessible::TextUpdated, "StatusLine"));   // cleared
  EXPECT_TRUE(Announced(QAccessible::TextUpdated, "WhatIfLabel"));
  EXPECT_TRUE(Announced(QAccessible::NameChanged, "Fill of the pump zone: "));
  EXPECT_TRUE(Announced(QAccessible::NameChanged, "Flights needed at this depth: "));
  EXPECT_TRUE(Announced(QAccessible::NameChanged, "Largest output that holds the die: "));
  // An answer that stays as it was is not said again.
  EXPECT_FALSE(Announced(QAccessible::NameChanged, "Pump ratio hp/H: "));
}

// A change of the answers is said once: one text update of the verdict for each keystroke or
// change of unit that changes it; a keystroke that leaves the verdict as it was, a repaint or a
// resize says nothing. Counted where the window hands its events to Qt: offscreen there is no
// platform bridge, and Qt drops every event, an installed update handler's too, while none is
// active.
TEST_F(StudyAccessible, VerdictChangeSaidOncePerChange) {
  TStudyWindow *study = OpenStudy();
  QLineEdit *die = StudyEdit(study, "DiePressureEdit");
  auto *units = study->findChild<QComboBox *>(QStringLiteral("PressureUnitBox"));
  ASSERT_NE(study->findChild<QWidget *>(QStringLiteral("VerdictLabel")), nullptr);
  const QString before = StudyLabel(study, "VerdictLabel");
  WatchAnnouncements(&Record);
  struct TStep {
    const char *What;
    std::function<void()> Do;
    int Changes; // how often the verdict's words change: each keystroke is one
  };
  const TStep steps[] = {
      {"a keystroke that gives a die pressure", [&] { QTest::keyClicks(die, "5"); }, 1},
      {"a keystroke to a die pressure that floods", [&] { QTest::keyClicks(die, "00"); }, 2},
      {"a repaint", [&] { study->findChild<QWidget *>(QStringLiteral("VerdictLabel"))->repaint(); },
       0},
      {"a resize", [&] { study->resize(study->width() + 40, study->height()); }, 0},
      {"a melt density, which the verdict does not use",
       [&] { QTest::keyClicks(StudyEdit(study, "MeltDensityEdit"), "0.8"); }, 0},
      {"the same text again", [&] { die->setText(die->text()); }, 0},
      {"another pressure unit", [&] { units->setCurrentIndex(1); }, 1},
      {"back to the first", [&] { units->setCurrentIndex(0); }, 1},
  };
  for (const TStep &step : steps) {
    SCOPED_TRACE(step.What);
    const QString was = StudyLabel(study, "VerdictLabel");
    Announcements.clear();
    step.Do();
    QApplication::processEvents();
    const QString now = StudyLabel(study, "VerdictLabel");
    ASSERT_EQ(now != was, step.Changes > 0) << now.toStdString();
    const auto verdict = [](const TAnnouncement &a) { return a.Object == "VerdictLabel"; };
    EXPECT_EQ(std::count_if(Announcements.begin(), Announcements.end(), verdict), step.Changes);
  }
  WatchAnnouncements({});
  EXPECT_NE(StudyLabel(study, "VerdictLabel"), before);
}

} // namespace

namespace {

// Text that is too long: a field pasted full of 2001 characters without a space. The window
// keeps its width and its least width, the status line its two lines within its width, and
// the whole text stays in its tooltip and its accessible description; the window is as wide
// as before once the field is put right.
TEST_F(StudyAccessible, LongTextNeverWidensTheWindow) {
  TStudyWindow *study = OpenStudy();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(study));
  const int width = study->width();
  const QSize least = study->ContentMinimum();
  auto *status = study->findChild<TReadOut *>(QStringLiteral("StatusLine"));
  const QString junk = QStringLiteral("1,5") + QString(1998, QLatin1Char('x'));
  for (QLineEdit *edit : {InputEdit(0), StudyEdit(study, "DiePressureEdit")}) {
    const QString before = edit->text();
    edit->setText(junk);
    QApplication::processEvents();
    EXPECT_EQ(study->width(), width);
    EXPECT_EQ(study->ContentMinimum(), least);
    EXPECT_TRUE(status->Text().endsWith(junk + QLatin1Char('"')));
    EXPECT_EQ(status->toolTip(), status->Text());
    EXPECT_EQ(status->accessibleDescription(), status->Text());
    const QStringList shown = status->text().split(QLatin1Char('\n'));
    EXPECT_LE(shown.size(), 2);
    for (const QString &line : shown)
      EXPECT_LE(status->fontMetrics().horizontalAdvance(line), status->contentsRect().width());
    EXPECT_TRUE(shown.last().endsWith(QChar(0x2026))) << "not elided";
    edit->setText(before);
    QApplication::processEvents();
    EXPECT_EQ(study->width(), width);
    EXPECT_TRUE(status->Text().isEmpty());
  }
}

} // namespace

// The text of a read-out in its lines: wrapped at spaces, a word too long for a line broken
// anywhere, the last line elided when more would follow, and a short text left as it is.
TEST(FittedText, LinesWithinTheWidth) {
  const QFont font;
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(QStringLiteral("the pump zone runs full"));
  struct {
    QString Text;
    int Lines;
    bool Elided;
  } cases[] = {
      {QStringLiteral("Holds."), 2, false},
      {QStringLiteral("Holds: the pump zone runs full over 70 % of its length."), 3, false},
      {QStringLiteral("Holds: the pump zone runs full over 70 % of its length."), 2, true},
      {QString(300, QLatin1Char('9')), 2, true},
      {QStringLiteral("first\nsecond\nthird"), 2, false}, // the rest joined on the last line
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    const QStringList lines = FittedText(c.Text, font, width, c.Lines).split(QLatin1Char('\n'));
    EXPECT_LE(lines.size(), c.Lines);
    for (const QString &line : lines)
      EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.Elided);
    if (!c.Elided) {
      EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified(), QString(c.Text).simplified());
    }
  }
  EXPECT_EQ(FittedText(QStringLiteral("first\nsecond"), font, width, 2),
            QStringLiteral("first\nsecond"));
}

// Each control the study window follows, changed once: what the window shows must change
// with it. A control whose signal no longer reaches the window's refresh leaves every
// shown value as it was, and fails here by name.
#include "tests/ui/StudyTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <functional>

namespace {

// Every text the window shows: the cells of its tables and its labels and read-outs.
QStringList Shown(TStudyWindow *study) {
  QStringList texts;
  for (QTableWidget *table : study->findChildren<QTableWidget *>())
    for (int row = 0; row < table->rowCount(); ++row)
      for (int column = 0; column < table->columnCount(); ++column)
        if (const QTableWidgetItem *item = table->item(row, column))
          texts << table->objectName() + QLatin1Char(' ') + item->text();
  for (TReadOut *readOut : study->findChildren<TReadOut *>())
    texts << readOut->objectName() + QLatin1Char(' ') + readOut->Text();
  for (QLabel *label : study->findChildren<QLabel *>())
    texts << label->objectName() + QLatin1Char(' ') + label->text();
  return texts;
}

struct TWiringCase {
  const char *Name;
  // Sets the scene (the die pressure an answer needs, the unit a density matters for).
  std::function<void(TStudyWindow *)> Before;
  std::function<void(TStudyWindow *, class StudyWiring *)> Change;
};

class StudyWiring : public TStudyTest, public ::testing::WithParamInterface<TWiringCase> {
public:
  void Type(std::size_t field, const char *text) {
    InputEdit(field)->setText(QString::fromLatin1(text));
  }
};

void PrintTo(const TWiringCase &c, std::ostream *out) { *out << c.Name; }

void SetText(TStudyWindow *study, const char *edit, const char *text) {
  study->findChild<QLineEdit *>(QString::fromLatin1(edit))->setText(QString::fromLatin1(text));
}

void Choose(TStudyWindow *study, const char *box, int index) {
  study->findChild<QComboBox *>(QString::fromLatin1(box))->setCurrentIndex(index);
}

const auto Nothing = [](TStudyWindow *) {};
const auto WithDie = [](TStudyWindow *study) { SetText(study, "DiePressureEdit", "5"); };

// The main window's seven editable fields (viscosity and power-law index are fixed there),
// then the study window's own.
const TWiringCase WiringCases[] = {
    {"BarrelDiameter", Nothing, [](TStudyWindow *, StudyWiring *t) { t->Type(0, "8"); }},
    {"MeterDepth", Nothing, [](TStudyWindow *, StudyWiring *t) { t->Type(1, "0.25"); }},
    {"ScrewPitch", Nothing, [](TStudyWindow *, StudyWiring *t) { t->Type(2, "8"); }},
    {"FlightWidth", Nothing, [](TStudyWindow *, StudyWiring *t) { t->Type(3, "0.8"); }},
    {"Rpm", Nothing, [](TStudyWindow *, StudyWiring *t) { t->Type(4, "80"); }},
    {"PumpLd", Nothing, [](TStudyWindow *, StudyWiring *t) { t->Type(7, "8"); }},
    {"PumpDepth", Nothing, [](TStudyWindow *, StudyWiring *t) { t->Type(8, "0.45"); }},
    {"PressureUnit", Nothing,
     [](TStudyWindow *study, StudyWiring *) { Choose(study, "PressureUnitBox", 1); }},
    {"FlowUnit", Nothing,
     [](TStudyWindow *study, StudyWiring *) { Choose(study, "FlowUnitBox", 1); }},
    {"MeltDensity", [](TStudyWindow *study) { Choose(study, "FlowUnitBox", 2); },
     [](TStudyWindow *study, StudyWiring *) { SetText(study, "MeltDensityEdit", "0.9"); }},
    {"DiePressure", Nothing,
     [](TStudyWindow *study, StudyWiring *) { SetText(study, "DiePressureEdit", "5"); }},
    {"MeasuredOutput", WithDie,
     [](TStudyWindow *study, StudyWiring *) { SetText(study, "MeasuredOutputEdit", "20"); }},
    {"AnswerModel", WithDie,
     [](TStudyWindow *study, StudyWiring *) { Choose(study, "AnswerModelBox", 1); }},
};

TEST_P(StudyWiring, WhatTheWindowShowsFollowsTheControl) {
  TStudyWindow *study = OpenStudy();
  GetParam().Before(study);
  const QStringList before = Shown(study);
  ASSERT_FALSE(before.isEmpty());
  GetParam().Change(study, this);
  EXPECT_NE(Shown(study), before) << "nothing shown changed";
}

INSTANTIATE_TEST_SUITE_P(Controls, StudyWiring, ::testing::ValuesIn(WiringCases),
                         [](const auto &test) { return std::string(test.param.Name); });

} // namespace

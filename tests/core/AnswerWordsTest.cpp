// The words of the answers, on hand-made answers: every reason has words of its own, and each
// kind of verdict reads as written here, with either decimal separator.
#include "core/AnswerWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

// A computed answer: the value with agNone, which marks that no reason stands in its place.
TAnswer Is(double v) { return {v, TAnswerGap::agNone}; }
// An answer without a value. The number is NaN, so code that printed it without looking at the
// reason would show "-", as AnswerNumber does for NaN.
TAnswer Gap(TAnswerGap g) { return {std::nan(""), g}; }

TEST(AnswerWords, EveryReasonHasWordsOfItsOwn) {
  std::set<std::string> seen;
  // Walks the reasons as plain integers, so it relies on them being declared one after another
  // with agModelFault first and agAboveShutOff last. A reason declared outside these two is not
  // visited; move the bounds along with the enum.
  for (int g = static_cast<int>(TAnswerGap::agModelFault);
       g <= static_cast<int>(TAnswerGap::agAboveShutOff); ++g) {
    const std::string words(ReasonWords(static_cast<TAnswerGap>(g)));
    EXPECT_FALSE(words.empty()) << g;
    // The set refuses a text it already holds, so second is false as soon as two reasons share
    // their words.
    EXPECT_TRUE(seen.insert(words).second) << "said twice: " << words;
  }
  // agNone stays out of the loop because it must have no words: it means there is a value.
  EXPECT_TRUE(ReasonWords(TAnswerGap::agNone).empty());
  EXPECT_EQ(AnswerOrReason(Gap(TAnswerGap::agNotGiven), 1, {4, '.'}), "not given");
  EXPECT_EQ(AnswerOrReason(Gap(TAnswerGap::agTooDeep), 1, {4, '.'}),
            "none: deeper than the screw allows");
}

TEST(AnswerWords, NumbersToTheirDigitsWithEitherSeparator) {
  struct TCase {
    double Value;
    // Significant digits, not decimals: 70.199 to 3 digits is 70.2.
    int Digits;
    char Separator;
    const char *Text;
  };
  // Zeros are not padded (0.5 stays "0.5" at 4 digits), and a value with more whole digits than
  // asked for turns to exponent form: 1234567 at 4 digits gives 1.235e+06. NaN and infinity both
  // give "-", whatever the separator.
  for (const TCase &c :
       {TCase{8.547139957, 4, '.', "8.547"}, TCase{8.547139957, 4, ',', "8,547"},
        TCase{70.199, 3, ',', "70,2"}, TCase{0.5, 4, '.', "0.5"},
        TCase{1234567, 4, '.', "1.235e+06"}, TCase{NAN, 4, '.', "-"}, TCase{INFINITY, 4, ',', "-"}})
    EXPECT_EQ(AnswerNumber(c.Value, {c.Digits, c.Separator}), c.Text) << c.Value;
  // The second argument scales the value before rounding: 0.702 * 100 gives 70.2, a fraction shown
  // as a percentage. A reason is not affected by it.
  EXPECT_EQ(AnswerOrReason(Is(0.702), 100, {3, ','}), "70,2");
  const TInputData in = DefaultInputData(); // a 9 cm barrel, a 0.3 cm metering depth
  // The limits in these words come from the inputs, not from the answer, which holds only NaN and
  // a reason: 4,5 cm is half of the 9 cm barrel. The separator applies to them too.
  EXPECT_EQ(WindowEndWords(Gap(TAnswerGap::agTooDeep), in, {4, ','}),
            "deeper than the screw allows (beyond 4,5 cm)");
  EXPECT_EQ(WindowEndWords(Gap(TAnswerGap::agFromMeter), in, {4, ','}),
            "deeper than the metering zone's 0,3 cm");
  // With a value there is only the number, with neither a unit nor words around it.
  EXPECT_EQ(WindowEndWords(Is(0.8165), in, {4, '.'}), "0.8165");
}

// The defaults' inputs, with answers set by hand for each kind of verdict.
struct VerdictCase {
  // Becomes the last part of the test's name, so it must be unique in the list and made of letters
  // and digits, as GoogleTest requires.
  const char *Name;
  TDesignAnswers Answers;
  TDesignQuestion Question;
  // False when the model did not finish; the sentence then says so.
  bool Finished;
  char Separator;
  const char *Sentence;
};

// A vent that holds, with the fill from 0 to 1. The other answers follow from it for a zone of 10
// flights: 0.702 gives 7.02 flights and a margin of 0.298. MaxPressure stays 4.683 whatever the
// fill, as the sentences for this kind do not print it. The surge warning comes from the flag, not
// from a low fill.
TDesignAnswers Holding(double fill, bool surge) {
  TDesignAnswers a;
  a.HasVerdict = true;
  a.MaxPressure = Is(4.683);
  a.PressureRatio = a.FillFraction = Is(fill);
  a.FlightsNeeded = Is(10 * fill);
  a.VentMargin = Is(1 - fill);
  a.SurgeRisk = surge;
  return a;
}

// A die that needs more than pmax. The 6 is the die pressure that the case's question must also
// give: 6 / 4.683 = 1.281, printed as 1,28. No fill exists here, so the three answers that depend
// on it carry agFloods.
TDesignAnswers Flooding(double pmax) {
  TDesignAnswers a;
  a.HasVerdict = a.VentFloods = true;
  a.MaxPressure = Is(pmax);
  a.PressureRatio = Is(6 / pmax);
  a.FillFraction = a.FlightsNeeded = a.VentMargin = Gap(TAnswerGap::agFloods);
  return a;
}

// Floods at any die pressure because nothing is built up. MaxPressure is left unset, and the
// reason chooses the words in brackets.
TDesignAnswers NoPressure(TAnswerGap why) {
  TDesignAnswers a;
  a.HasVerdict = a.VentFloods = true;
  a.PressureRatio = a.FillFraction = a.FlightsNeeded = a.VentMargin = Gap(why);
  return a;
}

// Same gaps as NoPressure but with HasVerdict left unset, so the reason explains why there is no
// verdict instead of why the vent floods.
TDesignAnswers NoVerdict(TAnswerGap why) {
  TDesignAnswers a;
  a.PressureRatio = a.FillFraction = a.FlightsNeeded = a.VentMargin = Gap(why);
  return a;
}

class Verdicts : public ::testing::TestWithParam<VerdictCase> {};

// Inputs and units are the defaults in each case, so the 0.39 cm and 0.3 cm depths and the units
// in the expected sentences change with those defaults.
TEST_P(Verdicts, ReadAsWritten) {
  const VerdictCase &c = GetParam();
  const TInputData in = DefaultInputData();
  TUnits units;
  EXPECT_EQ(VerdictSentence({in, c.Answers, c.Question, units, c.Finished}, c.Separator),
            c.Sentence);
}

// The questions are {die pressure, measured output}, with 0 for not given. NoDie passes answers
// that do hold a verdict, to show that a missing die pressure comes first. The 40 cm3/s in
// OverDrag is read from the question.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Verdicts,
    ::testing::Values(
        VerdictCase{"Holds",
                    Holding(0.702, false),
                    {6, 0},
                    true,
                    '.',
                    "Holds: the pump zone runs full over 70.2 % of its length (7.02 of 10 "
                    "flights)."},
        VerdictCase{"HoldsComma",
                    Holding(0.702, false),
                    {6, 0},
                    true,
                    ',',
                    "Holds: the pump zone runs full over 70,2 % of its length (7,02 of 10 "
                    "flights)."},
        // At Pd = Pmax the whole length runs full: it holds, with nothing to spare.
        VerdictCase{"HoldsWithNoMargin",
                    Holding(1, false),
                    {4.683, 0},
                    true,
                    '.',
                    "Holds: the pump zone runs full over 100 % of its length (10 of 10 flights)."},
        VerdictCase{"MaySurge",
                    Holding(0.25, true),
                    {6, 0},
                    true,
                    '.',
                    "Holds, but may surge: the pump zone runs full over only 25 % of its length "
                    "(2.5 of 10 flights)."},
        VerdictCase{"Floods",
                    Flooding(4.683),
                    {6, 0},
                    true,
                    ',',
                    "Floods: the die needs 6 kgf/cm2 but the pump zone builds at most 4,683 "
                    "kgf/cm2 at this channel depth, so the die needs 1,28 × what it builds; the "
                    "melt backs up into the vent."},
        VerdictCase{"NotDeeper",
                    NoPressure(TAnswerGap::agNotDeeper),
                    {6, 0},
                    true,
                    '.',
                    "Floods: the pump zone builds no pressure at a channel depth of 0.39 cm (not "
                    "deeper than the metering zone's 0.3 cm); the melt backs up into the vent at "
                    "any die pressure."},
        VerdictCase{"OverDrag",
                    NoPressure(TAnswerGap::agOverDrag),
                    {6, 40},
                    true,
                    '.',
                    "Floods: the pump zone builds no pressure at a channel depth of 0.39 cm (the "
                    "output of 40 cm3/s is more than it drags at that depth); the melt backs up "
                    "into the vent at any die pressure."},
        VerdictCase{"Outside",
                    NoVerdict(TAnswerGap::agOutsideExact),
                    {6, 0},
                    true,
                    '.',
                    "No verdict: the exact pump zone is solved for n from 0.1 to 2 only."},
        VerdictCase{"NoDie",
                    Holding(0.5, false),
                    {0, 0},
                    true,
                    '.',
                    "Give the die pressure for a verdict on the vent."},
        VerdictCase{"Fault",
                    NoVerdict(TAnswerGap::agModelFault),
                    {6, 0},
                    false,
                    '.',
                    "No verdict: the model did not finish."}),
    [](const auto &p) { return std::string(p.param.Name); });

// One set of answers is changed step by step, and each step drops a note: three with a measured
// output and a surge risk, two without the risk, one without the measured output. The note on the
// model stays first.
TEST(AnswerWords, NotesSayWhatTheVerdictRestsOn) {
  const TInputData in = DefaultInputData();
  TUnits units;
  TDesignAnswers a = Holding(0.25, true);
  a.MeasuredThroughput = true;
  a.Throughput = Is(25);
  a.ExactDragFlow = a.DragFlow = Is(29.46);
  const TDesignQuestion q{6, 25};
  const std::vector<std::string> notes = VerdictNotes({in, a, q, units, true}, ',');
  ASSERT_EQ(notes.size(), 3u);
  // rfind from position 0 matches only at the start, so this checks how the note begins and leaves
  // the rest of its wording free.
  EXPECT_EQ(notes[0].rfind("The verdict rests on the exact power-law pump zone", 0), 0u);
  EXPECT_EQ(notes[1], "The verdict is for the measured output of 25 cm3/s, not the drag flow of "
                      "29,46 cm3/s.");
  EXPECT_NE(notes[2].find("a rule of thumb"), std::string::npos);
  a.Model = TAnswerModel::amClosedForm;
  a.SurgeRisk = false;
  // On the closed form the output is set against the closed form's own drag flow.
  a.DragFlow = Is(31.19);
  // ExactDragFlow still holds 29.46, so the 31.19 in the note can only come from DragFlow.
  const std::vector<std::string> measured = VerdictNotes({in, a, q, units, true}, '.');
  ASSERT_EQ(measured.size(), 2u);
  EXPECT_EQ(measured[1], "The verdict is for the measured output of 25 cm3/s, not the drag flow "
                         "of 31.19 cm3/s.");
  // The question still gives 25, so the note must follow this flag in the answers.
  a.MeasuredThroughput = false;
  const std::vector<std::string> closed = VerdictNotes({in, a, q, units, true}, '.');
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].rfind("The verdict rests on the report's closed form", 0), 0u);
}

} // namespace

namespace {

// The note on the screw speed follows what the die's pressure follows: a die of the melt's
// elements at the drag flow grows as rpm^n (the same fill at any speed); a typed pressure holds
// at this speed only; an extra pressure or a measured output does not follow the speed.
TEST(ScrewSpeedNote, FollowsWhatTheDiePressureFollows) {
  TDie elements;
  elements.Elements.push_back({TDieShape::dsCircle, 2, 0.4, 1, 0, 0, 0, 0});
  // Part of this die's pressure follows the speed and part does not, so neither sentence would be
  // true and no note is expected.
  TDie withExtra = elements;
  withExtra.ExtraPressure = 1;
  TDie extraOnly;
  extraOnly.ExtraPressure = 3;
  const std::string sameFill = "the fill does not depend on the screw speed";
  const std::string thisSpeed = "holds at this speed only";
  struct {
    const char *Name;
    double DiePressure, MeasuredOutput;
    // A reference: the named dies must outlive the table, and the TDie{} written in a row lives as
    // long as the table, because brace initialization of an aggregate extends it.
    const TDie &Die;
    std::string Words; // "" when there is no note
  } const cases[] = {
      {"no die pressure", 0, 0, elements, ""},
      {"typed", 5, 0, TDie{}, thisSpeed},
      {"typed, measured output", 5, 20, TDie{}, ""},
      {"elements", 5, 0, elements, sameFill},
      {"elements, measured output", 5, 20, elements, ""},
      {"elements and extra", 5, 0, withExtra, ""},
      {"extra only", 3, 0, extraOnly, ""},
  };
  for (const auto &c : cases) {
    TDesignQuestion q;
    q.DiePressure = c.DiePressure;
    q.MeasuredOutput = c.MeasuredOutput;
    const std::string note(ScrewSpeedNote(q, c.Die));
    // Searching for an empty text succeeds in any note, so a case that expects none has to compare
    // the whole note.
    if (c.Words.empty())
      EXPECT_EQ(note, "") << c.Name;
    else
      EXPECT_NE(note.find(c.Words), std::string::npos) << c.Name << ": " << note;
  }
}

} // namespace

/*
 * Checks that ReadInputs turns a set of texts into the right members of TInputData, or reports
 * which field it refused. The tests start from DefaultInputTexts or fill a TInputTexts by hand,
 * change entries, and compare the stored doubles and the returned index. One position links the
 * texts, the InputFields table and RejectedField, so reordering that table moves the indexes used
 * here.
 */
#include "core/InputData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(ReadInputs, DefaultsReadAsTheNearestDoubles) {
  TInputData data;
  const TReadInputsResult read = ReadInputs(DefaultInputTexts('.'), data, '.');
  ASSERT_TRUE(read.InputOk);
  // Index 0 is a real field, so -1 is what marks a read without a rejection.
  EXPECT_EQ(read.RejectedField, -1);
  EXPECT_EQ(data.BarrelDiameter, 9.0);
  EXPECT_EQ(data.MeterDepth, 0.3);
  EXPECT_EQ(data.ScrewPitch, 9.0);
  EXPECT_EQ(data.FlightWidth, 0.9);
  EXPECT_EQ(data.Rpm, 60.0);
  EXPECT_EQ(data.Viscosity, 1.0);
  EXPECT_EQ(data.PowerLawIndex, 0.5);
  EXPECT_EQ(data.PumpLD, 10.0);
  EXPECT_EQ(data.PumpDepth, 0.39);
}

TEST(ReadInputs, StopsAtTheFirstRejectionAndNamesIt) {
  TInputTexts texts = DefaultInputTexts('.');
  texts[1] = "0,3"; // Edit2
  // A second bad text further on: a result of 4 would mean a later failure had replaced the first.
  texts[4] = "abc"; // Edit5
  TInputData data;
  data.ScrewPitch = -7; // must not be read
  const TReadInputsResult read = ReadInputs(texts, data, '.');
  EXPECT_FALSE(read.InputOk);
  EXPECT_EQ(read.RejectedField, 1);
  EXPECT_EQ(data.BarrelDiameter, 9.0);
  EXPECT_EQ(data.ScrewPitch, -7);
}

TEST(ReadInputs, EachFieldCanRejectAndIsNamed) {
  for (std::size_t field = 0; field < InputFields.size(); ++field) {
    SCOPED_TRACE(field);
    TInputTexts texts = DefaultInputTexts('.');
    texts[field] = "1e999";
    TInputData data;
    const TReadInputsResult read = ReadInputs(texts, data, '.');
    EXPECT_FALSE(read.InputOk);
    EXPECT_EQ(read.RejectedField, static_cast<int>(field));
  }
}

TEST(ReadInputs, EachFieldLandsInItsOwnMember) {
  // Distinct values per field catch two rows pointing at the same member.
  TInputTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i)
    texts[i] = std::to_string(i + 1);
  TInputData data;
  ASSERT_TRUE(ReadInputs(texts, data, '.').InputOk);
  // Follows the order of the texts: texts[3] is "4" and must arrive in FlightWidth, the fourth
  // entry of got.
  const double expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const double got[] = {data.BarrelDiameter, data.MeterDepth, data.ScrewPitch,
                        data.FlightWidth,    data.Rpm,        data.Viscosity,
                        data.PowerLawIndex,  data.PumpLD,     data.PumpDepth};
  for (std::size_t i = 0; i < 9; ++i)
    EXPECT_EQ(got[i], expected[i]) << "field " << i;
}

TEST(ReadInputs, ZeroAndNegativeValuesAreAccepted) {
  TInputTexts texts;
  // Physical sense is not judged at this stage, so even a barrel diameter of -9 passes.
  texts.fill("-0");
  texts[0] = "-9";
  TInputData data;
  EXPECT_TRUE(ReadInputs(texts, data, '.').InputOk);
  EXPECT_EQ(data.BarrelDiameter, -9.0);
}

TEST(ReadInputs, CommaSeparatorRejectsThePointDefaults) {
  TInputData data;
  const TReadInputsResult read = ReadInputs(DefaultInputTexts('.'), data, ',');
  EXPECT_FALSE(read.InputOk);
  // The first text, "9.0", already fails: with a comma as separator the point has no meaning.
  EXPECT_EQ(read.RejectedField, 0);
}

TEST(DefaultInputTexts, WrittenWithTheSeparatorTheyReadBackUnderIt) {
  const TInputTexts comma = DefaultInputTexts(',');
  EXPECT_EQ(comma[0], "9,0");
  EXPECT_EQ(comma[5], "1,0");
  EXPECT_EQ(comma[6], "0,5");
  EXPECT_EQ(comma[8], "0,39");
  TInputData fromComma, fromPoint;
  ASSERT_TRUE(ReadInputs(comma, fromComma, ',').InputOk);
  ASSERT_TRUE(ReadInputs(DefaultInputTexts('.'), fromPoint, '.').InputOk);
  // Comparing bytes is stricter than ==, which takes 0 and -0 as equal.
  EXPECT_EQ(std::memcmp(&fromComma, &fromPoint, sizeof fromComma), 0);
}

TEST(InputFields, OptionNamesAreDistinctAndOnlyTheMeltIsFixed) {
  std::set<std::string_view> options, captions;
  for (const TInputField &field : InputFields) {
    options.insert(field.Option);
    captions.insert(field.Caption);
    EXPECT_EQ(field.UserEditable,
              field.Member != &TInputData::Viscosity && field.Member != &TInputData::PowerLawIndex)
        << field.Option;
  }
  // A set drops repeats, so a duplicate option or caption would leave it smaller than the table.
  EXPECT_EQ(options.size(), InputFields.size());
  EXPECT_EQ(captions.size(), InputFields.size());
}

} // namespace

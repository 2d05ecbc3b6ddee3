#include "core/InputData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Recorder : public UserMessages {
public:
  void show(const std::string &text) override { Shown.push_back(text); }
  std::vector<std::string> Shown;
};

TEST(ReadInputs, DefaultsReadAsTheNearestDoubles) {
  Recorder messages;
  TInputData data;
  ASSERT_TRUE(ReadInputs(DefaultInputTexts, data, messages));
  EXPECT_TRUE(messages.Shown.empty());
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

TEST(ReadInputs, StopsAtTheFirstRejectionWithOneMessage) {
  Recorder messages;
  TInputTexts texts = DefaultInputTexts;
  texts[1] = "0,3"; // Edit2
  texts[4] = "abc"; // Edit5
  TInputData data;
  data.ScrewPitch = -7; // must not be read
  EXPECT_FALSE(ReadInputs(texts, data, messages));
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0], "Input data is not proper, change and try again!");
  EXPECT_EQ(data.BarrelDiameter, 9.0);
  EXPECT_EQ(data.ScrewPitch, -7);
}

TEST(ReadInputs, EachFieldCanReject) {
  for (std::size_t field = 0; field < DefaultInputTexts.size(); ++field) {
    SCOPED_TRACE(field);
    Recorder messages;
    TInputTexts texts = DefaultInputTexts;
    texts[field] = "1e999";
    TInputData data;
    EXPECT_FALSE(ReadInputs(texts, data, messages));
    EXPECT_EQ(messages.Shown.size(), 1u);
  }
}

TEST(ReadInputs, ZeroAndNegativeValuesAreAccepted) {
  Recorder messages;
  TInputTexts texts;
  texts.fill("-0");
  texts[0] = "-9";
  TInputData data;
  EXPECT_TRUE(ReadInputs(texts, data, messages));
  EXPECT_EQ(data.BarrelDiameter, -9.0);
  EXPECT_TRUE(messages.Shown.empty());
}

TEST(ReadInputs, CommaSeparatorRejectsTheFixedDefaults) {
  SetDecimalSeparator(',');
  Recorder messages;
  TInputData data;
  const bool ok = ReadInputs(DefaultInputTexts, data, messages);
  SetDecimalSeparator('.');
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages.Shown.size(), 1u);
}

} // namespace

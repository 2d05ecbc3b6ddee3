// The batch command's fault messages read the model's step table: its stage, the number it
// gives the step and the inputs it names behind a fault there.
#include "cli/CliMessages.h"

#include <gtest/gtest.h>

namespace {

EArithmeticFault FaultOf(const TInputData &in) {
  const TModelRun run = RunModel(in, {});
  EXPECT_TRUE(run.Fault.has_value());
  return run.Fault.value_or(EArithmeticFault(TArithKind::akOverflow, TModelStep::spRevPerSec));
}

TInputTexts TextsWith(std::size_t field, const char *text) {
  TInputTexts texts = DefaultInputTexts('.');
  texts[field] = text;
  return texts;
}

TEST(CliFaultMessage, ReadsTheStepTable) {
  TInputData in = DefaultInputData();
  in.PumpDepth = 0;
  const EArithmeticFault fault = FaultOf(in);
  const TInputTexts texts = TextsWith(8, "0");
  EXPECT_EQ(CliFaultMessage(fault, texts, ModelSteps),
            "division by zero in the pump zone, step 4 (--pump-depth is 0)");

  // The same fault told by a table whose step is numbered otherwise and names other inputs.
  std::array<TModelStepInfo, ModelStepCount> renumbered = ModelSteps;
  TModelStepInfo &step = renumbered[static_cast<std::size_t>(TModelStep::spMaxPressure)];
  step.Number = 9;
  EXPECT_EQ(CliFaultMessage(fault, texts, renumbered),
            "division by zero in the pump zone, step 9 (--pump-depth is 0)");
  step.Behind[1].Inputs = {&TInputData::MeterDepth, &TInputData::PumpDepth};
  EXPECT_EQ(CliFaultMessage(fault, texts, renumbered),
            "division by zero in the pump zone, step 9 (--meter-depth is 0.3, --pump-depth is 0)");
  step.Stage = TModelStage::msOptimumPumpZone;
  EXPECT_EQ(CliFaultMessage(fault, texts, renumbered),
            "division by zero in the optimum pump zone, step 9 (--meter-depth is 0.3, "
            "--pump-depth is 0)");
}

// A kind with a row of its own takes that row; another kind the row without a kind.
TEST(CliFaultMessage, KindSpecificInputs) {
  TInputData in = DefaultInputData();
  in.Rpm = -60; // CalcPumpZone step 2, invalid: the sign of rpm against the diameter
  EXPECT_EQ(CliFaultMessage(FaultOf(in), TextsWith(4, "-60"), ModelSteps),
            "invalid floating-point operation in the pump zone, step 2 (--rpm is -60, "
            "--barrel-diameter is 9.0)");
  in.Rpm = 0; // the same step, division by zero: rpm alone
  EXPECT_EQ(CliFaultMessage(FaultOf(in), TextsWith(4, "0"), ModelSteps),
            "division by zero in the pump zone, step 2 (--rpm is 0)");
}

} // namespace

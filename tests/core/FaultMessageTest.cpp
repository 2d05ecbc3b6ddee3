// The words for a model fault with the inputs named as a front end names them: the window
// names them by their fields' captions, in the same sentence the batch command uses.
#include "core/FaultMessage.h"

#include <gtest/gtest.h>

namespace {

struct TFaultCase {
  std::size_t Field;
  const char *Text;
  const char *Expected;
};

std::string ByCaption(std::size_t field) {
  return "[" + std::string(InputFields[field].Caption) + "]";
}

TEST(FaultMessage, NamesInputsTheWayTheCallerDoes) {
  const TFaultCase cases[] = {
      {8, "0",
       "division by zero in the pump zone, step 4 ([Channel Depth of Pump Zone (cm)] is 0)"},
      {0, "0",
       "division by zero in the screw geometry, step 2 ([Barrel Diameter (cm)] is 0, "
       "[Screw Pitch (cm)] is 9.0)"},
      {1, "-0.3",
       "invalid floating-point operation in the optimum pump zone, step 4 "
       "([Channel Depth of Meter. Zone (cm)] is -0.3)"},
  };
  for (const TFaultCase &c : cases) {
    SCOPED_TRACE(c.Expected);
    TInputTexts texts = DefaultInputTexts('.');
    texts[c.Field] = c.Text;
    TInputData in;
    ASSERT_TRUE(ReadInputs(texts, in, '.').InputOk);
    const TModelRun run = RunModel(in, {});
    ASSERT_TRUE(run.Fault.has_value());
    EXPECT_EQ(FaultMessage(*run.Fault, texts, ModelSteps, ByCaption), c.Expected);
  }
}

} // namespace

/*
 * Words an arithmetic fault as one sentence: the step's table entry supplies the stage and number,
 * and the inputs behind the fault follow in parentheses when there are any.
 */
#include "core/FaultMessage.h"

namespace {

// "NAME is 0" for each input behind the fault's step, by the texts the user gave.
std::string InputsBehind(const EArithmeticFault &fault, const TInputTexts &texts,
                         const std::array<TModelStepInfo, ModelStepCount> &steps,
                         const TNameInput &nameInput) {
  std::string text;
  // A null member pointer fails the inner loop's condition at once and adds nothing; a match
  // yields the index that nameInput and texts share.
  for (double TInputData::*member : FaultInputs(steps, fault.Step, fault.Kind))
    for (std::size_t i = 0; member != nullptr && i < InputFields.size(); ++i)
      if (InputFields[i].Member == member)
        text += (text.empty() ? "" : ", ") + nameInput(i) + " is " + texts[i];
  return text;
}

} // namespace

std::string FaultMessage(const EArithmeticFault &fault, const TInputTexts &texts,
                         const std::array<TModelStepInfo, ModelStepCount> &steps,
                         const TNameInput &nameInput) {
  // Indexed by the enumerator's value, so steps must keep the order of TModelStep.
  const TModelStepInfo &step = steps[static_cast<std::size_t>(fault.Step)];
  std::string text = std::string(NamesOf(fault.Kind).Phrase) + " in " +
                     std::string(InfoOf(step.Stage).Phrase) + ", step " +
                     std::to_string(step.Number);
  if (const std::string inputs = InputsBehind(fault, texts, steps, nameInput); !inputs.empty())
    text += " (" + inputs + ")";
  return text;
}

// The words for an arithmetic fault of the model, shared by every front end: the fault's
// kind, the stage and the step's number, and the inputs behind it with the texts the user
// gave, each input named the way the front end names it (the batch command by its option,
// the window by its field's caption).
#pragma once

#include "core/Model.h"

#include <cstddef>
#include <functional>
#include <string>

// How a front end names the input at `field` (an index into InputFields).
using TNameInput = std::function<std::string(std::size_t field)>;

// "division by zero in the pump zone, step 4 (NAME is 0)": the kind, the stage and the step's
// number as `steps` give them (ModelSteps, or a test's copy), then each input behind the fault
// as `nameInput` names it with its text; no parenthesis when the step names no input.
std::string FaultMessage(const EArithmeticFault &fault, const TInputTexts &texts,
                         const std::array<TModelStepInfo, ModelStepCount> &steps,
                         const TNameInput &nameInput);

// What the batch command says when a run did not finish: one line that names the option
// and its text, the file and the system's reason, or the fault with its step and the
// inputs that the step divided, took the logarithm of or raised to a power.
#pragma once

#include "run/Run.h"

#include <string>
#include <string_view>

// The message for a run's outcome, without the program name; empty for roFinished.
// `texts` are the input texts the run was given.
std::string CliRunMessage(const TRunResult &result, const TInputTexts &texts);

// `text` as it may go to a terminal: the bytes 0x00 to 0x1F, 0x7F and "\" written as
// "\xHH" (two upper-case hex digits), so that a name or option text from the command line
// can neither move the cursor nor pass for another text; other bytes as they are.
std::string TerminalText(std::string_view text);

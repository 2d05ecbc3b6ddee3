// What the batch command says when a run did not finish: one line that names the option
// and its text, the file and the system's reason, or the fault with its step and the
// inputs that the step divided, took the logarithm of or raised to a power.
#pragma once

#include "core/Model.h"
#include "run/Run.h"

#include <string>
#include <string_view>

// The message for a run's outcome, without the program name; empty for roFinished.
// `texts` are the input texts the run was given.
std::string CliRunMessage(const TRunResult &result, const TInputTexts &texts);

// How a message shows "\": on Windows it separates the folders of a path and is shown as
// typed, unless "x" and two hex digits follow it (then it would read as an escape); on
// other systems it is rare in a name and always escaped, so that no text can pass for
// another.
enum class TBackslash { Escaped, PathSeparator };
#ifdef _WIN32
inline constexpr TBackslash SystemBackslash = TBackslash::PathSeparator;
#else
inline constexpr TBackslash SystemBackslash = TBackslash::Escaped;
#endif

// `text` as it may go to a terminal, so that a name or option text from the command line
// can neither drive the terminal nor pass for another text: each byte of a control
// character written as "\xHH" (two upper-case hex digits), "\" by `backslash`, every other
// byte as it is. Control characters are the bytes 0x00 to 0x1F and 0x7F, the C1 controls
// U+0080 to U+009F written in UTF-8 (both bytes escaped), and the bytes 0x80 to 0x9F that
// are not part of a UTF-8 character (an 8-bit terminal reads them as C1 controls).
std::string TerminalText(std::string_view text, TBackslash backslash);

// "division by zero in the pump zone, step 4 (--pump-depth is 0)": the fault's kind, its
// stage and the step's number as `steps` give them (ModelSteps), and the inputs behind it.
std::string CliFaultMessage(const EArithmeticFault &fault, const TInputTexts &texts,
                            const std::array<TModelStepInfo, ModelStepCount> &steps);

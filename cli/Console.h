// What the batch command needs of the system around it: its arguments, its standard
// streams, the terminal or console for messages and the progress bar, and the user's
// decimal symbol. One implementation per system, chosen at build time: ConsolePosix.cpp
// and ConsoleWindows.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The arguments after the program name, in UTF-8. On Windows they are read from the wide
// command line, since argv there holds them in the ANSI code page, which loses characters.
std::vector<std::string> ProgramArguments(int argc, char **argv);

// Standard output and standard error pass bytes through unchanged (Windows: binary mode,
// no "\n" to "\r\n").
void PrepareStandardStreams();

// Writes `text` (UTF-8, lines ending in "\n") to standard error: to a console as Unicode
// text, elsewhere as the bytes. A failed write is ignored: there is nowhere left to say so.
void WriteToStandardError(std::string_view text);

// True when standard error is a terminal (a console on Windows) that can show the progress
// bar, and `rowsFd`, the descriptor the rows are written to, is not that same terminal,
// where the bar would end up among the rows. Rows going to a file named on the command line,
// or to standard output redirected, leave the terminal to the bar.
bool ProgressBarFits(int rowsFd);

// The width of standard error's terminal in columns; 80 when it does not say.
int TerminalColumns();

// While a progress bar is shown: an interruption (Ctrl-C, a hang-up, a termination) first
// writes `clearText` to standard error, then takes its usual course. `clearText` must stay
// valid until StopClearingOnInterrupt.
void ClearOnInterrupt(std::string_view clearText);
void StopClearingOnInterrupt();

// The user's decimal symbol as the text the system gives, for DecimalSeparatorFor: the
// locale's LC_NUMERIC on POSIX (the locale is put back to "C" afterwards), the regional
// settings' decimal symbol on Windows. Empty when it cannot be read.
std::string UserDecimalPoint();

// Whether the user's character set shows UTF-8 text (the locale's LC_CTYPE codeset on POSIX,
// put back to "C" afterwards; always on Windows, whose files and console take UTF-8 here).
bool UserCharsetIsUtf8();

// A page of text (UTF-8, lines ending in "\n") as this system's text file: CR LF line ends on
// Windows, "\n" elsewhere.
std::string SystemTextLines(std::string_view text);

// The processors this process may run on (its affinity, as taskset or a container's limit
// set it), at least 1; the machine's count only where the system does not say.
unsigned ProcessorsOfThisProcess();

// libFuzzer target for the case reader: any bytes either read as a case or give a one-line
// message; a case that reads is written back to a text that reads back equal and writes the
// same bytes again.
#include "case/Case.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const TCaseRead read = ReadCaseText(text, "fuzz.toml");
  if (!read.Case) {
    // A message, which the command prints on one line with its control characters escaped:
    // toml++ quotes what it saw, and that may be a line break ("saw 't\n'").
    if (read.Error.empty())
      __builtin_trap();
    return 0;
  }
  const std::string written = CaseText(*read.Case);
  const TCaseRead again = ReadCaseText(written, "written.toml");
  if (!again.Case || !(*again.Case == *read.Case) || CaseText(*again.Case) != written)
    __builtin_trap();
  return 0;
}

/*
 * Words the outcome of a run as one line and makes a text fit to show on a terminal. CliRunMessage
 * chooses by outcome and takes the details from the helpers above it: the system's reason, the
 * section that was due, and the option behind an arithmetic fault. TerminalText stands apart:
 * CliRunMessage does not call it, so a caller that prints to a terminal applies it itself.
 */
#include "cli/CliMessages.h"

#include "cli/CliText.h"

#include "core/FaultMessage.h"
#include "core/SystemError.h"
#include "core/Utf8.h"
#include "report/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// Zero is no system error, so it is told as a missing name rather than looked up.
std::string SystemReason(int error) {
  return error == 0 ? "no file name" : WholeFileErrorText(error);
}

// The writing stages by the section each writes.
std::string_view SectionText(TWritingStage stage) {
  switch (stage) {
  case wsMeteringSection:
    return "the metering zone section";
  case wsPumpZoneSection:
    return "the pump zone section";
  case wsOptimumSection:
    return "the optimum section";
  case wsNone:
  case wsInputSection:
    break;
  }
  return "the input section";
}

} // namespace

std::string CliFaultMessage(const EArithmeticFault &fault, const TInputTexts &texts,
                            const std::array<TModelStepInfo, ModelStepCount> &steps) {
  // FaultMessage knows inputs by number only; the lambda gives each its option name. It indexes
  // InputFields directly, so the number must be below its size.
  return FaultMessage(fault, texts, steps, [](std::size_t field) {
    return "--" + std::string(InputFields[field].Option);
  });
}

std::string CliRunMessage(const TRunResult &result, const TInputTexts &texts) {
  const std::string file = Quoted(NameAsOpened(result.SaveFileName)); // as the system used it
  switch (result.Outcome) {
  case roFinished:
    return {};
  case roInputRejected: {
    // A negative number would wrap to a huge one in this cast, so the single comparison below
    // keeps both arrays from being indexed out of range.
    const auto field = static_cast<std::size_t>(result.RejectedField);
    if (field >= InputFields.size())
      return InputMessage;
    return "--" + std::string(InputFields[field].Option) + ": " + Quoted(texts[field]) +
           " is not a number";
  }
  case roReportNotCreated:
    if (result.OpenError == EWOULDBLOCK)
      return "cannot create " + file + ": another run is writing that report";
    return "cannot create " + file + ": " + SystemReason(result.OpenError);
  case roReportLost:
    return "cannot open " + file + " again for " + std::string(SectionText(result.OpenStage)) +
           ": " + SystemReason(result.OpenError) + "; " + file +
           (result.ReportDeleted ? ": the incomplete report was deleted"
                                 : ": not deleted: it is no longer this run's report");
  case roFault:
    // The arithmetic fault comes first because it alone can name a step and its inputs; a file
    // fault names the file, and what remains gets the general text.
    if (result.ArithmeticFault) {
      return CliFaultMessage(*result.ArithmeticFault, texts, ModelSteps) + "; " + file +
             " keeps the sections written before it";
    }
    if (result.FileFault)
      return file + ": " + GeneralErrorText(result.FileFault->Description());
    return GeneralErrorText(result.FaultDescription());
  }
  return {};
}

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void AppendEscaped(std::string &out, unsigned char byte) {
  constexpr char Hex[] = "0123456789ABCDEF";
  out += "\\x";
  out += Hex[byte >> 4];
  out += Hex[byte & 0xF];
}

} // namespace

std::string TerminalText(std::string_view text, TBackslash backslash) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      // The bound is i + 3 because three more characters are read. In "C:\x41" the backslash would
      // read as an escape, so it becomes "C:\x5Cx41"; in "C:\temp" a path separator stays.
      const bool readsAsEscape = i + 3 < text.size() && text[i + 1] == 'x' &&
                                 IsHexDigit(text[i + 2]) && IsHexDigit(text[i + 3]);
      if (backslash == TBackslash::Escaped || readsAsEscape)
        AppendEscaped(out, byte);
      else
        out += text[i];
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendEscaped(out, byte);
    } else if (byte < 0x80) {
      out += text[i];
    } else if (const std::size_t length = Utf8CharLength(text, i); length == 0) {
      if (byte <= 0x9F)
        AppendEscaped(out, byte);
      else
        out += text[i]; // not UTF-8, but no control in any 8-bit set either
    } else {
      // U+0080 to U+009F are C2 80 to C2 9F.
      const bool c1 = byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
      // Both bytes of a C1 character are escaped: U+0085, C2 85, becomes "\xC2\x85".
      for (std::size_t k = 0; k < length; ++k) {
        if (c1)
          AppendEscaped(out, static_cast<unsigned char>(text[i + k]));
        else
          out += text[i + k];
      }
      // The loop's own ++i steps over the last byte of the character.
      i += length - 1;
    }
  }
  return out;
}

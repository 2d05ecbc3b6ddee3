#include "cli/CliMessages.h"

#include "core/FaultMessage.h"
#include "core/SystemError.h"
#include "report/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string SystemReason(int error) {
  return error == 0 ? "no file name" : WholeFileErrorText(error);
}

// The writing stages by the section each writes.
std::string_view SectionText(int stage) {
  switch (stage) {
  case 2:
    return "the metering zone section";
  case 3:
    return "the pump zone section";
  case 4:
    return "the optimum section";
  default:
    return "the input section";
  }
}

} // namespace

std::string CliFaultMessage(const EArithmeticFault &fault, const TInputTexts &texts,
                            const std::array<TModelStepInfo, ModelStepCount> &steps) {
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

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F && c != '\\') {
      out += c;
      continue;
    }
    constexpr char Hex[] = "0123456789ABCDEF";
    out += "\\x";
    out += Hex[byte >> 4];
    out += Hex[byte & 0xF];
  }
  return out;
}

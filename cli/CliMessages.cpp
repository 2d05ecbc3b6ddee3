#include "cli/CliMessages.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string SystemReason(int error) { return error == 0 ? "no file name" : std::strerror(error); }

// The model's stages as an engineer calls them.
std::string_view StageText(std::string_view stage) {
  if (stage == "CalcGeometry")
    return "the screw geometry";
  if (stage == "CalcDragFlow")
    return "the drag flow of the metering zone";
  if (stage == "CalcPumpZone")
    return "the pump zone";
  if (stage == "CalcOptimumPumpZone")
    return "the optimum pump zone";
  return stage;
}

std::string_view KindText(TArithKind kind) {
  switch (kind) {
  case TArithKind::akDivisionByZero:
    return "division by zero";
  case TArithKind::akInvalidOperation:
    return "invalid floating-point operation";
  case TArithKind::akOverflow:
    return "floating-point overflow";
  }
  return "arithmetic fault";
}

// The inputs behind each faulting step of the model: those whose zero, sign or size makes
// that step divide by zero, take the logarithm of a number below zero or overflow. A row
// without a kind serves every kind that has no row of its own.
struct TFaultInputs {
  std::string_view Stage;
  int Step;
  std::optional<TArithKind> Kind;
  std::initializer_list<double TInputData::*> Inputs;
};

constexpr auto Overflow = TArithKind::akOverflow;
constexpr auto Invalid = TArithKind::akInvalidOperation;

const TFaultInputs FaultInputs[] = {
    {"CalcGeometry", 2, {}, {&TInputData::BarrelDiameter, &TInputData::ScrewPitch}},
    {"CalcDragFlow", 2, {}, {&TInputData::ScrewPitch, &TInputData::FlightWidth}},
    {"CalcPumpZone", 2, Overflow, {&TInputData::PowerLawIndex}},
    {"CalcPumpZone", 2, Invalid, {&TInputData::Rpm, &TInputData::BarrelDiameter}},
    {"CalcPumpZone", 2, {}, {&TInputData::Rpm}},
    {"CalcPumpZone", 4, Overflow, {&TInputData::PowerLawIndex}},
    {"CalcPumpZone", 4, {}, {&TInputData::PumpDepth}},
    {"CalcPumpZone", 5, {}, {&TInputData::MeterDepth}},
    {"CalcPumpZone", 6, {}, {&TInputData::Viscosity, &TInputData::PumpLD}},
    {"CalcOptimumPumpZone", 1, {}, {&TInputData::PowerLawIndex}},
    {"CalcOptimumPumpZone", 4, Overflow, {&TInputData::PowerLawIndex}},
    {"CalcOptimumPumpZone", 4, {}, {&TInputData::MeterDepth}},
    {"CalcOptimumPumpZone", 5, {}, {&TInputData::PowerLawIndex}},
    {"CalcOptimumPumpZone", 6, {}, {&TInputData::PowerLawIndex}},
};

// "--pump-depth is 0" for each input behind the step, by the texts the user gave.
std::string InputsBehind(const EArithmeticFault &fault, const TInputTexts &texts) {
  for (const TFaultInputs &row : FaultInputs) {
    if (row.Stage != fault.Stage || row.Step != fault.Step || (row.Kind && *row.Kind != fault.Kind))
      continue;
    std::string text;
    for (double TInputData::*member : row.Inputs)
      for (std::size_t i = 0; i < InputFields.size(); ++i)
        if (InputFields[i].Member == member)
          text += (text.empty() ? "" : ", ") + ("--" + std::string(InputFields[i].Option)) +
                  " is " + texts[i];
    return text;
  }
  return {};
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

std::string CliRunMessage(const TRunResult &result, const TInputTexts &texts) {
  const std::string file = Quoted(result.SaveFileName);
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
      const EArithmeticFault &fault = *result.ArithmeticFault;
      std::string text = std::string(KindText(fault.Kind)) + " in " +
                         std::string(StageText(fault.Stage)) + ", step " +
                         std::to_string(fault.Step);
      if (const std::string inputs = InputsBehind(fault, texts); !inputs.empty())
        text += " (" + inputs + ")";
      return text + "; " + file + " keeps the sections written before it";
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

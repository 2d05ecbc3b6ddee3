// Case files: one design of the pump zone kept in a TOML file, read and written without
// Qt. A case holds what the batch command's options would say, under the options' names:
//
//   [inputs]    the nine inputs (barrel-diameter = 9.0, ...), each optional
//   [melt]      consistency, melt-temperature, reference-temperature, activation-energy,
//               temperature-coefficient, melt-density
//   [[die]]     one table per element in series from the screw: shape = "circle", "slit" or
//               "annulus" and the keys of --die (diameter, land, count, ...)
//   [question]  die-pressure, die-extra-pressure (in the [units] pressure unit),
//               measured-output (in its flow unit), answer-model = "exact" | "closed-form"
//   [units]     units = "kgf-cm2" | "mpa" | "bar" | "psi" | "pa",
//               flow-units = "cm3-s" | "l-h" | "kg-h" | "m3-s",
//               length-units = "cm" | "mm" | "in" (the inputs' lengths and the die's),
//               viscosity-units = "gf-s-cm2" | "pa-s" (the viscosity input)
//
// Every number means what the file's own [units] say; a case keeps its numbers as the file
// holds them, and the reader of a case converts them.
// Values are TOML numbers (integer or float, finite) and, for the shape and the units, TOML
// strings. Reading is strict: a syntax error names the file, line and column; a key or
// table that is not one of the above is an error naming it (a typo must not pass silently);
// a value of the wrong type, or one outside its rule (a die's positive lengths, a whole
// number of bores, ...), is an error naming the key.
//
// Error convention of case: nothing is thrown (toml++ is built without exceptions) and
// nothing is kept in a global. A case that cannot be read is a value: TCaseRead holds no case
// and one line that names the file and what is wrong. A file that cannot be opened or read
// says the system's reason in the C library's words (strerror of errno, read at once after
// the call), as the reader has said it on every system so far; the report's faults use
// SystemErrorText (core/SystemError.h) instead, which on Windows is the system's own text.
// A reader that asks for a regular file only (TCaseFileKind) is refused a FIFO, a device or a
// folder in the words "not a regular file", without waiting for a writer.
// Writing a case (CaseText) fails on nothing: the caller writes the text out.
#pragma once

#include "core/Die.h"
#include "core/InputData.h"
#include "core/Units.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TCase {
  std::array<std::optional<double>, InputCount> Inputs; // in the order of InputFields
  // [melt]
  std::optional<double> Consistency, MeltTemperature, ReferenceTemperature, ActivationEnergy,
      TemperatureCoefficient, MeltDensity;
  // [[die]]
  std::vector<TDieElement> Die;
  // [question]
  std::optional<double> DiePressure, DieExtraPressure, MeasuredOutput;
  std::optional<std::string> AnswerModel; // a name of AnswerModelNames
  // [units]: the batch command's names of the units
  std::optional<std::string> Units, FlowUnits, LengthUnits, ViscosityUnits;

  bool operator==(const TCase &) const;
};

// One number of a case outside [inputs] and [[die]]: its table, key (the option's name),
// the rule on its value and where the case keeps it.
struct TCaseNumber {
  std::string_view Table;
  std::string_view Key;
  TValueRule Rule;
  std::optional<double> TCase::*Member;
};
inline constexpr std::array<TCaseNumber, 9> CaseNumbers{{
    {"melt", "consistency", TValueRule::vrPositive, &TCase::Consistency},
    {"melt", "melt-temperature", TValueRule::vrAboveAbsoluteZero, &TCase::MeltTemperature},
    {"melt", "reference-temperature", TValueRule::vrAboveAbsoluteZero,
     &TCase::ReferenceTemperature},
    {"melt", "activation-energy", TValueRule::vrNotNegative, &TCase::ActivationEnergy},
    {"melt", "temperature-coefficient", TValueRule::vrNotNegative, &TCase::TemperatureCoefficient},
    {"melt", "melt-density", TValueRule::vrPositive, &TCase::MeltDensity},
    {"question", "die-pressure", TValueRule::vrPositive, &TCase::DiePressure},
    {"question", "die-extra-pressure", TValueRule::vrPositive, &TCase::DieExtraPressure},
    {"question", "measured-output", TValueRule::vrPositive, &TCase::MeasuredOutput},
}};

// The largest case file read: far beyond any case (a few hundred bytes), small enough that
// a wrong file given by mistake is refused at once.
inline constexpr std::size_t MaxCaseFileSize = 1 << 20;

// The deepest that a case's keys, tables and values may nest. A case nests two levels (a
// [[die]] table and its keys); toml++ parses dotted keys and table headers by recursion
// with no bound of its own, so a header of some hundred thousand dotted parts would exhaust
// the stack: the reader refuses a deeper file before it is parsed.
inline constexpr int MaxCaseNesting = 64;

struct TCaseRead {
  std::optional<TCase> Case;
  std::string Error; // "case.toml:3:7: ...", one line; empty on success
};

// Reads a case from its text; `fileName` names it in the errors. A text whose dotted keys,
// table headers, arrays or inline tables nest deeper than MaxCaseNesting is refused with the
// line and column where it goes too deep, without parsing it.
TCaseRead ReadCaseText(std::string_view text, std::string_view fileName);
// What ReadCaseFile reads: any file, waiting as a pipe makes it wait (the batch command's
// --case <(...)), or a regular file only, opened without waiting (a window, which must never
// hang on a FIFO, a device or a folder chosen by mistake).
enum class TCaseFileKind { ckAnyFile, ckRegularFile };
// Reads the file `name` (UTF-8 on every system), at most MaxCaseFileSize bytes. With
// ckRegularFile, anything else is refused at once: "cannot read 'name': not a regular file",
// or the system's words where it cannot be opened at all (a socket).
TCaseRead ReadCaseFile(const std::string &name, TCaseFileKind kind = TCaseFileKind::ckAnyFile);

// The TOML text of a case: the tables in the order above, only what the case holds, every
// number in the shortest form that reads back to the same double. ReadCaseText gives back
// an equal case. Non-finite numbers have no place in a case: the caller refuses them.
std::string CaseText(const TCase &c);

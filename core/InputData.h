// The nine input quantities of one run, described once; the rule by which a field's text
// becomes a number; and ReadInputs, the first stage of every run. Errors follow core's
// convention (core/Faults.h): a text that does not convert is a value, never an exception.
// The decimal separator is always passed in: the rule that picks it from a locale is
// DecimalSeparatorFor, and no function here assumes ".".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct TInputData {
  double BarrelDiameter = 0; // D, cm
  double MeterDepth = 0;     // H, channel depth of the metering zone, cm
  double ScrewPitch = 0;     // t, cm
  double FlightWidth = 0;    // e, parallel to the screw axis, cm
  double Rpm = 0;            // rev/min
  double Viscosity = 0;      // mu0 at a shear rate of 1.0 1/s, gf.s/cm2
  double PowerLawIndex = 0;  // n
  double PumpLD = 0;         // z, length of the pump zone in flights
  double PumpDepth = 0;      // hp, channel depth of the pump zone, cm
};

inline constexpr int InputCount = 9;
using TInputTexts = std::array<std::string, InputCount>;

// One input quantity as every front end shows it.
struct TInputField {
  double TInputData::*Member;
  std::string_view Option;      // the batch command's long option, without its dashes
  std::string_view Caption;     // the label beside the window's field
  std::string_view DefaultText; // the field's text at start-up, written with "."
  std::string_view Unit;
  bool UserEditable; // false: the window shows the field disabled at its default
};

// In the order of TInputData, of the window's fields (Edit1 to Edit9, top to bottom) and of
// ReadInputs. The report's own labels are part of the file format and live with the report.
inline constexpr std::array<TInputField, InputCount> InputFields{{
    {&TInputData::BarrelDiameter, "barrel-diameter", "Barrel Diameter (cm)", "9.0", "cm", true},
    {&TInputData::MeterDepth, "meter-depth", "Channel Depth of Meter. Zone (cm)", "0.3", "cm",
     true},
    {&TInputData::ScrewPitch, "screw-pitch", "Screw Pitch (cm)", "9.0", "cm", true},
    {&TInputData::FlightWidth, "flight-width", "Flight Width para. to Screw Axis (cm)", "0.9", "cm",
     true},
    {&TInputData::Rpm, "rpm", "R.P.M. (rpm)", "60.0", "rev/min", true},
    {&TInputData::Viscosity, "viscosity", "Standard Viscosity at SR=1.0 (gf.s/cm2)", "1.0",
     "gf.s/cm2", false},
    {&TInputData::PowerLawIndex, "power-law-index", "Power Law Parameter <n>  (-)", "0.5", "-",
     false},
    {&TInputData::PumpLD, "pump-ld", "L/D of Pump Zone (-)", "10.0", "-", true},
    {&TInputData::PumpDepth, "pump-depth", "Channel Depth of Pump Zone (cm)", "0.39", "cm", true},
}};

// The default texts with `separator` in place of ".", so that they read back under it.
TInputTexts DefaultInputTexts(char separator);
// The window's default inputs as numbers.
TInputData DefaultInputData();

extern const char *const InputMessage; // "Input data is not proper, change and try again!"

// The decimal separator for a locale's decimal point: that point when it is one character
// that the number grammar has no other use for, else ".". A longer point (some locales use
// a multi-byte symbol) or an empty one cannot serve either.
char DecimalSeparatorFor(std::string_view decimalPoint);

// Converts one field's text with the given decimal separator; std::nullopt is a rejection.
std::optional<double> TextToNumber(std::string_view text, char separator);

struct TReadInputsResult {
  bool InputOk = true;
  int RejectedField = -1; // index into InputFields of the first text that did not convert
};

// Converts the nine texts in order and stops at the first rejection; later fields are not
// read. Shows nothing: what the user is told is the caller's business.
TReadInputsResult ReadInputs(const TInputTexts &texts, TInputData &data, char separator);

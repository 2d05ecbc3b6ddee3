// The nine input quantities of one run, the rule by which a field's text becomes a
// number, and ReadInputs, the first stage of every run.
#pragma once

#include "core/UserMessages.h"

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

// The window's default texts of Edit1 to Edit9.
extern const TInputTexts DefaultInputTexts;
extern const char *const InputMessage; // "Input data is not proper, change and try again!"

// Process-wide decimal separator: one character, "." unless the user's settings say otherwise.
void SetDecimalSeparator(char separator);
char DecimalSeparator();

// Converts one field's text; std::nullopt is a rejection.
std::optional<double> TextToNumber(std::string_view text);

// Converts the nine texts in order, stopping at the first rejection, which shows the
// input message once. Returns InputOk.
bool ReadInputs(const TInputTexts &texts, TInputData &data, UserMessages &messages);

#include "core/InputData.h"

const TInputTexts DefaultInputTexts = {"9.0", "0.3", "9.0",  "0.9", "60.0",
                                       "1.0", "0.5", "10.0", "0.39"};
const char *const InputMessage = "Input data is not proper, change and try again!";

namespace {
char Separator = '.';
} // namespace

void SetDecimalSeparator(char separator) {
  // Characters that the number grammar gives another meaning cannot serve.
  const bool usable = separator > 32 && separator < 127 &&
                      !(separator >= '0' && separator <= '9') && separator != '+' &&
                      separator != '-' && separator != 'e' && separator != 'E';
  Separator = usable ? separator : '.';
}
char DecimalSeparator() { return Separator; }

bool ReadInputs(const TInputTexts &texts, TInputData &data, UserMessages &messages) {
  double *const fields[InputCount] = {&data.BarrelDiameter, &data.MeterDepth, &data.ScrewPitch,
                                      &data.FlightWidth,    &data.Rpm,        &data.Viscosity,
                                      &data.PowerLawIndex,  &data.PumpLD,     &data.PumpDepth};
  for (int i = 0; i < InputCount; ++i) {
    std::optional<double> value = TextToNumber(texts[static_cast<std::size_t>(i)]);
    if (!value) {
      messages.show(InputMessage);
      return false;
    }
    *fields[i] = *value;
  }
  return true;
}

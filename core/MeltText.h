// The melt's options as text, --consistency and its temperature shift, read into a melt as
// the batch command reads them, with its words for what does not read or does not go
// together. A case file's melt goes through the same reading. No state, no Qt. Errors are
// values: the message without the program's name.
#pragma once

#include "core/Melt.h"

#include <optional>
#include <string>

// The texts of the melt's options as the command line gave them.
struct TMeltTexts {
  std::optional<std::string> Consistency, MeltTemperature, ReferenceTemperature, ActivationEnergy,
      TemperatureCoefficient;
};

// The melt, when --consistency is given; the error names the option. A temperature option
// without --consistency, a law without both temperatures or both laws at once are errors.
std::string ParseMelt(const TMeltTexts &texts, char separator, std::optional<TMelt> &melt);

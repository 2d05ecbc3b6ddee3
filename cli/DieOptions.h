// The die and the melt on the command line: --die SHAPE:KEY=VALUE,... read into a die
// element and written back (core/DieText.h, shared with the study window), and the melt's
// options (--consistency and the temperature shift) read into a melt. Errors are values:
// the message without the program's name.
#pragma once

#include "core/Die.h"
#include "core/DieText.h"
#include "core/Melt.h"

#include <optional>
#include <string>
#include <string_view>

// The texts of the melt's options as the command line gave them.
struct TMeltTexts {
  std::optional<std::string> Consistency, MeltTemperature, ReferenceTemperature, ActivationEnergy,
      TemperatureCoefficient;
};

// The melt, when --consistency is given; the error names the option. A temperature option
// without --consistency, a law without both temperatures or both laws at once are errors.
std::string ParseMelt(const TMeltTexts &texts, char separator, std::optional<TMelt> &melt);

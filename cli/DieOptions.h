// The die and the melt on the command line: --die SHAPE:KEY=VALUE,... read into a die
// element and written back, and the melt's options (--consistency and the temperature
// shift) read into a melt. Errors are values: the message without the program's name.
#pragma once

#include "core/Die.h"
#include "core/Melt.h"

#include <optional>
#include <string>
#include <string_view>

// One --die text, "circle:diameter=0.4,land=2,count=8", with numbers read with `separator`.
// Keys are separated by "," where a KEY= follows, so that "," may also be the decimal
// symbol. On success `element` holds it, `warning` what the user should be told about
// it (or nothing), and the result is empty; else the result names the key and the text.
std::string ParseDieElement(std::string_view text, char separator, TDieElement &element,
                            std::string &warning);

// The --die text of an element, its numbers in shortest round-trip form with `separator`;
// ParseDieElement reads it back to the same element.
std::string DieElementText(const TDieElement &element, char separator);

// A double in its shortest round-trip form with `separator` for ".", as TextToNumber reads
// it back to the same double.
std::string ShortestText(double value, char separator);

// The texts of the melt's options as the command line gave them.
struct TMeltTexts {
  std::optional<std::string> Consistency, MeltTemperature, ReferenceTemperature, ActivationEnergy,
      TemperatureCoefficient;
};

// The melt, when --consistency is given; the error names the option. A temperature option
// without --consistency, a law without both temperatures or both laws at once are errors.
std::string ParseMelt(const TMeltTexts &texts, char separator, std::optional<TMelt> &melt);

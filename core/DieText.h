// A die element as text, SHAPE:KEY=VALUE,... ("circle:diameter=0.4,land=2,count=8"), read
// into a TDieElement and written back: the batch command's --die and the study window's die
// read it alike. No state, no Qt. Errors are values: the message without the option's name.
#pragma once

#include "core/Die.h"
#include "core/Units.h"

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

// A --die text whose lengths (every key but count) are typed in `unit`, with each length
// as the exact text of the same length in cm (LengthTextInCm); a key or text that is no
// element's stays as it is, for ParseDieElement to name.
std::string DieTextInCm(std::string_view text, char separator, TLengthUnit unit);

// A double in its shortest round-trip form with `separator` for ".", as TextToNumber reads
// it back to the same double.
std::string ShortestText(double value, char separator);

// A slow, separately written reader of field texts, for checking the fast one: the
// grammar walked character class by character class, the value from an exact decimal
// string handed to glibc's strtod in the C locale.
#pragma once

#include <optional>
#include <string_view>

std::optional<double> ReferenceTextToNumber(std::string_view text, char separator);

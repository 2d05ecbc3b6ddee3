// Evenly spaced values between two decimal texts, as the user means them: the k-th of COUNT
// values from FROM to TO is the double nearest to the exact rational number
// FROM + k (TO - FROM) / (COUNT - 1) of the texts as typed, so 0.2:0.8:7 gives 0.3, 0.4, ...
// and not 0.30000000000000004. Worked out by integer arithmetic on the texts' significands.
//
// Errors: nothing is thrown. A text or a case that the integer arithmetic cannot hold gives
// std::nullopt, and the caller interpolates in long double instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// (-1)^Negative * Digits * 10^Exponent, with no trailing zero in Digits (0 is 0 * 10^0).
struct TDecimal {
  bool Negative = false;
  std::uint64_t Digits = 0;
  int Exponent = 0;
};

// The exact value of a number text of the input fields' grammar, read with `separator`,
// when it has at most 19 significant digits and its decimal exponent in scientific notation
// lies within +-30; otherwise, or for a text the fields would reject, std::nullopt.
std::optional<TDecimal> ExactDecimal(std::string_view text, char separator);

// The double nearest to from + k (to - from) / (count - 1) (ties to even), for count >= 2
// and k < count; std::nullopt when the exact numerator needs more than 128 bits or the
// denominator more than 127 (ends many decades apart, or a count near 2^53 with long
// significands).
std::optional<double> NearestSweptValue(const TDecimal &from, const TDecimal &to,
                                        std::uint64_t count, std::uint64_t k);

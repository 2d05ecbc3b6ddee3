// The text of an input field to a double. Our own scanner checks the grammar (blanks,
// sign, digits, the decimal separator, the exponent that stops at 500); the value then
// comes from a correctly rounded conversion of the digits in a normalised form.
#include "core/InputData.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Eight characters that are all digits: each byte 0x30..0x39, i.e. high nibble 3, and
// adding 6 does not carry out of the low nibble.
bool EightDigits(const char *p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return ((w & 0xF0F0F0F0F0F0F0F0u) | (((w + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ==
         0x3333333333333333u;
}

// Index of the first non-digit at or after i, eight characters at a time where it can.
std::size_t SkipDigits(std::string_view text, std::size_t i) {
  const std::size_t n = text.size();
  while (n - i >= 8 && EightDigits(text.data() + i))
    i += 8;
  while (i < n && IsDigit(text[i]))
    ++i;
  return i;
}

// Start of the run of digits that ends at `end`, not before `start`.
std::size_t DigitRunStart(std::string_view text, std::size_t start, std::size_t end) {
  while (end - start >= 8 && EightDigits(text.data() + end - 8))
    end -= 8;
  while (end > start && IsDigit(text[end - 1]))
    --end;
  return end;
}

// Whether a number that std::from_chars found out of range is too large (an infinite
// result) rather than too small (zero): the sign of its decimal order of magnitude, the
// position of its first nonzero digit plus its exponent. The two ranges lie some 600
// orders apart, so the order alone decides. The text is "digits[.digits][e[sign]digits]"
// with at least one nonzero digit (zero is never out of range).
bool TooLarge(std::string_view number) {
  const std::size_t e = std::min(number.find_first_of("eE"), number.size());
  const std::size_t point = std::min(number.find('.'), e);
  const std::size_t first = number.substr(0, e).find_first_of("123456789");
  if (first == std::string_view::npos)
    return false;
  long long order = first < point ? static_cast<long long>(point - first) - 1
                                  : -static_cast<long long>(first - point);
  if (e < number.size()) {
    std::size_t i = e + 1;
    const bool negative = number[i] == '-';
    if (number[i] == '+' || number[i] == '-')
      ++i;
    long long exponent = 0; // at most a few digits: the scanner ends the exponent at 500
    for (; i < number.size(); ++i)
      exponent = exponent * 10 + (number[i] - '0');
    order += negative ? -exponent : exponent;
  }
  return order >= 0;
}

// Converts an unsigned "digits[.digits][e[sign]digits]" that the scanner has checked,
// with "." as its separator. std::from_chars (libstdc++ 12) is correctly rounded and
// locale-free on every system; it answers result_out_of_range both for an overflow and for
// an underflow to zero (subnormal results it gives), so TooLarge tells the two apart.
std::optional<double> Convert(std::string_view number) {
  double value = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc() && ptr == number.data() + number.size())
    return value;
  if (ec != std::errc::result_out_of_range || TooLarge(number))
    return std::nullopt; // the first cannot happen for a checked text
  return 0.0;
}

// The common case: "." as separator and a digit (or ".digit") after the sign. std::from_chars
// reads exactly our grammar of digits, fraction and exponent, so it scans and converts in
// one pass; we only check what follows it and the rule that ends the exponent at 500.
// Gives false when the text needs the general scanner.
bool FastRead(std::string_view text, std::size_t start, std::optional<double> &result) {
  const std::size_t n = text.size();
  const char *const base = text.data();
  double value = 0;
  auto [ptr, ec] = std::from_chars(base + start, base + n, value);
  if (ec != std::errc())
    return false; // out of range: the general path tells overflow from underflow
  std::size_t end = static_cast<std::size_t>(ptr - base);

  // An exponent that from_chars took must end where the 500 rule ends it. Digits can be
  // left over only from the fourth exponent digit on, so fewer than four digits before
  // `end` need no look.
  if (end - start >= 4 && IsDigit(text[end - 1]) && IsDigit(text[end - 2]) &&
      IsDigit(text[end - 3]) && IsDigit(text[end - 4])) {
    const std::size_t run = DigitRunStart(text, start, end - 4);
    std::size_t letter = run;
    if (letter > start && (text[letter - 1] == '+' || text[letter - 1] == '-'))
      --letter;
    if (letter > start && (text[letter - 1] == 'e' || text[letter - 1] == 'E')) {
      int exponent = 0;
      std::size_t m = run;
      while (m < end && exponent < 500)
        exponent = exponent * 10 + (text[m++] - '0');
      if (m != end)
        return false;
    }
  }
  if (end < n && (text[end] == 'e' || text[end] == 'E')) {
    // An exponent letter without digits (from_chars stopped before it) means exponent 0,
    // unless from_chars has already taken an exponent ("2e32e").
    if (std::memchr(base + start, 'e', end - start) || std::memchr(base + start, 'E', end - start))
      return false;
    ++end;
    if (end < n && (text[end] == '+' || text[end] == '-'))
      ++end;
  }
  while (end < n && text[end] == ' ')
    ++end;
  if (end != n)
    return false;
  result = value;
  return true;
}

// The whole grammar, for every text that the fast path leaves: another separator than
// ".", a lone separator, out-of-range values and every rejection. `i` is just after the
// sign. Kept out of line so that the fast path stays small.
[[gnu::noinline]] std::optional<double> GeneralRead(std::string_view text, std::size_t i,
                                                    bool negative, char separator) {
  const std::size_t n = text.size();
  const std::size_t intBegin = i;
  i = SkipDigits(text, i);
  const std::size_t intEnd = i;
  std::size_t fracBegin = i, fracEnd = i;
  bool hasSeparator = false;
  if (i < n && text[i] == separator) {
    hasSeparator = true;
    fracBegin = ++i;
    i = SkipDigits(text, i);
    fracEnd = i;
  }
  if (intEnd == intBegin && !hasSeparator)
    return std::nullopt;

  // The exponent ends right after the digit that brings it to 500 or more; a digit left
  // over then fails the end-of-text test below. An exponent letter without digits means
  // exponent 0 and is left out of what the converter sees.
  std::size_t numberEnd = i;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
      ++i;
    int exponent = 0;
    const std::size_t expDigits = i;
    while (i < n && IsDigit(text[i]) && exponent < 500)
      exponent = exponent * 10 + (text[i++] - '0');
    if (i > expDigits)
      numberEnd = i;
  }
  while (i < n && text[i] == ' ')
    ++i;
  if (i != n)
    return std::nullopt;

  if (intEnd == intBegin && fracEnd == fracBegin)
    return negative ? -0.0 : 0.0; // ".", "+." and "-." read as zero

  // The checked number without its sign goes to the converter as it stands; only another
  // separator than "." needs a copy.
  std::string_view number = text.substr(intBegin, numberEnd - intBegin);
  std::string copy;
  if (hasSeparator && separator != '.') {
    copy.assign(number);
    copy[intEnd - intBegin] = '.';
    number = copy;
  }
  std::optional<double> value = Convert(number);
  if (value && negative)
    *value = -*value;
  return value;
}

} // namespace

std::optional<double> TextToNumber(std::string_view text, char separator) {
  const std::size_t n = text.size();
  std::size_t i = 0;

  while (i < n && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';

  if (separator == '.' && i < n &&
      (IsDigit(text[i]) || (text[i] == '.' && i + 1 < n && IsDigit(text[i + 1])))) {
    std::optional<double> value;
    if (FastRead(text, i, value)) {
      if (negative)
        *value = -*value;
      return value;
    }
  }
  return GeneralRead(text, i, negative, separator);
}

#include "core/Units.h"

#include "core/DieText.h"
#include "core/InputData.h"
#include "core/Melt.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64);

double TUnits::ToPressure(double kgfCm2) const {
  if (Pressure == TPressureUnit::puKgfCm2)
    return kgfCm2;
  return kgfCm2 * InfoOf(Pressure).Factor;
}

double TUnits::ToFlow(double cm3S) const {
  switch (Flow) {
  case TFlowUnit::fuCm3S:
    return cm3S;
  case TFlowUnit::fuLH:
    return cm3S * InfoOf(Flow).Factor;
  case TFlowUnit::fuKgH:
    return cm3S * MeltDensity * InfoOf(Flow).Factor; // the density first, as written above
  case TFlowUnit::fuM3S:
    return cm3S / 1e6; // correctly rounded, where * 1e-6 would round twice
  }
  return cm3S;
}

double TUnits::FromFlow(double value) const {
  return Flow == TFlowUnit::fuM3S ? value * 1e6 : value / ToFlow(1.0);
}

namespace {

// The double nearest to x * num / den (ties to even), for small whole num and den: x * num
// and q * den are exact in the 64-bit significand, and their difference is exact (Sterbenz),
// so the one or two neighbours of the long double quotient can be told apart exactly.
double NearestScaled(double x, long double num, long double den) {
  if (!std::isfinite(x) || x == 0)
    return static_cast<double>(x * num / den);
  const long double p = static_cast<long double>(x) * num;
  const double q0 = static_cast<double>(p / den);
  double best = q0;
  long double bestError = fabsl(static_cast<long double>(q0) * den - p);
  for (const double q : {std::nextafter(q0, -INFINITY), std::nextafter(q0, INFINITY)}) {
    const long double error = fabsl(static_cast<long double>(q) * den - p);
    const bool even = (std::bit_cast<std::uint64_t>(q) & 1u) == 0;
    if (error < bestError || (error == bestError && even)) {
      best = q;
      bestError = error;
    }
  }
  return best;
}

// The digits of a number text that TextToNumber accepts, as an integer and a power of ten.
struct TDigits {
  bool Negative = false;
  std::string Digits; // no leading zero; empty for zero
  long long Exponent = 0;
};

TDigits DigitsOf(std::string_view text, char separator) {
  TDigits d;
  std::size_t i = 0;
  const std::size_t n = text.size();
  const auto digit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
  while (i < n && text[i] == ' ')
    ++i;
  if (i < n && (text[i] == '+' || text[i] == '-'))
    d.Negative = text[i++] == '-';
  for (; digit(i); ++i)
    d.Digits += text[i];
  if (i < n && text[i] == separator)
    for (++i; digit(i); ++i) {
      d.Digits += text[i];
      --d.Exponent;
    }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < n && text[i] == '-';
    if (i < n && (text[i] == '+' || text[i] == '-'))
      ++i;
    long long exponent = 0; // the grammar ends the exponent at 500
    for (; digit(i) && exponent < 500; ++i)
      exponent = exponent * 10 + (text[i] - '0');
    d.Exponent += negative ? -exponent : exponent;
  }
  d.Digits.erase(0, d.Digits.find_first_not_of('0'));
  if (d.Digits.find_first_not_of('0') == std::string::npos)
    d.Digits.clear();
  return d;
}

// digits * m, in decimal.
std::string Times(const std::string &digits, unsigned m) {
  std::string out(digits.size(), '0');
  unsigned carry = 0;
  for (std::size_t k = digits.size(); k-- > 0;) {
    const unsigned v = static_cast<unsigned>(digits[k] - '0') * m + carry;
    out[k] = static_cast<char>('0' + v % 10);
    carry = v / 10;
  }
  while (carry > 0) {
    out.insert(out.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
  return out;
}

} // namespace

TInputUnitKind InputUnitKind(std::size_t field) {
  if (field >= InputFields.size())
    return TInputUnitKind::ikNone;
  if (InputFields[field].Member == &TInputData::Viscosity)
    return TInputUnitKind::ikViscosity;
  return InputFields[field].Unit == "cm" ? TInputUnitKind::ikLength : TInputUnitKind::ikNone;
}

std::optional<std::string> LengthTextInCm(std::string_view text, char separator, TLengthUnit unit) {
  if (!TextToNumber(text, separator))
    return std::nullopt;
  TDigits d = DigitsOf(text, separator);
  const std::string sign = d.Negative ? "-" : "";
  if (d.Digits.empty())
    return sign + "0";
  d.Digits = Times(d.Digits, InfoOf(unit).Multiplier);
  d.Exponent += InfoOf(unit).Exponent10;
  while (d.Digits.size() > 1 && d.Digits.back() == '0') {
    d.Digits.pop_back();
    ++d.Exponent;
  }
  // In scientific form, so that a long digit string keeps its exponent within the grammar's.
  const long long order = static_cast<long long>(d.Digits.size()) - 1 + d.Exponent;
  if (order < -400)
    return sign + "0"; // far below the least subnormal: the nearest double is zero
  if (order > 400)
    return sign + "1e500"; // beyond the double range: rejected when read
  std::string out = sign + d.Digits.substr(0, 1);
  if (d.Digits.size() > 1)
    out += separator + d.Digits.substr(1);
  return out + "e" + std::to_string(order);
}

double ViscosityInModelUnit(double typed, TViscosityUnit unit) {
  return unit == TViscosityUnit::vuPaS ? MeltViscosity({typed, std::nullopt}, 1.0) : typed;
}

std::string InputTextInModelUnit(std::size_t field, const std::string &text, char separator,
                                 const TUnits &units) {
  switch (InputUnitKind(field)) {
  case TInputUnitKind::ikLength:
    if (units.Length != TLengthUnit::luCm)
      return LengthTextInCm(text, separator, units.Length).value_or(text);
    break;
  case TInputUnitKind::ikViscosity:
    if (units.Viscosity != TViscosityUnit::vuGfSCm2)
      if (const std::optional<double> typed = TextToNumber(text, separator))
        return ShortestText(ViscosityInModelUnit(*typed, units.Viscosity), separator);
    break;
  case TInputUnitKind::ikNone:
    break;
  }
  return text;
}

double TUnits::ToLength(double cm) const {
  switch (Length) {
  case TLengthUnit::luCm:
    return cm;
  case TLengthUnit::luMm:
    return static_cast<double>(static_cast<long double>(cm) * 10); // exact, then one rounding
  case TLengthUnit::luIn:
    return NearestScaled(cm, 50, 127); // / 2.54
  }
  return cm;
}

double TUnits::ToViscosity(double gfSCm2) const {
  if (Viscosity == TViscosityUnit::vuGfSCm2)
    return gfSCm2;
  return static_cast<double>(static_cast<long double>(gfSCm2) * PascalsPerGfCm2);
}

double TUnits::ShownInput(std::size_t field, double model) const {
  switch (InputUnitKind(field)) {
  case TInputUnitKind::ikLength:
    return ShownLength(model);
  case TInputUnitKind::ikViscosity:
    return ShownViscosity(model);
  case TInputUnitKind::ikNone:
    break;
  }
  return model;
}

namespace {

// Of the doubles a few units in the last place around `converted`, the one of shortest text
// that `back` takes to `model` (of two as short, the nearer); `converted` when none does.
template <class TBack> double ShortestPreimage(double model, double converted, TBack back) {
  if (!std::isfinite(model) || !std::isfinite(converted))
    return converted;
  double best = converted;
  std::size_t bestLength = 0;
  double v = converted;
  for (int k = 0; k < 3; ++k)
    v = std::nextafter(v, -INFINITY);
  for (int k = -3; k <= 3; ++k, v = std::nextafter(v, INFINITY)) {
    if (!(back(v) == model))
      continue;
    char buf[32];
    const auto length = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
    if (bestLength == 0 || length < bestLength ||
        (length == bestLength && std::fabs(v - converted) < std::fabs(best - converted))) {
      best = v;
      bestLength = length;
    }
  }
  return best;
}

} // namespace

double TUnits::ShownLength(double cm) const {
  if (Length == TLengthUnit::luCm)
    return cm;
  return ShortestPreimage(cm, ToLength(cm), [&](double v) {
    const std::optional<std::string> text = LengthTextInCm(ShortestText(v, '.'), '.', Length);
    return text ? TextToNumber(*text, '.').value_or(NAN) : NAN;
  });
}

double TUnits::ShownViscosity(double gfSCm2) const {
  if (Viscosity == TViscosityUnit::vuGfSCm2)
    return gfSCm2;
  return ShortestPreimage(gfSCm2, ToViscosity(gfSCm2),
                          [&](double v) { return ViscosityInModelUnit(v, Viscosity); });
}

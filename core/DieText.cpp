/*
 * Converts a die between its text and a TDieElement, with the DieShapes table deciding which
 * shapes, keys and rules exist. ParseDieElement finds the shape before the first colon, cuts the
 * rest with SplitKeys and stores each number through the member pointer of its key. DieElementText
 * walks the same table the other way. DieTextInCm rewrites lengths in the text itself and reports
 * no errors, so it has to run before ParseDieElement when the lengths are not in cm.
 */
#include "core/DieText.h"

#include "core/InputData.h"
#include "core/Quoted.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace {

// Whether a key's "NAME=" starts at `at`: lower-case letters and "-", then "=".
bool KeyStartsAt(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || text[i] == '-'))
    ++i;
  // At least one letter or "-" is required, so a bare "=" starts no key; `at` equal to the text's
  // size gives false.
  return i > at && i < text.size() && text[i] == '=';
}

// "KEY=VALUE,KEY=VALUE": split at each "," that a KEY= follows, so that a "," inside a
// number (the decimal symbol of some locales) stays in it.
std::vector<std::string_view> SplitKeys(std::string_view body) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  // With "diameter=0,4,land=2" the first "," is followed by "4" and stays in the number; the
  // second is followed by "land=" and cuts, giving "diameter=0,4" and "land=2".
  for (std::size_t i = 0; i < body.size(); ++i)
    if (body[i] == ',' && KeyStartsAt(body, i + 1)) {
      items.push_back(body.substr(start, i - start));
      start = i + 1;
    }
  // The last item is added even when empty, so an empty body yields one empty item, which
  // ParseDieElement rejects as not KEY=VALUE.
  items.push_back(body.substr(start));
  return items;
}

std::string ShapeNames() {
  std::string names;
  for (std::size_t i = 0; i < DieShapes.size(); ++i)
    names += std::string(i == 0                      ? ""
                         : i + 1 == DieShapes.size() ? " or "
                                                     : ", ") +
             std::string(DieShapes[i].Name);
  return names;
}

std::string KeyNames(const TDieShapeInfo &shape) {
  std::string names;
  for (const TDieKey &key : shape.Keys)
    names += (names.empty() ? "" : ", ") + std::string(key.Name);
  return names;
}

} // namespace

std::string ParseDieElement(std::string_view text, char separator, TDieElement &element,
                            std::string &warning) {
  const std::string quoted = Quoted(text);
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return quoted + " is not SHAPE:KEY=VALUE,... (" + ShapeNames() + ")";
  const std::string_view shapeName = text.substr(0, colon);
  const auto shape = std::find_if(DieShapes.begin(), DieShapes.end(),
                                  [&](const TDieShapeInfo &s) { return s.Name == shapeName; });
  if (shape == DieShapes.end())
    return quoted + ": unknown shape " + Quoted(shapeName) + " (" + ShapeNames() + ")";
  // The returns above leave the caller's element untouched; a failure from here on can leave it
  // partly filled. An optional key that is not given keeps its default.
  element = TDieElement{};
  element.Shape = shape->Shape;
  // One flag per key, at the key's index in shape->Keys.
  std::array<bool, std::tuple_size_v<decltype(shape->Keys)>> seen{};
  for (const std::string_view item : SplitKeys(text.substr(colon + 1))) {
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos)
      return quoted + ": " + Quoted(item) + " is not KEY=VALUE";
    const std::string_view name = item.substr(0, equals), value = item.substr(equals + 1);
    const auto key = std::find_if(shape->Keys.begin(), shape->Keys.end(),
                                  [&](const TDieKey &k) { return k.Name == name; });
    if (key == shape->Keys.end())
      return quoted + ": a " + std::string(shape->Name) + " has no key " + Quoted(name) + " (" +
             KeyNames(*shape) + ")";
    bool &keySeen = seen[static_cast<std::size_t>(key - shape->Keys.begin())];
    if (keySeen)
      return quoted + ": " + std::string(name) + " is given twice";
    keySeen = true;
    const std::optional<double> number = TextToNumber(value, separator);
    // The null test must come first, since the rule is checked on the number itself.
    if (!number || !Satisfies(key->Rule, *number))
      return quoted + ": " + std::string(name) + " " + Quoted(value) + " is not " +
             std::string(RuleText(key->Rule));
    element.*key->Member = *number;
  }
  // Checked after the loop, so keys may come in any order; the first one missing in table order is
  // named.
  for (std::size_t k = 0; k < shape->Keys.size(); ++k)
    if (shape->Keys[k].Required && !seen[k])
      return quoted + ": " + std::string(shape->Keys[k].Name) + "= is missing";
  if (const std::string problem = DieElementProblem(element); !problem.empty())
    return quoted + ": " + problem;
  const std::string caution = DieElementWarning(element);
  // Success overwrites an earlier warning, with nothing if there is none; the error returns leave
  // it as it was.
  warning = caution.empty() ? std::string() : quoted + ": " + caution;
  return {};
}

std::string ShortestText(double value, char separator) {
  // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
  // so to_chars cannot run out of room here.
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  std::string text(buf, end);
  std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

std::string DieElementText(const TDieElement &element, char separator) {
  const TDieShapeInfo &shape = InfoOf(element.Shape);
  std::string text(shape.Name);
  // The colon goes before the first key only, a comma before each later one.
  char between = ':';
  for (const TDieKey &key : shape.Keys) {
    text += between + std::string(key.Name) + "=" + ShortestText(element.*key.Member, separator);
    between = ',';
  }
  return text;
}

std::string DieTextInCm(std::string_view text, char separator, TLengthUnit unit) {
  const std::size_t colon = text.find(':');
  if (unit == TLengthUnit::luCm || colon == std::string_view::npos)
    return std::string(text);
  const std::string_view shapeName = text.substr(0, colon);
  const auto shape = std::find_if(DieShapes.begin(), DieShapes.end(),
                                  [&](const TDieShapeInfo &s) { return s.Name == shapeName; });
  if (shape == DieShapes.end())
    return std::string(text);
  std::string out(text.substr(0, colon + 1));
  bool first = true;
  for (const std::string_view item : SplitKeys(text.substr(colon + 1))) {
    out += first ? "" : ",";
    first = false;
    const std::size_t equals = item.find('=');
    const std::string_view name = item.substr(0, std::min(equals, item.size()));
    const auto key = std::find_if(shape->Keys.begin(), shape->Keys.end(),
                                  [&](const TDieKey &k) { return k.Name == name; });
    // The end test must precede key->Member. Count is a plain number, so no unit applies to it.
    if (equals == std::string_view::npos || key == shape->Keys.end() ||
        key->Member == &TDieElement::Count) {
      out += item;
      continue;
    }
    const std::string_view value = item.substr(equals + 1);
    // A value that does not convert is kept as typed, so that ParseDieElement can quote it.
    out += std::string(item.substr(0, equals + 1)) +
           LengthTextInCm(value, separator, unit).value_or(std::string(value));
  }
  return out;
}

// Fuzzes the die and melt texts as --die and the melt's options give them: any bytes must
// read as an element or be refused with a message; an element that reads writes back to a
// text that reads to the very same element (warned of alike); a melt reads or says why (never
// both), and its viscosity at any index is a number or infinite, never a crash.
#include "core/DieText.h"
#include "core/MeltText.h"
#include "fuzz/FuzzText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // A "|" splits the text into the melt's five texts.
  const auto [text, separator] = FuzzTextOf(data, size);
  TDieElement element;
  std::string warning;
  if (ParseDieElement(text, separator, element, warning).empty()) {
    TDieElement again;
    std::string warningAgain;
    if (!ParseDieElement(DieElementText(element, separator), separator, again, warningAgain)
             .empty() ||
        !SameDieElement(element, again) || warning.empty() != warningAgain.empty())
      std::abort();
  }
  TMeltTexts melt;
  std::optional<std::string> *fields[] = {&melt.Consistency, &melt.MeltTemperature,
                                          &melt.ReferenceTemperature, &melt.ActivationEnergy,
                                          &melt.TemperatureCoefficient};
  std::size_t start = 0, field = 0;
  for (std::size_t i = 0; i <= text.size() && field < std::size(fields); ++i)
    if (i == text.size() || text[i] == '|') {
      if (i > start)
        *fields[field] = std::string(text.substr(start, i - start));
      ++field;
      start = i + 1;
    }
  std::optional<TMelt> read;
  const std::string error = ParseMelt(melt, separator, read);
  // Without a consistency there is no melt, and no error either unless another text is given.
  if (!error.empty() && read)
    std::abort();
  if (error.empty() && melt.Consistency.has_value() != read.has_value())
    std::abort();
  if (read)
    for (const double n : {0.1, 0.5, 1.0, 2.0})
      (void)MeltViscosity(*read, n);
  return 0;
}

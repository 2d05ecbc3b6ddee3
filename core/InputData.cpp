/*
 * Converts the input texts to numbers and supplies their defaults, with InputFields tying each
 * text's index to its member of TInputData.
 */
#include "core/InputData.h"

const char *const InputMessage = "Input data is not proper, change and try again!";

TInputTexts DefaultInputTexts(char separator) {
  TInputTexts texts;
  for (std::size_t i = 0; i < InputFields.size(); ++i) {
    texts[i] = InputFields[i].DefaultText;
    for (char &c : texts[i])
      if (c == '.')
        c = separator;
  }
  return texts;
}

TInputData DefaultInputData() {
  TInputData data;
  (void)ReadInputs(DefaultInputTexts('.'), data, '.');
  return data;
}

char DecimalSeparatorFor(std::string_view decimalPoint) {
  // An empty or multi-byte separator falls back to the point, because the result is a single char.
  if (decimalPoint.size() != 1)
    return '.';
  const char c = decimalPoint.front();
  // Characters that the number grammar gives another meaning cannot serve.
  const bool usable =
      c > ' ' && c < 127 && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != 'e' && c != 'E';
  return usable ? c : '.';
}

TReadInputsResult ReadInputs(const TInputTexts &texts, TInputData &data, char separator) {
  for (std::size_t i = 0; i < InputFields.size(); ++i) {
    const std::optional<double> value = TextToNumber(texts[i], separator);
    // Stops at the first rejected text: if that is index 2, members 0 and 1 are already
    // overwritten and the later ones keep their old values.
    if (!value)
      return {false, static_cast<int>(i)};
    data.*InputFields[i].Member = *value;
  }
  return {true, -1};
}

// Fuzzes the field reader: any byte string must give a value or a rejection, and every
// answer must agree bit for bit with the slow reference reader.
#include "core/InputData.h"
#include "fuzz/FuzzText.h"
#include "fuzz/ReferenceReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const auto [text, separator] = FuzzTextOf(data, size);
  const std::optional<double> fast = TextToNumber(text, separator);
  const std::optional<double> slow = ReferenceTextToNumber(text, separator);
  if (fast.has_value() != slow.has_value())
    std::abort();
  if (fast && std::memcmp(&*fast, &*slow, sizeof(double)) != 0)
    std::abort();
  return 0;
}

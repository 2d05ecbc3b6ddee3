// Built on the copied toml++: a constant expression that reaches __builtin_unreachable is no
// constant, so the first assertion compiles only where the space test answers false in its
// table's gaps. "é" (U+00E9) lies in the first gap, U+3000 and U+00A0 are spaces.
#include <toml++/toml.h>

static_assert(!toml::impl::is_non_ascii_horizontal_whitespace(U'\u00E9'));
static_assert(!toml::impl::is_non_ascii_horizontal_whitespace(U'\u0499'));
static_assert(toml::impl::is_non_ascii_horizontal_whitespace(U'\u00A0'));
static_assert(toml::impl::is_non_ascii_horizontal_whitespace(U'\u3000'));

int main() {
  // A bare "é" is no key: the parser says so instead of running off its table.
  const toml::parse_result bad = toml::parse("\xC3\xA9 = 1\n");
  const toml::parse_result good = toml::parse("pitch = 1\n");
  return !bad && good && good["pitch"].value_or(0) == 1 ? 0 : 1;
}

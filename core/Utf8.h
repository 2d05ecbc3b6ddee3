// UTF-8 as the text of names and messages is checked: one strict reading, shared by the
// message escaping and the file-name limit.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the UTF-8 character that starts at `at` (1 for ASCII, 2 to 4 otherwise),
// or 0 when the bytes there are not one: a continuation byte, a lead byte without all its
// continuations, an overlong form, a surrogate or a code point beyond U+10FFFF.
std::size_t Utf8CharLength(std::string_view text, std::size_t at);

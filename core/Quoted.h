// A text that the user gave, as every front end's messages show it: 'text'. Written once
// for the batch command's messages and the readers of dies and melts in core.
#pragma once

#include <string>
#include <string_view>

inline std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

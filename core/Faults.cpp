/*
 * Turns faults into text; what() stores the virtual Description() in the object so that the
 * returned pointer outlives the call.
 */
#include "core/Faults.h"

#include "core/SystemError.h"

const char *EQuorvelFault::what() const noexcept {
  // Building the string can throw, and an exception leaving a noexcept function would terminate
  // the program.
  try {
    WhatCache = Description();
  } catch (...) {
    return "fault";
  }
  return WhatCache.c_str();
}

std::string EArithmeticFault::Description() const { return std::string(NamesOf(Kind).Description); }

std::string EFileFault::Description() const {
  std::string text = "File error";
  if (ErrorCode != 0)
    text += " " + std::to_string(ErrorCode);
  if (!Action.empty())
    text += " while " + Action;
  text += ": ";
  text += Reason.empty() ? SystemErrorText(ErrorCode) : Reason;
  return text;
}

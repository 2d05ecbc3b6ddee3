#include "core/Faults.h"

#include <cstring>

const char *EQuorvelFault::what() const noexcept {
  try {
    WhatCache = Description();
  } catch (...) {
    return "fault";
  }
  return WhatCache.c_str();
}

std::string EArithmeticFault::Description() const {
  switch (Kind) {
  case TArithKind::akDivisionByZero:
    return "Floating point division by zero";
  case TArithKind::akInvalidOperation:
    return "Invalid floating point operation";
  case TArithKind::akOverflow:
    return "Floating point overflow";
  }
  return "Floating point fault";
}

std::string EFileFault::Description() const {
  std::string text = "File error";
  if (ErrorCode != 0)
    text += " " + std::to_string(ErrorCode);
  if (!Action.empty())
    text += " while " + Action;
  text += ": ";
  text += Reason.empty() ? std::strerror(ErrorCode) : Reason;
  return text;
}

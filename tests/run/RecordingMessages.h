// A UserMessages for tests: records what the stages show instead of showing it; the
// "user" closes every box at once.
#pragma once

#include "core/UserMessages.h"

#include <string>
#include <vector>

class RecordingMessages : public UserMessages {
public:
  void show(const std::string &text) override { Shown.push_back(text); }
  std::vector<std::string> Shown;
};

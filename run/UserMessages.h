// How a stage shows the plain message box ("Input data is not proper, ...",
// "File can not open!") without knowing what shows it: the window puts up a modal
// box, the batch command writes to stderr, tests record the text.
#pragma once

#include <string>

class UserMessages {
public:
  virtual ~UserMessages() = default;
  // Returns when the user has closed the message.
  virtual void show(const std::string &text) = 0;
};

/*
 * Words errno values through the C library.
 */
#include "core/SystemError.h"

#include <cstring>

// Copied at once: later strerror calls may overwrite the buffer.
std::string SystemErrorText(int errorCode) { return std::strerror(errorCode); }

/*
 * Holds the version and id strings that the build defines, and refuses to compile without either.
 */
#include "about/About.h"

#if !defined(QUORVEL_VERSION) || !defined(QUORVEL_APP_ID)
#error "QUORVEL_VERSION and QUORVEL_APP_ID must be defined by the build"
#endif

const char *const QuorvelVersion = QUORVEL_VERSION;
const char *const QuorvelAppId = QUORVEL_APP_ID;

std::string VersionText(std::string_view program) {
  // The copy to std::string comes first: a string_view cannot be joined to a C string with +.
  return std::string(program) + " " + QuorvelVersion +
         "\n"
         "Copyright (C) 2026 the Quorvel authors\n"
         "License: MIT <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

/*
 * Turns the build's macros into the shared version and id strings and the --version text; a
 * missing macro stops the compilation.
 */
#include "about/About.h"

#if !defined(QUORVEL_VERSION) || !defined(QUORVEL_APP_ID) || !defined(QUORVEL_COPYRIGHT) ||        \
    !defined(QUORVEL_LICENSE)
#error                                                                                             \
    "QUORVEL_VERSION, QUORVEL_APP_ID, QUORVEL_COPYRIGHT and QUORVEL_LICENSE must be defined by the build"
#endif

const char *const QuorvelVersion = QUORVEL_VERSION;
const char *const QuorvelAppId = QUORVEL_APP_ID;

// QUORVEL_LICENSE must be a string literal, as it merges with its neighbours, and also a valid
// last part of the licence link.
std::string VersionText(std::string_view program) {
  return std::string(program) + " " + QuorvelVersion +
         "\n" QUORVEL_COPYRIGHT "\n"
         "License: " QUORVEL_LICENSE " <https://opensource.org/licenses/" QUORVEL_LICENSE ">\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

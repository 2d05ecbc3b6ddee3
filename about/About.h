// What both programs say about themselves: the version, the copyright and licence lines of
// --version, and the application id under which the desktop knows the window program. The
// values come from the build (project version, QUORVEL_APP_ID), so they are written once.
#pragma once

#include <string>
#include <string_view>

// "1.2.0"
extern const char *const QuorvelVersion;
// Reverse-DNS id: the desktop entry's file name, the AppStream id and the icon name.
extern const char *const QuorvelAppId;

// The --version text in the GNU manner: "<program> <version>", then copyright, licence and
// warranty lines, each ending in a newline.
std::string VersionText(std::string_view program);

// Whether a window can open at all, asked before the application object exists: Qt ends
// the process with an abort when no platform plugin can start, which tells the user
// nothing. The check is light: it looks for an X server or a Wayland compositor that takes
// a connection, where the platform chosen needs one, and leaves everything else to Qt.
#pragma once

#include <functional>
#include <string>

// Reads an environment variable; nullptr when it is not set.
using TGetEnv = std::function<const char *(const char *name)>;
// Tries to connect to a socket and closes it again. Endpoints: "unix:PATH",
// "abstract:NAME" (Linux's abstract socket namespace), "tcp:HOST:PORT".
using TSocketProbe = std::function<bool(const std::string &endpoint)>;

// The message for a start without a usable display, naming what is missing and how to
// start the program instead; empty when the platform may start (or the check cannot tell).
// The platform is the one Qt takes: "-platform NAME" among the arguments, else
// QT_QPA_PLATFORM, else X (or Wayland, in a Wayland session); a list "a;b" needs any one.
std::string NoDisplayMessage(int argc, const char *const *argv, const TGetEnv &env,
                             const TSocketProbe &probe);
// The same for this process's environment and real sockets.
std::string NoDisplayMessage(int argc, const char *const *argv);

// The check before the application object: which display the platform asked for needs,
// where an X server or Wayland compositor listens, and the message when none answers.
#include "ui/main/DisplayCheck.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Checks NoDisplayMessage in two ways: against a table of made-up environments and answering
// endpoints, then against the process environment and a real Unix socket. Each table row becomes
// one test, whose two lambdas look up variables and endpoints in that row alone, so the machine's
// own displays play no part. The socket test passes neither lambda; it sets the variables and
// opens the socket through two helpers, whose destructors restore the variables and end the
// listening.
struct TDisplayCase {
  const char *Name;
  std::vector<const char *> Arguments; // after the program name
  std::map<std::string, std::string> Environment;
  std::set<std::string> Answering; // endpoints that take a connection
  // Matched as a part of the message, so a row needs only the words that tell its case apart.
  const char *Reason;              // nullptr: the window may open
  friend void PrintTo(const TDisplayCase &c, std::ostream *os) { *os << c.Name; }
};

class DisplayCheck : public ::testing::TestWithParam<TDisplayCase> {};

TEST_P(DisplayCheck, MessageOnlyWhenNothingAnswers) {
  const TDisplayCase &c = GetParam();
  // Given with its folder, although the message must begin with the bare "quorvel: ".
  std::vector<const char *> argv{"/usr/bin/quorvel"};
  argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
  const auto env = [&c](const char *name) -> const char * {
    const auto found = c.Environment.find(name);
    // An unset variable gives nullptr, as with getenv; the pointer to a found value stays valid
    // because the row outlives the call.
    return found != c.Environment.end() ? found->second.c_str() : nullptr;
  };
  std::vector<std::string> probed;
  const auto probe = [&](const std::string &endpoint) {
    probed.push_back(endpoint);
    return c.Answering.count(endpoint) > 0;
  };
  const std::string message =
      NoDisplayMessage(static_cast<int>(argv.size()), argv.data(), env, probe);
  if (c.Reason == nullptr) {
    EXPECT_EQ(message, "");
    return;
  }
  EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(message.rfind("quorvel: ", 0), 0u) << message;
  EXPECT_NE(message.find("xvfb-run quorvel"), std::string::npos) << message;
  EXPECT_NE(message.find("quorvel -platform offscreen"), std::string::npos) << message;
}

// Endpoints must match to the letter. ":12.1" drops the screen and gives X12; "localhost:10.0"
// gives TCP port 6000 + 10 = 6010. In ServerGone X0 answers but display 7 is asked for, so the
// message still comes.
const TDisplayCase DisplayCases[] = {
    {"NothingAtAll", {}, {}, {}, "DISPLAY is not set"},
    {"LocalServerAbstractSocket", {}, {{"DISPLAY", ":0"}}, {"abstract:/tmp/.X11-unix/X0"}, nullptr},
    {"LocalServerSocketFile", {}, {{"DISPLAY", ":0"}}, {"unix:/tmp/.X11-unix/X0"}, nullptr},
    {"ScreenNumberIgnored", {}, {{"DISPLAY", ":12.1"}}, {"unix:/tmp/.X11-unix/X12"}, nullptr},
    {"UnixHost", {}, {{"DISPLAY", "unix:3"}}, {"abstract:/tmp/.X11-unix/X3"}, nullptr},
    {"ForwardedOverTcp", {}, {{"DISPLAY", "localhost:10.0"}}, {"tcp:localhost:6010"}, nullptr},
    {"ServerGone",
     {},
     {{"DISPLAY", ":7"}},
     {"unix:/tmp/.X11-unix/X0"},
     "no X server answers at DISPLAY=:7"},
    {"DisplayWithoutNumber", {}, {{"DISPLAY", "nonsense"}}, {}, "DISPLAY=nonsense"},
    {"OffscreenNeedsNoDisplay", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, {}, nullptr},
    {"ArgumentBeforeEnvironment",
     {"-platform", "offscreen"},
     {{"QT_QPA_PLATFORM", "xcb"}},
     {},
     nullptr},
    {"ArgumentAskingForX",
     {"-platform", "xcb"},
     {{"QT_QPA_PLATFORM", "offscreen"}},
     {},
     "DISPLAY is not set"},
    {"DoubleDashArgument", {"--platform", "minimal"}, {}, {}, nullptr},
    {"PlatformWithOptions",
     {},
     {{"QT_QPA_PLATFORM", "xcb:nomitshm"}, {"DISPLAY", ":5"}},
     {},
     "DISPLAY=:5"},
    {"FallbackListAnyOne",
     {},
     {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}},
     {"abstract:/tmp/.X11-unix/X0"},
     nullptr},
    {"WaylandSocket",
     {},
     {{"QT_QPA_PLATFORM", "wayland"},
      {"WAYLAND_DISPLAY", "wayland-1"},
      {"XDG_RUNTIME_DIR", "/run/user/1000"}},
     {"unix:/run/user/1000/wayland-1"},
     nullptr},
    {"WaylandGone",
     {},
     {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}},
     {},
     "no Wayland compositor answers at /run/user/1000/wayland-0"},
    {"WaylandSessionWithoutX",
     {},
     {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", "/run/user/7"}},
     {"unix:/run/user/7/wayland-0"},
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Starts, DisplayCheck, ::testing::ValuesIn(DisplayCases),
                         [](const auto &p) { return std::string(p.param.Name); });

// The program's own probe, against a socket of our own given as DISPLAY (the form some
// forwarders use: the path of the socket itself).
class ListeningSocket {
public:
  explicit ListeningSocket(const std::string &path) {
    Fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Stops at the first step that fails. Listening is enough for a client to connect: the kernel
    // queues the connection without an accept.
    Ok = Fd >= 0 && bind(Fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
         listen(Fd, 1) == 0;
  }
  // Closing leaves the socket's file in place; the test's temporary folder removes it.
  ~ListeningSocket() {
    if (Fd >= 0)
      close(Fd);
  }
  bool Ok = false;

private:
  int Fd = -1;
};

// Sets an environment variable for the length of a test, or removes it.
class TScopedEnv {
public:
  // The old value is copied, since setenv may invalidate getenv's pointer; an empty Old means the
  // variable was unset, not blank.
  TScopedEnv(const char *name, const char *value) : Name(name) {
    if (const char *old = std::getenv(name))
      Old = old;
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  }
  ~TScopedEnv() { Old ? setenv(Name, Old->c_str(), 1) : unsetenv(Name); }

private:
  // Only the pointer is kept, so the name must outlive the object, as a literal does.
  const char *Name;
  std::optional<std::string> Old;
};

TEST(DisplayCheckSockets, AServerThatListensAnswers) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string display = folder.path().toStdString() + "/x:0";
  const char *argv[] = {"quorvel"};
  // The first three are removed so that the session running the test cannot steer the choice of
  // platform.
  const TScopedEnv platform("QT_QPA_PLATFORM", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
      session("XDG_SESSION_TYPE", nullptr), x("DISPLAY", display.c_str());
  {
    ListeningSocket server(display);
    ASSERT_TRUE(server.Ok);
    EXPECT_EQ(NoDisplayMessage(1, argv), "");
  }
  EXPECT_NE(NoDisplayMessage(1, argv), "") << "nobody listens any more";
}

} // namespace

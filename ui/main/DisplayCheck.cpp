/*
 * Decides before start-up whether some wanted platform could open a window, and words the refusal
 * if none could. NoDisplayMessage takes the platform names from the arguments and environment and
 * asks Obstacle about each; Obstacle turns the session's variables into socket endpoints and has
 * them probed. The first platform without an obstacle ends the search with an empty string;
 * otherwise the collected reasons go into Message. Environment and sockets come in as functions,
 * so the logic runs without a real display; the two-argument overload supplies getenv and
 * Connects.
 */
#include "ui/main/DisplayCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Copies the value at once, so no pointer into the environment is kept, and makes an unset
// variable look the same as an empty one.
std::string Text(const char *value) { return value != nullptr ? value : ""; }

// The platform names asked for, in Qt's order of preference; empty when none was asked for.
std::vector<std::string> AskedPlatforms(int argc, const char *const *argv, const TGetEnv &env) {
  std::string asked = Text(env("QT_QPA_PLATFORM"));
  // A later option overrides an earlier one and the environment; an option standing last, with no
  // value after it, is skipped.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      asked = argv[i + 1];
  std::vector<std::string> names;
  std::size_t start = 0;
  // Without a further ";" the end is the text's size, so start passes it and the loop stops:
  // "xcb;wayland:x" gives xcb and wayland, and empty entries are dropped.
  while (start <= asked.size() && !asked.empty()) {
    const std::size_t end = std::min(asked.find(';', start), asked.size());
    std::string name = asked.substr(start, end - start);
    name = name.substr(0, name.find(':')); // "xcb:option" names xcb
    if (!name.empty())
      names.push_back(name);
    start = end + 1;
  }
  return names;
}

// Where the X server of DISPLAY ("[host]:number[.screen]") listens.
std::vector<std::string> XEndpoints(const std::string &display) {
  // The last colon, because the host may contain colons itself: "::1:0" is host "::1", number "0".
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos)
    return {};
  const std::string host = display.substr(0, colon);
  // The dot is sought after the colon, so dots in the host do not count: ":10.0" gives "10".
  // Without a dot the length is oversized and substr stops at the end.
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
    return {};
  if (host.empty() || host == "unix")
    return {"abstract:/tmp/.X11-unix/X" + number, "unix:/tmp/.X11-unix/X" + number};
  if (host.front() == '/') // a socket path of its own (launchd, some forwarders)
    return {"unix:" + display};
  // Each display has its own port, counted from 6000: "box:10.0" gives "tcp:box:6010".
  return {"tcp:" + host + ":" + std::to_string(6000 + std::atoi(number.c_str()))};
}

// False for an empty list, so a DISPLAY that cannot be parsed is reported as one where no server
// answers.
bool AnyAnswers(const std::vector<std::string> &endpoints, const TSocketProbe &probe) {
  for (const std::string &endpoint : endpoints)
    if (probe(endpoint))
      return true;
  return false;
}

// Why no window can open on the named platform; nothing when it may.
std::optional<std::string> Obstacle(const std::string &platform, const TGetEnv &env,
                                    const TSocketProbe &probe) {
  // A prefix test, so longer names such as "wayland-egl" take their family's branch.
  if (platform.rfind("xcb", 0) == 0) {
    const std::string display = Text(env("DISPLAY"));
    if (display.empty())
      return "DISPLAY is not set";
    if (AnyAnswers(XEndpoints(display), probe))
      return std::nullopt;
    return "no X server answers at DISPLAY=" + display;
  }
  if (platform.rfind("wayland", 0) == 0) {
    std::string name = Text(env("WAYLAND_DISPLAY"));
    if (name.empty())
      name = "wayland-0";
    const std::string runtime = Text(env("XDG_RUNTIME_DIR"));
    // The default above keeps the name non-empty, as front() requires. An absolute name needs no
    // runtime directory.
    if (name.front() != '/' && runtime.empty())
      return "no Wayland display (XDG_RUNTIME_DIR is not set)";
    const std::string path = name.front() == '/' ? name : runtime + "/" + name;
    if (probe("unix:" + path))
      return std::nullopt;
    return "no Wayland compositor answers at " + path;
  }
  return std::nullopt; // offscreen, vnc, eglfs, ...: Qt's own affair
}

std::string Message(const char *program, const std::string &reasons) {
  const char *slash = program != nullptr ? std::strrchr(program, '/') : nullptr;
  const std::string name = slash != nullptr ? slash + 1 : Text(program);
  return name + ": cannot open a window: " + reasons +
         ".\n"
         "Start it from a desktop session, or give it a display of its own:\n"
         "  xvfb-run " +
         name + "              on a virtual X server\n  " + name +
         " -platform offscreen   with no window on any screen\n";
}

bool Connects(const std::string &endpoint) {
  // Only the first colon ends the kind; paths and hosts may hold more.
  const std::size_t colon = endpoint.find(':');
  const std::string kind = endpoint.substr(0, colon), where = endpoint.substr(colon + 1);
  if (kind == "tcp") {
    const std::size_t port = where.rfind(':');
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(where.substr(0, port).c_str(), where.substr(port + 1).c_str(), &hints,
                    &found) != 0)
      return false;
    bool connected = false;
    // Tries the host's addresses in turn until one connects, closing each socket in the same pass.
    for (addrinfo *a = found; a != nullptr && !connected; a = a->ai_next) {
      const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      connected = fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) == 0;
      if (fd >= 0)
        close(fd);
    }
    freeaddrinfo(found);
    return connected;
  }
  // Zeroed, so the NUL before an abstract name or after a path is already in place when only the
  // name's bytes are copied.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = kind == "abstract" ? 1 : 0; // abstract names start with a NUL
  if (where.size() + offset >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path + offset, where.data(), where.size());
  // A path is counted with its closing NUL, an abstract name without.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             where.size() + (offset == 0 ? 1 : 0));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool connected =
      fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
  if (fd >= 0)
    close(fd);
  return connected;
}

} // namespace

std::string NoDisplayMessage(int argc, const char *const *argv, const TGetEnv &env,
                             const TSocketProbe &probe) {
  std::vector<std::string> platforms = AskedPlatforms(argc, argv, env);
  if (platforms.empty()) {
    // X, or Wayland where the session says it is one.
    platforms = {"xcb"};
    if (!Text(env("WAYLAND_DISPLAY")).empty() || Text(env("XDG_SESSION_TYPE")) == "wayland")
      platforms.push_back("wayland");
  }
  std::string reasons;
  for (const std::string &platform : platforms) {
    const std::optional<std::string> obstacle = Obstacle(platform, env, probe);
    if (!obstacle)
      return {};
    // Joined in the order tried, for example "DISPLAY is not set, and no Wayland compositor
    // answers at /run/x/wayland-0".
    reasons += (reasons.empty() ? "" : ", and ") + *obstacle;
  }
  return Message(argc > 0 ? argv[0] : "quorvel", reasons);
}

std::string NoDisplayMessage(int argc, const char *const *argv) {
  return NoDisplayMessage(
      argc, argv, [](const char *name) { return std::getenv(name); }, &Connects);
}

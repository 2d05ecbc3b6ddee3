// Start-up probe: starts a window program and reports how long it took from the start until
// its first top-level window was mapped on the X display, and the program's peak resident
// memory a little later, once its first paint is done. Prints "milliseconds kilobytes".
//
// Usage: quorvel_bench_startup_probe [--settle-ms N] program [args...]
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long PeakRssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

} // namespace

int main(int argc, char *argv[]) {
  int first = 1;
  int settleMs = 300;
  if (argc > 2 && std::strcmp(argv[1], "--settle-ms") == 0) {
    settleMs = std::atoi(argv[2]);
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [--settle-ms N] program [args...]\n", argv[0]);
    return 2;
  }

  xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 1;
  }
  const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_void_cookie_t cookie =
      xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
  if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
    std::fprintf(stderr, "cannot watch the root window\n");
    std::free(error);
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[first], argv + first);
    std::perror("exec");
    _exit(127);
  }

  double mappedMs = -1;
  while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
    const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                        !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
    std::free(event);
    if (mapped) {
      mappedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
      break;
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  const long peakKb = PeakRssKb(child);
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  xcb_disconnect(connection);
  if (mappedMs < 0) {
    std::fprintf(stderr, "no window was mapped\n");
    return 1;
  }
  std::printf("%.2f %ld\n", mappedMs, peakKb);
  return 0;
}

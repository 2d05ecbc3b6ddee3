// ReportProcess.h on POSIX systems: posix_spawn, and fork for StartReport. Included by
// ReportProcess.h only.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

// The environment of the test without the locale variables, then LC_ALL=C, then extra.
inline std::vector<std::string> ChildEnvironment(const std::vector<std::string> &extra) {
  std::vector<std::string> env;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (text.starts_with("LC_") || text.starts_with("LANG=") || text.starts_with("LANGUAGE=") ||
        text.starts_with("LOCPATH="))
      continue;
    env.emplace_back(text);
  }
  env.emplace_back("LC_ALL=C");
  for (const std::string &variable : extra) {
    if (variable.starts_with("LC_ALL="))
      env.erase(std::remove(env.begin(), env.end(), "LC_ALL=C"), env.end());
    env.push_back(variable);
  }
  return env;
}

inline std::vector<char *> Pointers(std::vector<std::string> &texts) {
  std::vector<char *> pointers;
  for (std::string &text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Two files outside the current folder that catch a child's output streams, so that the
// folder holds only what the program made.
class TCapturedStreams {
public:
  TCapturedStreams() {
    const std::filesystem::path captures = std::filesystem::current_path().parent_path();
    OutPath = (captures / "quorvel-out-XXXXXX").string();
    ErrPath = (captures / "quorvel-err-XXXXXX").string();
    Out = ::mkstemp(OutPath.data());
    Err = ::mkstemp(ErrPath.data());
    if (Out < 0 || Err < 0)
      ADD_FAILURE() << "mkstemp: " << std::strerror(errno);
  }
  ~TCapturedStreams() {
    ::close(Out);
    ::close(Err);
    ::unlink(OutPath.c_str());
    ::unlink(ErrPath.c_str());
  }
  bool Ready() const { return Out >= 0 && Err >= 0; }
  // What the child wrote, with its exit status.
  TProcessResult Result(int status) const {
    return {status, ReadFileBytes(OutPath), ReadFileBytes(ErrPath)};
  }
  int Out = -1, Err = -1;

private:
  std::string OutPath, ErrPath;
};

// Runs quorvel-report in the current folder, its output streams caught outside it.
inline TProcessResult RunReport(std::vector<std::string> args,
                                const std::vector<std::string> &extraEnv = {}) {
  const TCapturedStreams streams;
  if (!streams.Ready())
    return {};
  args.insert(args.begin(), QUORVEL_REPORT_EXE);
  std::vector<std::string> env = ChildEnvironment(extraEnv);
  std::vector<char *> argv = Pointers(args), envp = Pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, streams.Out, 1);
  posix_spawn_file_actions_adddup2(&actions, streams.Err, 2);
  pid_t pid = 0;
  const int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = -1;
  if (spawnError != 0) {
    ADD_FAILURE() << "posix_spawn: " << std::strerror(spawnError);
  } else {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus))
      status = WEXITSTATUS(wstatus);
  }
  return streams.Result(status);
}

// Starts quorvel-report (or the program `exe`) with `args` in the current folder after
// `inChild` has run in the child (rlimits, descriptors), and gives its pid; stdout and
// stderr as set up there.
inline pid_t StartReport(std::vector<std::string> args, const std::function<void()> &inChild,
                         const std::string &exe = QUORVEL_REPORT_EXE) {
  args.insert(args.begin(), exe);
  std::vector<std::string> env = ChildEnvironment({});
  std::vector<char *> argv = Pointers(args), envp = Pointers(env);
  const pid_t pid = ::fork();
  if (pid == 0) {
    inChild();
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// Keeps the calling process (a child about to become the command) on one of the processors
// it may use, chosen by its pid so that tests side by side spread out: a long study then
// takes as long on a machine of many cores as on two (four million cases take 0.4 s on 15),
// and a test that acts while the study runs finds it still running.
inline void OnOneProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
    return;
  const int count = CPU_COUNT(&allowed);
  if (count <= 1)
    return;
  int chosen = static_cast<int>(::getpid() % count);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed) || chosen-- > 0)
      continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    (void)::sched_setaffinity(0, sizeof one, &one);
    return;
  }
}

// RunReport with `inChild` run in the child first (dropping to another user, limits); the
// output streams caught as RunReport catches them.
inline TProcessResult RunReportWith(std::vector<std::string> args,
                                    const std::function<void()> &inChild,
                                    const std::string &exe = QUORVEL_REPORT_EXE);

// Exit status, or 128 + the signal that ended the process.
inline int WaitFor(pid_t pid) {
  int wstatus = 0;
  if (pid <= 0 || ::waitpid(pid, &wstatus, 0) != pid)
    return -1;
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

inline TProcessResult RunReportWith(std::vector<std::string> args,
                                    const std::function<void()> &inChild, const std::string &exe) {
  const TCapturedStreams streams;
  if (!streams.Ready())
    return {};
  const int status = WaitFor(StartReport(
      std::move(args),
      [&] {
        ::dup2(streams.Out, 1);
        ::dup2(streams.Err, 2);
        inChild();
      },
      exe));
  return streams.Result(status < 128 ? status : -1);
}

// Whether every folder above `path` lets other users through, and `path` itself too.
inline bool ReachableByEveryone(const std::filesystem::path &path) {
  for (std::filesystem::path p = path; p != p.parent_path(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
      return false;
  }
  return true;
}

// `exe` where every user may run it: `exe` itself when every folder above it lets others
// through, else a copy in a new folder under the system's temporary folder (`made` then names
// that folder, for the caller to remove). Empty, with `why` set, when neither can be had (a
// checkout in a folder only its owner may enter, as root's home is, with a temporary folder
// that others cannot reach either).
inline std::string RunnableByEveryone(const std::filesystem::path &exe, std::string &made,
                                      std::string &why) {
  if (ReachableByEveryone(exe))
    return exe.string();
  std::string folder = (std::filesystem::temp_directory_path() / "quorvel-exe-XXXXXX").string();
  if (!::mkdtemp(folder.data()) || ::chmod(folder.c_str(), 0755) != 0) {
    why = "cannot make a folder for a copy of " + exe.filename().string() + " that others may run";
    return {};
  }
  made = folder;
  const std::filesystem::path copy = std::filesystem::path(folder) / exe.filename();
  std::error_code error;
  std::filesystem::copy_file(exe, copy, error);
  if (error || ::chmod(copy.c_str(), 0755) != 0 || !ReachableByEveryone(copy)) {
    why = "cannot put a copy of " + exe.filename().string() + " where others may run it" +
          (error ? ": " + error.message() : std::string());
    return {};
  }
  return copy.string();
}

// quorvel-report where every user may run it (RunnableByEveryone), worked out once; a copy is
// removed when the tests end.
inline std::string ReportExeForEveryone(std::string &why) {
  static std::string made;
  static const std::pair<std::string, std::string> found = [] {
    std::string reason;
    std::string exe = RunnableByEveryone(QUORVEL_REPORT_EXE, made, reason);
    if (!made.empty())
      std::atexit([] { std::filesystem::remove_all(made); });
    return std::make_pair(exe, reason);
  }();
  why = found.second;
  return found.first;
}

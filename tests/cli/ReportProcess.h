// Starts the built quorvel-report with the test's environment minus the locale (LC_ALL=C),
// its two output streams caught in files outside the current folder, so that the folder
// holds only what the program made.
#pragma once

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

extern char **environ;

struct TProcessResult {
  int status = -1; // exit status, or -1 when the process did not exit normally
  std::string out, err;
};

inline TProcessResult RunReportProcess(std::vector<std::string> args) {
  const std::filesystem::path captures = std::filesystem::current_path().parent_path();
  std::string outPath = (captures / "quorvel-out-XXXXXX").string();
  std::string errPath = (captures / "quorvel-err-XXXXXX").string();
  const int outFd = ::mkstemp(outPath.data());
  const int errFd = ::mkstemp(errPath.data());
  TProcessResult result;
  if (outFd < 0 || errFd < 0) {
    ADD_FAILURE() << "mkstemp: " << std::strerror(errno);
    return result;
  }
  std::vector<std::string> env;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (!text.starts_with("LC_") && !text.starts_with("LANG=") && !text.starts_with("LANGUAGE="))
      env.emplace_back(text);
  }
  env.emplace_back("LC_ALL=C");
  args.insert(args.begin(), QUORVEL_REPORT_EXE);
  auto pointers = [](std::vector<std::string> &texts) {
    std::vector<char *> p;
    for (std::string &text : texts)
      p.push_back(text.data());
    p.push_back(nullptr);
    return p;
  };
  std::vector<char *> argv = pointers(args), envp = pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  pid_t pid = 0;
  const int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) {
    ADD_FAILURE() << "posix_spawn: " << std::strerror(spawnError);
  } else {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus))
      result.status = WEXITSTATUS(wstatus);
  }
  ::close(outFd);
  ::close(errFd);
  result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  ::unlink(outPath.c_str());
  ::unlink(errPath.c_str());
  return result;
}

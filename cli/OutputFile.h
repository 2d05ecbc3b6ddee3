// Where the batch command's generated files go: rows and charts are written whole (see
// report/WholeFile.h), or to standard output for "-".
#pragma once

#include <functional>
#include <string>

struct TOutputStatus {
  int Status = 0;      // the exit status: 0, 1 (a write failed) or 4 (not created)
  std::string Message; // what failed, naming the file and the reason; empty on success
};

// Opens `name` ("-": standard output), hands its descriptor to `write`, which gives 0 or
// the errno of a failed write, and completes the file. On failure the name keeps what it
// held before.
TOutputStatus WriteOutputFile(const std::string &name, const std::function<int(int fd)> &write);

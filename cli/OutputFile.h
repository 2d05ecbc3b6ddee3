// Where the batch command's generated files go: rows and charts are written whole (see
// report/WholeFile.h), or to standard output for "-".
#pragma once

#include <functional>
#include <string>

struct TOutputStatus {
  int Status = 0;      // the exit status: 0, 1 (a write failed, or the name was taken meanwhile)
                       // or 4 (not created)
  std::string Message; // what failed, naming the file and the reason; empty on success
};

// Opens `name` ("-", or a name for standard output's own file: standard output), hands its
// descriptor to `write`, which gives 0 or the errno of a failed write, and completes the
// file. A pipe or character device is written in place; a FIFO without a reader, a block
// device or a socket is refused. On failure the name keeps what it held before.
TOutputStatus WriteOutputFile(const std::string &name, const std::function<int(int fd)> &write);

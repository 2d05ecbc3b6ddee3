// Signals that a write to the report (or to the batch command's streams) may raise.
#pragma once

// Ignores SIGPIPE and SIGXFSZ for the whole process, so that a pipe whose reader has left
// or a file-size limit makes the write fail (EPIPE, EFBIG) and the run end with a file
// fault, instead of killing the program with the report half written. Both programs call
// it first thing: a signal's disposition is process-wide by nature.
void IgnoreWriteSignals();

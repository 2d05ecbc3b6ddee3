// The batch command's study written out: the rows to a descriptor by every core, with a
// progress bar on the terminal.
#pragma once

#include "study/StudyAxes.h"
#include "study/StudyRunner.h"

// The rows of the study to fd by every core, a bar on fd 2 when `progress` and the study has
// run for a second. Returns 0 or the errno of a failed write.
int WriteStudyRows(const TStudy &study, const TStudyBase &base, int fd, bool progress);

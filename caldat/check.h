// caldat check: what keeps a data file from being read as meant, how it
// differs from what caldat writes, and what it holds.
#ifndef CALDAT_CHECK_H_
#define CALDAT_CHECK_H_

#include <string>

// caldat check [--exact] FILE: prints a summary of FILE on standard output,
// and on standard error a line for each fault and one for each note (see
// caldata/check.h). Returns the exit status: EXIT_FAILED for a file with
// faults, with `exact` also for one with notes, and for a file that cannot
// be read.
int CheckCommand(const std::string& file, bool exact);

#endif  // CALDAT_CHECK_H_

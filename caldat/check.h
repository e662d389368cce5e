// caldat check: what is wrong with a data file, and what it holds.
#ifndef CALDAT_CHECK_H_
#define CALDAT_CHECK_H_

#include <string>

// caldat check FILE: prints a summary of FILE and names each fault on
// standard error. Returns the exit status: EXIT_FAILED for a file with
// faults or one that cannot be read.
int CheckCommand(const std::string& file);

#endif  // CALDAT_CHECK_H_

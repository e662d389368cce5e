// caldat build: a TOML source compiled into a data file.
#ifndef CALDAT_BUILD_H_
#define CALDAT_BUILD_H_

#include <string>

#include "caldat/source.h"

// Writes `src` to `output` through the library's writing side: weekday and
// month names, messages, banner, then the day texts one by one, and the
// header last. The file is written beside `output` under a temporary name and
// renamed over it only when everything succeeded; on failure `output` is left
// as it was, no temporary file remains, and `err` says why.
bool WriteDataFile(const SOURCE& src, const std::string& output, std::string& err);

// caldat build SOURCE -o OUTPUT ("-" reads standard input). Returns the exit
// status, after one line on standard error when it fails.
int BuildCommand(const std::string& source, const std::string& output);

#endif  // CALDAT_BUILD_H_

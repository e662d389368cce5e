// Building, reading back and checking data files.
#ifndef CALDAT_DATAFILE_H_
#define CALDAT_DATAFILE_H_

#include <string>
#include <vector>

#include "caldat/source.h"

// Writes `src` to `output` through the library's writing side: weekday and
// month names, messages, banner, then the day texts one by one, and the
// header last. The file is written beside `output` under a temporary name and
// renamed over it only when everything succeeded; on failure `output` is left
// as it was, no temporary file remains, and `err` says why.
bool WriteDataFile(const SOURCE& src, const std::string& output, std::string& err);

// Reads the content of the data file `path` through the library's reading
// side. Unfilled day slots after the last filled one are left out; one before
// it reads as an empty text and is named in `warnings`. Returns false with
// `err` set when the file or a present section cannot be read.
bool ReadDataFile(const std::string& path, SOURCE& src, std::string& err,
                  std::vector<std::string>& warnings);

// Verifies the header, the section table and every present section of the
// data file `path`. Returns the faults found (none for a sound file) and sets
// `summary` to a short description of the content.
std::vector<std::string> CheckDataFile(const std::string& path, std::string& summary);

#endif  // CALDAT_DATAFILE_H_

// caldat dump: a data file turned back into its source.
#ifndef CALDAT_DUMP_H_
#define CALDAT_DUMP_H_

#include <string>
#include <vector>

#include "caldat/source.h"

// Reads the content of the data file `path` through the library's reading
// side. Unfilled day slots after the last filled one are left out; one before
// it reads as an empty text and is named in `warnings`. Returns false with
// `err` set when the file or a present section cannot be read.
bool ReadDataFile(const std::string& path, SOURCE& src, std::string& err,
                  std::vector<std::string>& warnings);

// caldat dump FILE: prints the source of FILE. Returns the exit status.
int DumpCommand(const std::string& file);

#endif  // CALDAT_DUMP_H_

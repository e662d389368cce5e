// The checker of the data file format: what is wrong with a file, and what
// it holds.
#ifndef CALDATA_CHECK_H_
#define CALDATA_CHECK_H_

#include <string>
#include <string_view>
#include <vector>

// Verifies the header, the section table and every present section of the
// data file whose bytes are `bytes`. Returns the faults found (none for a
// sound file) and sets `summary` to a short description of the content.
// Texts in both are UTF-8, with control bytes written as escapes.
std::vector<std::string> CheckDataFile(std::string_view bytes, std::string& summary);

#endif  // CALDATA_CHECK_H_

// caldat show: a data file's screens, as the viewer draws them.
#ifndef CALDAT_SHOW_H_
#define CALDAT_SHOW_H_

#include <string>

#include "meridax/dates.h"
#include "system/platform.h"

// Prints from the data file `path`, through the viewer's own screens: the
// help screen when `help` is set; otherwise the banner pages first when
// `banner` is set, then the day boxes of `days` consecutive days starting at
// `first`. The readers are built once, so every index is read once. Returns
// false with `err` set when the file cannot be read.
bool ShowDataFile(const std::string& path, const DATE_INFO& first, int days, bool banner, bool help,
                  CONSOLE& con, std::string& err);

// caldat show FILE: ShowDataFile on standard output, control bytes of texts
// made visible; `date_text` empty means today. Returns the exit status.
int ShowCommand(const std::string& file, const std::string& date_text, int days, bool banner,
                bool help);

#endif  // CALDAT_SHOW_H_

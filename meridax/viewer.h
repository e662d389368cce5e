// The viewer's run: open the data file, read the options, then show the help
// screen, or the banner pages and the day box.
#ifndef MERIDAX_VIEWER_H_
#define MERIDAX_VIEWER_H_

#include <cstdio>

#include "meridax/dates.h"
#include "meridax/platform.h"

// Runs the viewer over the data file `DatF` with the command line `argv`
// (argv[0] is the program). `today` is asked for the date only when no "/D:"
// option gives one, after the banner. Returns the exit status: 0 after the
// day box or a requested help screen, 2 when the help screen answers a bad
// command line, 1 when the data file cannot be read (after printing one line
// to `err` and the output for an absent file).
int RunViewer(int argc, char** argv, const char* DatF, CONSOLE& con, date (*today)(),
              std::FILE* err);

#endif  // MERIDAX_VIEWER_H_

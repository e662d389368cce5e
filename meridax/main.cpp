// meridax: a day-by-day calendar for the console.
#include <string>
#include <vector>

#include "meridax/viewer.h"
#include "system/diagnostics.h"
#include "system/platform.h"

int main(int argc, char** argv) {
  // The arguments as typed, in UTF-8 (on Windows read as UTF-16, not through
  // the ANSI code page).
  std::vector<std::string> args;
  std::string reason;
  if (!GetArgsUtf8(argc, argv, args, reason)) {
    SetProgramName("meridax");
    Report(reason);
    return EXIT_USAGE;
  }
  std::vector<char*> utf8_argv;
  for (std::string& a : args) utf8_argv.push_back(a.data());
  utf8_argv.push_back(nullptr);
  return ViewerMain(static_cast<int>(args.size()), utf8_argv.data());
}

#include "meridax/options.h"

#include <cstring>

void ProcessOptions(int argc, char** argv, std::uint16_t& flags, DATE_INFO& dateinfo,
                    int* BadArg) {
  if (BadArg != nullptr) *BadArg = 0;
  for (int i = 1; i < argc; ++i) {
    char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      flags |= OPT_HELP;
      return;
    }
    if (std::strcmp(arg, "--version") == 0) {
      flags |= OPT_VERSION;
      return;
    }
    if (arg[0] != '/') {
      flags |= OPT_ERROR;
    } else {
      if (arg[1] >= 'a' && arg[1] <= 'z') arg[1] = static_cast<char>(arg[1] - 'a' + 'A');
      switch (arg[1]) {
        case '?':
          flags |= OPT_HELP;
          break;
        case 'Q':
          flags |= OPT_QUIET;
          break;
        case 'D':
          flags |= OPT_DATE;
          if (arg[2] != ':' || ParseDateStr(arg + 3, dateinfo) != 0) flags |= OPT_ERROR;
          break;
        default:
          flags |= OPT_ERROR;
          break;
      }
    }
    if (flags & OPT_ERROR) {
      if (BadArg != nullptr) *BadArg = i;
      return;
    }
    if (flags & OPT_HELP) return;
  }
}

const char* DescribeBadOption(const char* arg) {
  if (arg[0] != '/') return "not an option (options begin with /: /?, /Q, /D:date)";
  const char letter = arg[1];
  if (letter != 'D' && letter != 'd') return "unknown option";
  if (arg[2] != ':') return "a date must follow after a colon, as in /D:12-25-1991";
  date ydm;
  if (!ParseDateForm(arg + 3, ydm)) return "not a date of the form month-day-year, as 12-25-1991";
  return "no such date";
}

#include "meridax/options.h"

void ProcessOptions(int argc, char** argv, std::uint16_t& flags, DATE_INFO& dateinfo) {
  for (int i = 1; i < argc; ++i) {
    char* arg = argv[i];
    if (arg[0] != '/') {
      flags |= OPT_ERROR;
      return;
    }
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
    if (flags & (OPT_HELP | OPT_ERROR)) return;
  }
}

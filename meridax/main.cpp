// meridax: a day-by-day calendar for the console.
#include <string>

#include "meridax/platform.h"
#include "meridax/viewer.h"

int main(int argc, char** argv) {
  const std::string DatF = GetProgramDir(argc > 0 ? argv[0] : nullptr) + "MERIDAX.DAT";
  CONSOLE con(stdout, stdin, IsUtf8Locale());
  return RunViewer(argc, argv, DatF.c_str(), con, GetToday, stderr);
}

#include "caldat/check.h"

#include <cstdio>
#include <string>
#include <vector>

#include "caldat/output.h"
#include "caldata/caldata.h"
#include "caldata/check.h"
#include "system/diagnostics.h"
#include "system/platform.h"

int CheckCommand(const std::string& file) {
  std::string bytes, why;
  std::FILE* f = OpenDataFile(file, why);
  const bool read = f != nullptr && ReadAll(f, CAL_MAX_FILE_SIZE, bytes, why);
  if (f != nullptr) std::fclose(f);
  if (!read) return Fail(CannotReadDataFile(file, why));
  std::string summary;
  const std::vector<std::string> faults = CheckDataFile(bytes, summary);
  if (!summary.empty()) Out(Escape(file) + "\n" + summary);
  for (const auto& fault : faults) Report(Quote(file) + ": " + fault);
  if (!faults.empty()) return EXIT_FAILED;
  Out("no faults found\n");
  return EXIT_OK;
}

// Helpers shared by the fuzz targets.
#ifndef FUZZ_FUZZ_UTIL_H_
#define FUZZ_FUZZ_UTIL_H_

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Returns a scratch file path of this process for `name`, removed at exit.
inline std::string ScratchPath(const char* name) {
  static std::vector<std::string>* paths = [] {
    auto* v = new std::vector<std::string>;
    std::atexit([] {
      for (const auto& p : *paths) std::remove(p.c_str());
    });
    return v;
  }();
  const char* tmp = std::getenv("TMPDIR");
  paths->push_back(std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/meridax-fuzz-" +
                   std::to_string(getpid()) + "-" + name);
  return paths->back();
}

#endif  // FUZZ_FUZZ_UTIL_H_

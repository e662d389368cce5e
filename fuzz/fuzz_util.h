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

// Returns the whole content of `path` (empty when it cannot be read).
inline std::string ReadWhole(const std::string& path) {
  std::string out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

#endif  // FUZZ_FUZZ_UTIL_H_

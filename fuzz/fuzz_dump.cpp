// Arbitrary bytes as a data file: check accepts exactly the files whose dump
// builds back to the same texts in the same places.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "caldat/build.h"
#include "caldat/dump.h"
#include "caldat/source.h"
#include "caldata/check.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string in = ScratchPath("input.dat");
  static const std::string out = ScratchPath("rebuilt.dat");
  std::string summary;
  if (!CheckDataFile(std::string_view(reinterpret_cast<const char*>(data), size), summary).empty())
    return 0;
  // The readers go through a file, as the programs do.
  std::FILE* f = std::fopen(in.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  SOURCE src;
  std::string err;
  std::vector<std::string> warnings;
  if (!ReadDataFile(in, src, err, warnings)) std::abort();  // check missed a fault
  if (!warnings.empty()) std::abort();  // an unfilled slot inside the list: check missed it

  // What dump prints must build back.
  SOURCE parsed;
  if (!ParseSource(FormatSource(src), "dumped.toml", parsed, err) || !(parsed == src)) std::abort();
  // The build must accept it, with every text where it was.
  if (!WriteDataFile(src, out, err)) std::abort();
  SOURCE back;
  if (!ReadDataFile(out, back, err, warnings) || !(back == src)) std::abort();
  return 0;
}

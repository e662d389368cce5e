// Arbitrary bytes as a data file. A file that check passes reads without
// fault; one that check --exact passes comes back byte for byte, header
// included, from a build of its dump.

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
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CHECK_RESULT checked = CheckDataFile(MEMORY_BYTES(bytes));
  if (!checked.unreadable.empty()) std::abort();  // memory never fails to read
  if (!checked.faults.empty()) return 0;
  // The readers go through a file, as the programs do.
  std::FILE* f = std::fopen(in.c_str(), "wb");
  if (f == nullptr) return 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !written) return 0;
  SOURCE src;
  std::string err;
  std::vector<std::string> warnings;
  if (!ReadDataFile(in, src, err, warnings)) std::abort();  // check missed a fault
  if (!checked.notes.empty()) return 0;
  if (!warnings.empty()) std::abort();  // an unfilled slot inside the list: check missed it

  // What dump prints must build back to the very same bytes.
  SOURCE parsed;
  if (!ParseSource(FormatSource(src), "dumped.toml", parsed, err) || !(parsed == src)) std::abort();
  if (!WriteDataFile(parsed, out, err)) std::abort();
  if (ReadWhole(out) != bytes) std::abort();  // check --exact passed a file a build changes
  return 0;
}

// The viewer on thousands of damaged copies of the shipped data file: cut
// short, bytes changed, counts and offsets made negative or huge. It must
// always finish by itself, quickly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "caldata/caldata.h"
#include "caldata/coding.h"
#include "testing/test_util.h"

namespace {

std::string SetLE16(std::string b, std::size_t at, std::int16_t v) {
  if (at + 2 <= b.size()) PutLE16(reinterpret_cast<std::uint8_t*>(b.data()) + at, v);
  return b;
}

std::string SetLE32(std::string b, std::size_t at, std::int32_t v) {
  if (at + 4 <= b.size()) PutLE32(reinterpret_cast<std::uint8_t*>(b.data()) + at, v);
  return b;
}

std::vector<std::string> DamagedCopies(const std::string& good) {
  std::vector<std::string> out;
  const auto* raw = reinterpret_cast<const std::uint8_t*>(good.data());
  for (std::size_t n = 0; n < 400; ++n) out.push_back(good.substr(0, n));
  for (std::size_t n = 400; n < good.size(); n += 211) out.push_back(good.substr(0, n));

  std::mt19937 rng(1991);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> early(0, 6000);
  std::uniform_int_distribution<std::size_t> anywhere(0, good.size() - 1);
  for (int i = 0; i < 1200; ++i) {
    std::string b = good;
    const std::size_t at = i % 3 == 2 ? anywhere(rng) : early(rng) % good.size();
    b[at] = static_cast<char>(byte(rng));
    if (i % 4 == 0) b[(at + 1) % b.size()] = static_cast<char>(byte(rng));
    out.push_back(b);
  }

  const std::int32_t bad32[] = {-1, INT32_MIN, INT32_MAX, 0x7FFF, 1};
  const std::int16_t bad16[] = {-1, INT16_MIN, INT16_MAX, 0, 1, 366};
  for (int k = 0; k < 20; ++k) {
    for (std::int32_t v : bad32) {
      out.push_back(SetLE32(good, 132 + 8 * static_cast<std::size_t>(k), v));
      out.push_back(SetLE32(good, 136 + 8 * static_cast<std::size_t>(k), v));
    }
  }
  for (std::int32_t v : bad32) out.push_back(SetLE32(good, 292, v));
  for (int s = 0; s < 5; ++s) {
    const auto start = static_cast<std::size_t>(GetLE32(raw + 132 + 8 * s));
    if (start == 0) continue;
    // The counts at the start of a section and the index entries after them.
    for (std::size_t at = start; at < start + 64; at += 2)
      for (std::int16_t v : bad16) out.push_back(SetLE16(good, at, v));
    for (std::size_t at = start; at < start + 60; at += 6)
      for (std::int32_t v : bad32) out.push_back(SetLE32(good, at, v));
  }
  return out;
}

}  // namespace

TEST(DamagedDataTest, ViewerAlwaysFinishesQuickly) {
  const std::string good = ReadFileBytes(MERIDAX_DAT);
  ASSERT_GT(good.size(), 10000u);
  SCRATCH_DIR tmp;
  ASSERT_EQ(RunShell(std::string("cp ") + MERIDAX_BIN + " " + tmp.Dir()).status, 0);
  const std::vector<std::string> copies = DamagedCopies(good);
  ASSERT_GT(copies.size(), 2000u);
  const char* args[] = {"/D:12-25-91", "/?", "", "/Q /D:2-29-2000"};
  for (std::size_t i = 0; i < copies.size(); ++i) {
    WriteFileBytes(tmp.Path("MERIDAX.DAT"), copies[i]);
    const std::string cmd = "cd '" + tmp.Dir() +
                            "' && LC_ALL=C.UTF-8 timeout -s KILL 1 ./meridax " + args[i % 4] +
                            " </dev/null >/dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "copy " << i;
    const int status = WEXITSTATUS(raw);
    // timeout reports a killed program as 128 + 9; the viewer's own are 0 to 2.
    ASSERT_LE(status, 2) << "copy " << i << " with " << args[i % 4];
  }
}

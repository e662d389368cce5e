#include "caldat/check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "caldat/output.h"
#include "caldata/caldata.h"
#include "caldata/check.h"
#include "system/diagnostics.h"
#include "system/platform.h"

namespace {

// A data file's bytes read from its stream, a range at a time.
class FILE_BYTES final : public DATA_BYTES {
 public:
  FILE_BYTES(std::FILE* f, std::int64_t size) : F(f), Bytes(size) {}
  std::int64_t Size() const override { return Bytes; }
  bool Read(std::int64_t offset, std::size_t n, std::string& out,
            std::string& reason) const override {
    out.resize(n);
    errno = 0;
    if (std::fseek(F, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(out.data(), 1, n, F) != n) {
      reason = std::ferror(F) || errno != 0 ? std::strerror(errno != 0 ? errno : EIO)
                                            : "the file ended early (it changed while read)";
      return false;
    }
    return true;
  }

 private:
  std::FILE* F;
  std::int64_t Bytes;
};

}  // namespace

int CheckCommand(const std::string& file, bool exact) {
  std::string why;
  std::FILE* f = OpenDataFile(file, why);
  if (f == nullptr) return Fail(CannotReadDataFile(file, why));
  const std::int64_t size = StreamSize(f);
  CHECK_RESULT r;
  if (size < 0) {
    r.unreadable = std::strerror(errno != 0 ? errno : EIO);
  } else {
    r = CheckDataFile(FILE_BYTES(f, size));
  }
  std::fclose(f);
  if (!r.unreadable.empty()) return Fail(CannotReadDataFile(file, r.unreadable));
  if (!r.summary.empty()) Out(Escape(file) + "\n" + r.summary);
  for (const auto& fault : r.faults) Report(Quote(file) + ": " + fault);
  for (const auto& note : r.notes) Report(Quote(file) + ": note: " + note);
  if (!r.faults.empty() || (exact && !r.notes.empty())) return EXIT_FAILED;
  if (r.notes.empty()) {
    Out("no faults found\n");
  } else {
    Out("no faults found; " + std::to_string(r.notes.size()) +
        (r.notes.size() == 1 ? " note tells" : " notes tell") +
        " how it differs from what caldat writes\n");
  }
  return EXIT_OK;
}

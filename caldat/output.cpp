#include "caldat/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "system/diagnostics.h"
#include "system/platform.h"

namespace {
int FirstError = 0;  // the errno of the first failed write
}  // namespace

void Out(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
    NoteOutputError(errno != 0 ? errno : EIO);
}

void NoteOutputError(int e) {
  if (FirstError == 0) FirstError = e;
}

int FinishOutput(int status) {
  // What CLI11 printed went through std::cout, which shares stdout's buffer.
  errno = 0;
  std::cout.flush();
  if (!std::cout) NoteOutputError(errno != 0 ? errno : EIO);
  std::string reason;
  if (!FinishStandardOutput(reason) && FirstError == 0)
    return Fail(CannotWriteStandardOutput(reason));
  if (FirstError != 0) return Fail(CannotWriteStandardOutput(std::strerror(FirstError)));
  return status;
}

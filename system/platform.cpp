// The parts of the platform layer that every system shares: the locale's
// character set and the console.
#include "system/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "caldata/caldata.h"
#include "caldata/cp437.h"

bool IsUtf8Locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') continue;
    // language_territory.codeset@modifier: look at the codeset alone.
    const char* dot = std::strchr(v, '.');
    if (dot == nullptr) return false;
    std::string codeset;
    for (const char* p = dot + 1; *p != '\0' && *p != '@'; ++p)
      if (*p != '-' && *p != '_') codeset.push_back(static_cast<char>(*p | 0x20));
    return codeset == "utf8";
  }
  return false;
}

CONSOLE::CONSOLE(std::FILE* out, std::FILE* in, bool utf8)
    : Out(out), In(in), Sink(nullptr), Utf8(utf8), ControlsShown(false), Error(0), Used(0) {}

CONSOLE::CONSOLE(std::string& sink, std::FILE* in, bool utf8)
    : Out(nullptr), In(in), Sink(&sink), Utf8(utf8), ControlsShown(false), Error(0), Used(0) {}

CONSOLE::~CONSOLE() { Flush(); }

void CONSOLE::Write(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Put(s[i]);
}

void CONSOLE::WriteText(const char* s, std::size_t n) {
  if (!ControlsShown) {
    Write(s, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (IsControl(b) && b != '\t') {
      if (Utf8) {
        PutUnicode(Cp437ControlGlyph(b));
      } else {
        Put('?');
      }
    } else {
      Put(s[i]);
    }
  }
}

void CONSOLE::PrintText(const char* s) {
  if (s != nullptr) WriteText(s, std::strlen(s));
}

void CONSOLE::Print(const char* s) {
  if (s == nullptr) return;
  for (; *s != '\0'; ++s) Put(*s);
}

void CONSOLE::Repeat(char c, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Put(c);
}

void CONSOLE::PutHighByteUtf8(unsigned char b) { PutUnicode(Cp437ToUnicode(b)); }

void CONSOLE::PutUnicode(char32_t cp) {
  char u[4];
  const std::size_t n = EncodeUtf8(cp, u);
  if (Used + n > sizeof Buf) Flush();
  std::memcpy(Buf + Used, u, n);
  Used += n;
}

int CONSOLE::GetChar() {
  Flush();
  return In != nullptr ? std::getc(In) : EOF;
}

void CONSOLE::Flush() {
  if (Sink != nullptr) {
    Sink->append(Buf, Used);
  } else if (Out != nullptr) {
    const int e = WriteOutput(Out, Buf, Used);
    if (e != 0 && Error == 0) Error = e;
  }
  Used = 0;
}

bool ReadAll(std::FILE* f, std::size_t limit, std::string& out, std::string& reason) {
  out.clear();
  char buf[65536];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    if (n > limit - out.size()) {
      reason = "larger than " + std::to_string(limit) + " bytes";
      return false;
    }
    out.append(buf, n);
    if (n < sizeof buf) break;
  }
  if (std::ferror(f)) {
    reason = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

bool FinishStandardOutput(std::string& reason) {
  errno = 0;
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
  const int e = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (failed || !closed) {
    reason = std::strerror(failed ? (e != 0 ? e : EIO) : (errno != 0 ? errno : EIO));
    return false;
  }
  return true;
}

#include "meridax/platform.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "caldata/cp437.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#define MERIDAX_POSIX 1
#endif

namespace {

std::string DirOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

#ifdef MERIDAX_POSIX
// Returns the real path of `path`, or "" when it cannot be resolved.
std::string RealPath(const std::string& path) {
  char* r = realpath(path.c_str(), nullptr);
  if (r == nullptr) return std::string();
  std::string s(r);
  std::free(r);
  return s;
}
#endif

}  // namespace

std::string GetProgramDir(const char* argv0) {
#ifdef MERIDAX_POSIX
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) return DirOf(std::string(exe, static_cast<std::size_t>(n)));
  if (argv0 == nullptr || *argv0 == '\0') return std::string();
  if (std::strchr(argv0, '/') != nullptr) {
    const std::string real = RealPath(argv0);
    return DirOf(real.empty() ? std::string(argv0) : real);
  }
  // Started through PATH: find the entry that holds it.
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::string();
  const std::string dirs(path);
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry means the current folder.
    std::string candidate(end > start ? std::string_view(dirs).substr(start, end - start) : ".");
    candidate += '/';
    candidate += argv0;
    if (access(candidate.c_str(), X_OK) == 0) {
      const std::string real = RealPath(candidate);
      return DirOf(real.empty() ? candidate : real);
    }
    start = end + 1;
  }
  return std::string();
#else
  const std::string p = argv0 != nullptr ? argv0 : "";
  const std::size_t sep = p.find_last_of("/\\");
  return sep == std::string::npos ? std::string() : p.substr(0, sep + 1);
#endif
}

date GetToday() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef MERIDAX_POSIX
  localtime_r(&now, &tm);
#else
  tm = *std::localtime(&now);
#endif
  date d;
  d.da_year = static_cast<std::int16_t>(tm.tm_year + 1900);
  d.da_mon = static_cast<std::int8_t>(tm.tm_mon + 1);
  d.da_day = static_cast<std::int8_t>(tm.tm_mday);
  return d;
}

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
    : Out(out), In(in), Sink(nullptr), Utf8(utf8), Used(0) {}

CONSOLE::CONSOLE(std::string& sink, std::FILE* in, bool utf8)
    : Out(nullptr), In(in), Sink(&sink), Utf8(utf8), Used(0) {}

CONSOLE::~CONSOLE() { Flush(); }

void CONSOLE::Write(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Put(s[i]);
}

void CONSOLE::Print(const char* s) {
  if (s == nullptr) return;
  for (; *s != '\0'; ++s) Put(*s);
}

void CONSOLE::Repeat(char c, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Put(c);
}

void CONSOLE::PutUpper(unsigned char b) {
  char u[4];
  const std::size_t n = EncodeUtf8(Cp437ToUnicode(b), u);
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
    if (Used != 0) std::fwrite(Buf, 1, Used, Out);
    std::fflush(Out);
  }
  Used = 0;
}

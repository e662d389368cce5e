// Everything the viewer takes from the platform: where its data file lies,
// today's date, and the console it reads from and writes to.
#ifndef MERIDAX_PLATFORM_H_
#define MERIDAX_PLATFORM_H_

#include <cstddef>
#include <cstdio>
#include <string>

#include "meridax/dates.h"

// Returns the folder of the running program, resolved to its real path, with
// a trailing "/": /proc/self/exe where the system has it, else `argv0` (or the
// PATH entry that holds it). Returns "" when it cannot be told.
std::string GetProgramDir(const char* argv0);

// Returns today's local calendar date.
date GetToday();

// Tells whether the locale's character set is UTF-8, from the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty.
bool IsUtf8Locale();

// The console: a buffered byte stream out, and characters in. Texts are code
// page 437; when `utf8` is set every byte from 0x80 up goes out in its UTF-8
// form, otherwise bytes go out as they are. Output is flushed before each
// read of a character and when the console goes.
class CONSOLE {
 public:
  CONSOLE(std::FILE* out, std::FILE* in, bool utf8);
  // Collects the output in `sink` instead of writing it (for tests).
  CONSOLE(std::string& sink, std::FILE* in, bool utf8);
  ~CONSOLE();
  CONSOLE(const CONSOLE&) = delete;
  CONSOLE& operator=(const CONSOLE&) = delete;

  // Writes one byte.
  void Put(char c) {
    if (Utf8 && static_cast<unsigned char>(c) >= 0x80) {
      PutUpper(static_cast<unsigned char>(c));
      return;
    }
    if (Used == sizeof Buf) Flush();
    Buf[Used++] = c;
  }
  // Writes `n` bytes of `s`.
  void Write(const char* s, std::size_t n);
  // Writes the NUL-terminated text `s`; null writes nothing.
  void Print(const char* s);
  // Writes `n` copies of `c`.
  void Repeat(char c, std::size_t n);
  // Flushes the output, then reads one character; EOF at the input's end.
  int GetChar();
  // Hands the buffered output on.
  void Flush();

 private:
  void PutUpper(unsigned char b);

  std::FILE* Out;
  std::FILE* In;
  std::string* Sink;
  bool Utf8;
  std::size_t Used;
  char Buf[16384];
};

#endif  // MERIDAX_PLATFORM_H_

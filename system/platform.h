// Everything the programs take from the platform: where the data file lies,
// today's date, how files are opened and replaced, and the console. The
// portable parts are in platform.cpp, the rest in one file per platform
// (platform_posix.cpp).
#ifndef SYSTEM_PLATFORM_H_
#define SYSTEM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A date as the platform reports it or as the user typed it.
struct date {
  std::int16_t da_year;  // as given; two-digit years are expanded later
  std::int8_t da_day;    // day of the month, 1-based
  std::int8_t da_mon;    // month, 1 = January
};

// The date `year`-`month`-`day`, fields named: the record's own order is
// year, day, month.
constexpr date MakeDate(int year, int month, int day) {
  return date{static_cast<std::int16_t>(year), static_cast<std::int8_t>(day),
              static_cast<std::int8_t>(month)};
}

// Returns the folder of the running program, resolved to its real path, with
// a trailing "/": /proc/self/exe where the system has it, else `argv0` (or the
// PATH entry that holds it). Returns "" when it cannot be told.
std::string GetProgramDir(const char* argv0);

// The program's arguments in UTF-8, the program's name first. On POSIX
// systems they are argv as it is. On Windows they are the command line as
// Windows holds it, in UTF-16, converted without folding any character into a
// look-alike; `argc` and `argv`, which came through the ANSI code page, are
// not used. False with `reason`, one line naming the argument, when an
// argument is not valid UTF-16 (an unpaired surrogate).
bool GetArgsUtf8(int argc, char** argv, std::vector<std::string>& args, std::string& reason);

// The environment variable `name` (ASCII) in UTF-8, or nothing when it is not
// set. On Windows it is read as UTF-16 and converted without folding; a value
// that is not valid UTF-16 comes back in a form (its unpaired surrogates
// encoded as if they were characters) that no file function accepts, so that
// it can be shown but never opens a file of another name.
std::optional<std::string> GetEnv(const char* name);

// Writes `text`, a message in UTF-8 that ends with its newline, to `err`: to a
// Windows console through the wide-character interface, so that every
// character shows as typed; anywhere else as it is. Returns 0, or the errno of
// the failure.
int WriteMessage(std::FILE* err, std::string_view text);

// Returns today's local calendar date.
date GetToday();

// Tells whether the console's texts go out in UTF-8: on POSIX systems when
// the locale says so; on Windows never, as a console there gets its
// characters through the wide-character interface instead.
bool OutputIsUtf8();

// Tells whether standard output is a terminal (a console on Windows).
bool StdoutIsTerminal();

// Writes `n` bytes of console output to `out` and flushes it. Where `out` is
// a Windows console, the bytes are taken as code page 437 and shown as their
// characters; anywhere else they go out as they are. Returns 0, or the errno
// of the failure.
int WriteOutput(std::FILE* out, const char* buf, std::size_t n);

// File names are UTF-8 everywhere; on Windows they are turned into UTF-16 for
// the wide file functions, absolute in the \\?\ form, so that a path longer
// than MAX_PATH opens too. A name that is not valid UTF-8 opens nothing there.

// Opens the data file `path` for reading. Never waits: a FIFO, a device or a
// directory is refused, and so is a file larger than any data file can be.
// Returns the stream, or null with `reason` set to a short phrase.
std::FILE* OpenDataFile(const std::string& path, std::string& reason);

// Opens an input that is read whole: a regular file or a pipe, or standard
// input for "-". Refuses directories and devices. Null with `reason` on
// failure.
std::FILE* OpenInputFile(const std::string& path, std::string& reason);

// Reads all of `f` into `out`, failing with `reason` once it holds more than
// `limit` bytes or a read fails. Does not close `f`.
bool ReadAll(std::FILE* f, std::size_t limit, std::string& out, std::string& reason);

// Makes sure descriptors 0, 1 and 2 are open, so that no file the program
// opens takes their place; a closed standard output stays unwritable.
void GuardStandardStreams();

// Flushes and closes standard output; false with `reason` when anything
// written to it since the start could not be delivered.
bool FinishStandardOutput(std::string& reason);

// Replaces a file safely: the new content goes to a private temporary file
// beside the target, which only Commit puts in the target's place. A target
// that is a symbolic link (of the caller's own) is followed and the link
// kept; one that exists and is not a regular file is refused. The replaced
// file keeps its mode, and its owner where the caller may set it. Until
// Commit, and on every failure, the temporary file is removed, also when the
// program is ended by SIGINT, SIGTERM or SIGHUP; the target stays untouched.
// Once created, the temporary file is reached only through its descriptor
// and the folder held open, never by a name someone else could redirect.
class REPLACEMENT {
 public:
  REPLACEMENT();
  ~REPLACEMENT();
  REPLACEMENT(const REPLACEMENT&) = delete;
  REPLACEMENT& operator=(const REPLACEMENT&) = delete;

  // Looks at `target` and creates the temporary file; false with `reason`.
  bool Begin(const std::string& target, std::string& reason);
  // A new stream on the temporary file, open for writing and seeking, for the
  // caller to write and close; null with `reason`.
  std::FILE* Stream(std::string& reason);
  // After the stream was written and closed: gives the file its mode and
  // owner, syncs it to disk and renames it over the target; false with
  // `reason`, and the target untouched.
  bool Commit(std::string& reason);
  // Removes the temporary file; the target stays as it was.
  void Abandon();

 private:
  int DirFd;            // POSIX: the target's folder, held open
  int Fd;               // the temporary file
  std::string Base;     // POSIX: the target's name in DirFd; Windows: its full path
  std::string TmpName;  // POSIX: the temporary name in DirFd; Windows: its full path
  bool Exists;          // the target exists: keep what follows
  unsigned Mode;        // POSIX: permission bits; Windows: file attributes
  unsigned Uid;
  unsigned Gid;
};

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
      PutHighByteUtf8(static_cast<unsigned char>(c));
      return;
    }
    if (Used == sizeof Buf) Flush();
    Buf[Used++] = c;
  }
  // Writes `n` bytes of `s`.
  void Write(const char* s, std::size_t n);
  // Writes `n` bytes of a text from a data file: as Write, except that with
  // ShowControls set every control byte but the tab is made visible, as its
  // code page 437 glyph in UTF-8, else as '?', so that no text can steer the
  // terminal. The layout's own bytes go through Put, Write and Print.
  void WriteText(const char* s, std::size_t n);
  // The same for the NUL-terminated text `s`; null writes nothing.
  void PrintText(const char* s);
  // Makes control bytes in texts visible (off by default: the viewer writes
  // every text's bytes as they are).
  void ShowControls(bool on) { ControlsShown = on; }
  // Writes the NUL-terminated text `s`; null writes nothing.
  void Print(const char* s);
  // Writes `n` copies of `c`.
  void Repeat(char c, std::size_t n);
  // Flushes the output, then reads one character; EOF at the input's end.
  int GetChar();
  // Hands the buffered output on.
  void Flush();
  // The errno of the first write that failed, 0 while all went well.
  int WriteError() const { return Error; }

 private:
  void PutHighByteUtf8(unsigned char b);  // the byte's code page 437 character
  void PutUnicode(char32_t cp);  // in UTF-8, whatever the locale

  std::FILE* Out;
  std::FILE* In;
  std::string* Sink;
  bool Utf8;
  bool ControlsShown;
  int Error;
  std::size_t Used;
  char Buf[16384];
};

#endif  // SYSTEM_PLATFORM_H_

#include "system/diagnostics.h"

#include <cstdio>

#include "caldata/caldata.h"
#include "system/platform.h"

namespace {
const char* Name = "";
constexpr std::size_t kMaxKeyShown = 64;
}  // namespace

void SetProgramName(const char* name) { Name = name; }
const char* ProgramName() { return Name; }

std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case 0x1B:
        out += "\\e";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (IsControl(b)) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", b);
          out += hex;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::string Quote(std::string_view s) {
  std::string out = "'";
  for (const char ch : s) {
    if (ch == '\'')
      out += "\\'";
    else
      out += Escape(std::string_view(&ch, 1));
  }
  return out + "'";
}

std::string QuoteKey(std::string_view key) {
  if (key.size() <= kMaxKeyShown) return Quote(key);
  // Cut at a character's start, so no UTF-8 sequence is split.
  std::size_t cut = kMaxKeyShown;
  while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
  return Quote(key.substr(0, cut)) + "...";
}

void Report(const std::string& message, std::FILE* err) {
  // A message may show a path as typed: WriteMessage gets it to a Windows
  // console as characters.
  WriteMessage(err, std::string(Name) + ": " + message + "\n");
}

int Fail(const std::string& message) {
  Report(message);
  return EXIT_FAILED;
}

int UsageError(const std::string& message) {
  Report(message);
  WriteMessage(stderr, std::string("Try '") + Name + " --help' for more information.\n");
  return EXIT_USAGE;
}

void Warn(const std::string& file, const std::string& message) {
  Report(file + ": warning: " + message);
}

std::string CannotReadDataFile(const std::string& path, const std::string& reason) {
  return "cannot read data file " + Quote(path) + ": " + reason;
}

std::string DataFileFault(const CAL_READERS& readers, const std::string& path) {
  if (readers.Fault == CAL_READERS::NOT_DATA_FILE)
    return "not a MERIDAX data file, or a damaged one: " + Quote(path) + ": " + readers.Reason;
  return CannotReadDataFile(path, readers.Reason);
}

std::string CannotWriteStandardOutput(const std::string& reason) {
  return "cannot write standard output: " + reason;
}

#include "caldat/source.h"

#include <toml++/toml.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "caldata/caldata.h"
#include "caldata/cp437.h"

namespace {

constexpr std::size_t kMax16 = static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max());
constexpr std::size_t kMaxIndexEntries = kMax16 / TXT_NDX::kSize;

// Thrown inside the parser to stop at the first fault; never leaves this file.
struct SOURCE_FAULT {
  toml::source_position pos;
  std::string message;
};

[[noreturn]] void Fault(const toml::node& node, std::string message) {
  throw SOURCE_FAULT{node.source().begin, std::move(message)};
}

std::string Hex(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

std::string ToCp437(const toml::node& node, const std::string& what) {
  const auto* s = node.as_string();
  if (s == nullptr) Fault(node, what + " must be a string");
  const std::string& utf8 = s->get();
  if (utf8.find('\0') != std::string::npos) Fault(node, what + " holds a NUL character");
  std::string out;
  char32_t bad = 0;
  std::size_t pos = 0;
  if (!Utf8ToCp437(utf8, out, bad, pos))
    Fault(node, what + " holds the character " + Hex(bad) + ", which has no code page 437 form");
  return out;
}

const toml::array& AsArray(const toml::node& node, const std::string& what, const std::string& of) {
  const auto* a = node.as_array();
  if (a == nullptr) Fault(node, what + " must be an array of " + of);
  return *a;
}

std::vector<std::string> ToStrings(const toml::node& node, const std::string& what) {
  const toml::array& a = AsArray(node, what, "strings");
  std::vector<std::string> out;
  for (std::size_t i = 0; i < a.size(); ++i)
    out.push_back(ToCp437(a[i], what + "[" + std::to_string(i) + "]"));
  return out;
}

std::size_t TextBytes(const std::vector<std::string>& texts) {
  std::size_t n = 0;
  for (const auto& t : texts) n += t.size() + 1;
  return n;
}

std::vector<std::string> ToNames(const toml::node& node, const std::string& what, std::size_t n) {
  std::vector<std::string> names = ToStrings(node, what);
  if (names.size() != n)
    Fault(node, what + " must hold exactly " + std::to_string(n) + " names, not " +
                    std::to_string(names.size()));
  if (TextBytes(names) > kMax16)
    Fault(node, what + " take " + std::to_string(TextBytes(names)) +
                    " bytes; a names section holds at most 32767");
  return names;
}

std::vector<std::string> ToMessages(const toml::node& node) {
  std::vector<std::string> msgs = ToStrings(node, "messages");
  if (msgs.size() > kMaxIndexEntries)
    Fault(node, "messages holds " + std::to_string(msgs.size()) + " entries; at most " +
                    std::to_string(kMaxIndexEntries) + " fit");
  if (TextBytes(msgs) > kMax16)
    Fault(node,
          "messages take " + std::to_string(TextBytes(msgs)) + " bytes of text; at most 32767 fit");
  return msgs;
}

std::vector<std::vector<std::string>> ToBanner(const toml::node& node) {
  const toml::array& a = AsArray(node, "banner", "pages");
  std::vector<std::vector<std::string>> pages;
  std::size_t lines = 0;
  std::size_t text = 0;
  std::size_t last_len = 0;
  for (std::size_t p = 0; p < a.size(); ++p) {
    const std::string what = "banner[" + std::to_string(p) + "]";
    AsArray(a[p], what, "strings");
    pages.push_back(ToStrings(a[p], what));
    if (pages.back().empty()) Fault(a[p], what + " is a page without lines");
    lines += pages.back().size();
    text += TextBytes(pages.back());
    last_len = pages.back().back().size() + 1;
  }
  if (2 * pages.size() > kMax16)
    Fault(node, "banner holds " + std::to_string(pages.size()) + " pages; at most 16383 fit");
  if (lines > kMaxIndexEntries)
    Fault(node, "banner holds " + std::to_string(lines) + " lines; at most " +
                    std::to_string(kMaxIndexEntries) + " fit");
  if (text > kMax16)
    Fault(node, "banner takes " + std::to_string(text) + " bytes of text; at most 32767 fit");
  const std::size_t last_start = 2 + 2 * pages.size() + TXT_NDX::kSize * lines + text - last_len;
  if (!pages.empty() && last_start > kMax16)
    Fault(node, "banner is too large: its last line would begin at section offset " +
                    std::to_string(last_start) + ", past 32767");
  return pages;
}

std::vector<std::string> ToDays(const toml::node& node) {
  std::vector<std::string> days = ToStrings(node, "days");
  const toml::array& a = *node.as_array();
  if (days.size() > CAL_TXT::NUM_SLOTS)
    Fault(node, "days holds " + std::to_string(days.size()) + " texts; there are 366 day slots");
  std::size_t total = CAL_TXT::NDX_SIZE;
  for (std::size_t i = 0; i < days.size(); ++i) {
    if (days[i].size() >= kMax16)
      Fault(a[i], "days[" + std::to_string(i) + "] is " + std::to_string(days[i].size()) +
                      " characters long; a day text holds at most 32766");
    total += days[i].size() + 1;
  }
  if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - CAL_HDR_SIZE)
    Fault(node, "days take " + std::to_string(total) + " bytes; a data file holds at most 2 GiB");
  return days;
}

// The source rewritten in ASCII for the TOML parser, and the way back to the
// source's own columns. The parser packaged with the system reaches an
// unreachable branch on some characters beyond ASCII met outside strings, so
// it is never shown one: inside strings they become \u escapes (literal
// strings become basic ones), in comments a '?', and anywhere else they are
// an error, as TOML has no place for them there.
class ASCII_SOURCE {
 public:
  bool Convert(const std::string& doc, const std::string& path, std::string& err);
  const std::string& Text() const { return Ascii; }
  // Returns the source's column for a column of the ASCII text.
  std::size_t Column(std::size_t line, std::size_t column) const {
    if (line == 0 || line > Shifts.size()) return column;
    std::size_t orig = column;
    for (const auto& [at, extra] : Shifts[line - 1])
      if (at < column) orig -= extra;
    return orig;
  }

 private:
  void Emit(std::string_view s) {
    Ascii += s;
    OutColumn += s.size();
  }
  void EmitEscaped(char32_t cp) {
    char buf[16];
    if (cp > 0xFFFF)
      std::snprintf(buf, sizeof buf, "\\U%08X", static_cast<unsigned>(cp));
    else
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
    Emit(buf);
  }

  std::string Ascii;
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> Shifts;
  std::size_t OutColumn = 1;
};

bool ASCII_SOURCE::Convert(const std::string& doc, const std::string& path, std::string& err) {
  enum { NORMAL, COMMENT, BASIC, LITERAL, ML_BASIC, ML_LITERAL } state = NORMAL;
  const auto starts = [&doc](std::size_t i, std::string_view s) {
    return std::string_view(doc).substr(i, s.size()) == s;
  };
  // The number of quotes `q` from `i` on, at most 5: a closing delimiter with
  // the quotes of the string's content that may precede it.
  const auto run = [&doc](std::size_t i, char q) {
    std::size_t n = 0;
    while (n < 5 && i + n < doc.size() && doc[i + n] == q) ++n;
    return n;
  };
  Ascii.clear();
  Ascii.reserve(doc.size() + doc.size() / 8);
  Shifts.assign(1, {});
  OutColumn = 1;
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < doc.size();) {
    char32_t cp = 0;
    std::size_t len = DecodeUtf8(doc, i, cp);
    const auto fail = [&](const std::string& message) {
      err = path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
      return false;
    };
    if (cp == 0xFFFD && static_cast<unsigned char>(doc[i]) >= 0x80) return fail("malformed UTF-8");
    if ((cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0x7F)
      return fail("control character " + Hex(cp) + " in the source");
    const bool ascii = cp < 0x80;
    const std::size_t out_start = OutColumn;
    const char c = static_cast<char>(cp);
    std::size_t chars = 1;  // characters of the source this step takes
    switch (state) {
      case NORMAL:
        if (!ascii) return fail("unexpected character " + Hex(cp) + " outside a string");
        if (c == '#') {
          state = COMMENT;
          Emit("#");
        } else if (starts(i, "\"\"\"")) {
          state = ML_BASIC;
          len = chars = 3;
          Emit("\"\"\"");
        } else if (starts(i, "'''")) {
          state = ML_LITERAL;
          len = chars = 3;
          Emit("\"\"\"");
        } else if (c == '"') {
          state = BASIC;
          Emit("\"");
        } else if (c == '\'') {
          state = LITERAL;
          Emit("\"");
        } else {
          Emit(std::string_view(&c, 1));
        }
        break;
      case COMMENT:
        if (c == '\n') state = NORMAL;
        Emit(ascii ? std::string_view(&c, 1) : std::string_view("?"));
        break;
      case BASIC:
      case ML_BASIC:
        if (!ascii) {
          EmitEscaped(cp);
        } else if (c == '\\') {
          if (i + 1 < doc.size() && static_cast<unsigned char>(doc[i + 1]) >= 0x80)
            return fail("invalid escape sequence");
          len = chars = i + 1 < doc.size() ? 2 : 1;
          Emit(std::string_view(doc).substr(i, len));
        } else if (state == ML_BASIC && starts(i, "\"\"\"")) {
          len = chars = run(i, '"');
          state = NORMAL;
          Emit(std::string_view(doc).substr(i, len));
        } else {
          if (state == BASIC && (c == '"' || c == '\n')) state = NORMAL;
          Emit(std::string_view(&c, 1));
        }
        break;
      case LITERAL:
      case ML_LITERAL:
        if (!ascii) {
          EmitEscaped(cp);
        } else if (c == '\\') {
          Emit("\\\\");
        } else if (c == '"') {
          Emit("\\\"");
        } else if (state == ML_LITERAL && starts(i, "'''")) {
          len = chars = run(i, '\'');
          for (std::size_t k = 3; k < len; ++k) Emit("'");
          Emit("\"\"\"");
          state = NORMAL;
        } else if (state == LITERAL && c == '\'') {
          Emit("\"");
          state = NORMAL;
        } else {
          if (state == LITERAL && c == '\n') state = NORMAL;
          Emit(std::string_view(&c, 1));
        }
        break;
    }
    // An escape takes more columns than the character it stands for.
    if (OutColumn - out_start > chars)
      Shifts.back().emplace_back(out_start, OutColumn - out_start - chars);
    for (std::size_t k = i; k < i + len; ++k) {
      if (doc[k] == '\n') {
        ++line;
        column = 1;
        Shifts.emplace_back();
        OutColumn = 1;
      } else if ((static_cast<unsigned char>(doc[k]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    i += len;
  }
  return true;
}

}  // namespace

bool ParseSource(const std::string& doc, const std::string& path, SOURCE& src, std::string& err) {
  src = SOURCE{};
  ASCII_SOURCE ascii;
  if (!ascii.Convert(doc, path, err)) return false;
  const auto where = [&](const toml::source_position& pos) {
    return path + ":" + std::to_string(pos.line) + ":" +
           std::to_string(ascii.Column(pos.line, pos.column)) + ": ";
  };
  toml::table tbl;
  try {
    tbl = toml::parse(ascii.Text(), path);
  } catch (const toml::parse_error& e) {
    err = where(e.source().begin) + std::string(e.description());
    return false;
  }
  try {
    for (auto&& [key, node] : tbl) {
      const std::string_view k = key.str();
      if (k == "notice") {
        src.notice = ToCp437(node, "notice");
        if (src.notice.size() >= CAL_NOTICE_SIZE)
          Fault(node, "notice is " + std::to_string(src.notice.size()) +
                          " characters long; at most 127 fit");
      } else if (k == "weekdays") {
        src.weekdays = ToNames(node, "weekdays", DAYS_OF_WEEK::N);
      } else if (k == "months") {
        src.months = ToNames(node, "months", MONTH_NAMES::N);
      } else if (k == "messages") {
        src.messages = ToMessages(node);
      } else if (k == "banner") {
        src.banner = ToBanner(node);
      } else if (k == "days") {
        src.days = ToDays(node);
      } else {
        throw SOURCE_FAULT{key.source().begin, "unknown key '" + std::string(k) + "'"};
      }
    }
  } catch (const SOURCE_FAULT& f) {
    err = where(f.pos) + f.message;
    return false;
  }
  return true;
}

namespace {

// A TOML basic string holding code page 437 text `s` in UTF-8.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (b < 0x20 || b == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", b);
          out += buf;
        } else {
          out += Cp437ToUtf8(std::string_view(&ch, 1));
        }
    }
  }
  return out + "\"";
}

// Writes `key = [...]` one text a line; with `numbered`, each line ends in a
// comment that gives the text's number, as the data set's own source does.
void PutList(std::string& out, const char* key, const std::vector<std::string>& texts,
             bool numbered) {
  out += key;
  out += " = [\n";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    out += "  " + Quote(texts[i]) + ",";
    if (numbered) out += "  # " + std::to_string(i);
    out += "\n";
  }
  out += "]\n";
}

}  // namespace

std::string FormatSource(const SOURCE& src) {
  std::string out =
      "# MERIDAX data file source: build it with 'caldat build FILE -o MERIDAX.DAT'.\n";
  out += "notice = " + Quote(src.notice) + "\n";
  if (src.weekdays) PutList(out, "\nweekdays", *src.weekdays, false);
  if (src.months) PutList(out, "\nmonths", *src.months, false);
  if (src.messages) PutList(out, "\nmessages", *src.messages, true);
  if (src.banner) {
    out += "\nbanner = [\n";
    for (const auto& page : *src.banner) {
      out += "  [\n";
      for (const auto& line : page) out += "    " + Quote(line) + ",\n";
      out += "  ],\n";
    }
    out += "]\n";
  }
  if (src.days)
    PutList(out, "\n# One text per day of the year, slot 0 (1 January) first.\ndays", *src.days,
            true);
  return out;
}

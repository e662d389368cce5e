#include "caldat/ascii_source.h"

#include <cstdio>
#include <string_view>

#include "caldata/cp437.h"

std::string DescribeChar(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  std::string s = buf;
  const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029;
  if (!control && cp != 0xFFFD && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF) {
    char u[4];
    s += " '";
    s.append(u, EncodeUtf8(cp, u));
    s += "'";
  }
  return s;
}

void ASCII_SOURCE::EmitEscaped(char32_t cp) {
  char buf[16];
  if (cp > 0xFFFF)
    std::snprintf(buf, sizeof buf, "\\U%08X", static_cast<unsigned>(cp));
  else
    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
  Emit(buf);
}

std::size_t ASCII_SOURCE::Column(std::size_t line, std::size_t column) const {
  if (line == 0 || line > Shifts.size()) return column;
  std::size_t orig = column;
  for (const auto& [at, extra] : Shifts[line - 1])
    if (at < column) orig -= extra;
  return orig;
}

const std::vector<SOURCE_POS>* ASCII_SOURCE::CharPlaces(std::size_t line,
                                                        std::size_t column) const {
  const auto it = Places.find({line, column});
  return it == Places.end() ? nullptr : &it->second;
}

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool ASCII_SOURCE::Convert(const std::string& doc, const std::string& path, std::string& err) {
  enum { NORMAL, COMMENT, BASIC, LITERAL, ML_BASIC, ML_LITERAL } state = NORMAL;
  const auto starts = [&doc](std::size_t i, std::string_view s) {
    return std::string_view(doc).substr(i, s.size()) == s;
  };
  // The number of quotes `q` from `i` on, at most 6: a closing delimiter with
  // the (at most two) quotes of the string's content that may precede it,
  // and one more to tell a run that is too long.
  const auto run = [&doc](std::size_t i, char q) {
    std::size_t n = 0;
    while (n < 6 && i + n < doc.size() && doc[i + n] == q) ++n;
    return n;
  };
  Ascii.clear();
  Ascii.reserve(doc.size() + doc.size() / 8);
  Shifts.assign(1, {});
  Places.clear();
  OutColumn = 1;
  std::vector<SOURCE_POS>* chars = nullptr;  // the places of the open string
  bool first_newline = false;  // a newline right after """ or ''' is no part of the value
  bool trimming = false;       // after a line-ending backslash in a multi-line basic string
  std::size_t line = 1, column = 1;
  std::size_t i = 0;
  if (starts(0, "\xEF\xBB\xBF")) i = 3;  // one leading byte-order mark
  while (i < doc.size()) {
    char32_t cp = 0;
    std::size_t len = DecodeUtf8(doc, i, cp);
    const auto fail = [&](const std::string& message) {
      err = path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
      return false;
    };
    if (cp == 0xFFFD && static_cast<unsigned char>(doc[i]) >= 0x80) return fail("malformed UTF-8");
    if ((cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0x7F)
      return fail("control character " + DescribeChar(cp) + " in the source");
    if (cp == 0xFEFF) return fail("a byte-order mark may only begin the source");
    const bool ascii = cp < 0x80;
    const std::size_t out_start = OutColumn;
    const char c = static_cast<char>(cp);
    std::size_t consumed = 1;  // characters of the source this step takes
    const SOURCE_POS here{line, column};
    // Records one character of the open string's value, at this place.
    const auto value_char = [&] {
      if (chars != nullptr) chars->push_back(here);
    };
    const auto open = [&](const char* delim, bool multi) {
      chars = &Places[{line, OutColumn}];
      first_newline = multi;
      Emit(delim);
    };
    const auto close = [&] {
      state = NORMAL;
      chars = nullptr;
    };
    if (first_newline && (state == ML_BASIC || state == ML_LITERAL)) {
      first_newline = false;
      if (c == '\n' || starts(i, "\r\n")) {
        if (c == '\r') len = consumed = 2;
        Emit(std::string_view(doc).substr(i, len));
        goto advance;
      }
    }
    if (trimming) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        Emit(std::string_view(&c, 1));
        goto advance;
      }
      trimming = false;
    }
    // Inside any string, a character beyond ASCII becomes its escape.
    if (!ascii && state != NORMAL && state != COMMENT) {
      value_char();
      EmitEscaped(cp);
      goto advance;
    }
    switch (state) {
      case NORMAL:
        if (!ascii) return fail("unexpected character " + DescribeChar(cp) + " outside a string");
        if (c == '#') {
          state = COMMENT;
          Emit("#");
        } else if (starts(i, "\"\"\"")) {
          state = ML_BASIC;
          len = consumed = 3;
          open("\"\"\"", true);
        } else if (starts(i, "'''")) {
          state = ML_LITERAL;
          len = consumed = 3;
          open("\"\"\"", true);
        } else if (c == '"') {
          state = BASIC;
          open("\"", false);
        } else if (c == '\'') {
          state = LITERAL;
          open("\"", false);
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
        if (c == '\\') {
          const char next = i + 1 < doc.size() ? doc[i + 1] : '\0';
          if (static_cast<unsigned char>(next) >= 0x80) return fail("invalid escape sequence");
          len = consumed = i + 1 < doc.size() ? 2 : 1;
          if (state == ML_BASIC && (next == ' ' || next == '\t' || next == '\n' || next == '\r')) {
            trimming = true;  // a line-ending backslash: no character of the value
          } else {
            value_char();
            // \uXXXX and \UXXXXXXXX are one character; the parser checks them.
            const std::size_t digits = next == 'u' ? 4 : next == 'U' ? 8 : 0;
            std::size_t k = 0;
            while (k < digits && i + 2 + k < doc.size() && IsHex(doc[i + 2 + k])) ++k;
            len = consumed = len + k;
          }
          Emit(std::string_view(doc).substr(i, len));
        } else if (state == ML_BASIC && starts(i, "\"\"\"")) {
          len = consumed = run(i, '"');
          if (len == 6) return fail("a multi-line string closes with at most five quotes");
          for (std::size_t k = 3; k < len; ++k) value_char();
          close();
          Emit(std::string_view(doc).substr(i, len));
        } else {
          if (state == BASIC && (c == '"' || c == '\n')) {
            close();
          } else if (!(c == '\r' && starts(i, "\r\n"))) {
            value_char();  // a CR LF line end is one character of the value
          }
          Emit(std::string_view(&c, 1));
        }
        break;
      case LITERAL:
      case ML_LITERAL:
        if (c == '\\') {
          value_char();
          Emit("\\\\");
        } else if (c == '"') {
          value_char();
          Emit("\\\"");
        } else if (state == ML_LITERAL && starts(i, "'''")) {
          len = consumed = run(i, '\'');
          if (len == 6) return fail("a multi-line string closes with at most five quotes");
          for (std::size_t k = 3; k < len; ++k) {
            value_char();
            Emit("'");
          }
          Emit("\"\"\"");
          close();
          // Rewritten, a quote right after the string would join its closing
          // quotes; in TOML nothing may follow a value that way.
          if (i + len < doc.size() && (doc[i + len] == '"' || doc[i + len] == '\'')) {
            column += len;
            return fail("unexpected quote after a string");
          }
        } else if (state == LITERAL && c == '\'') {
          Emit("\"");
          close();
        } else {
          if (state == LITERAL && c == '\n') {
            close();
          } else if (!(c == '\r' && starts(i, "\r\n"))) {
            value_char();
          }
          Emit(std::string_view(&c, 1));
        }
        break;
    }
  advance:
    // An escape takes more columns than the character it stands for.
    if (OutColumn - out_start > consumed)
      Shifts.back().emplace_back(out_start, OutColumn - out_start - consumed);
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

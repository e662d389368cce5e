// The authoring source rewritten in ASCII for the TOML parser.
//
// The TOML parser packaged with the system reaches an unreachable branch on
// some characters beyond ASCII met outside strings, so it is never shown one:
// inside strings they become \u escapes (literal strings become basic ones),
// in comments a '?', and anywhere else they are an error, as TOML has no
// place for them there. The rewrite also reads the source strictly: one
// leading byte-order mark is skipped, malformed UTF-8 (overlong forms,
// surrogates, cut sequences) and raw control characters are refused, and it
// keeps, for every string, where each of its characters stood in the source,
// so a fault in a string's content is reported at the character itself.
#ifndef CALDAT_ASCII_SOURCE_H_
#define CALDAT_ASCII_SOURCE_H_

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A place in the source: 1-based line, and column counted in characters.
struct SOURCE_POS {
  std::size_t line;
  std::size_t column;
};

class ASCII_SOURCE {
 public:
  // Rewrites `doc`, read from `path`. Returns false with `err` set to
  // "PATH:LINE:COLUMN: message" at the first fault.
  bool Convert(const std::string& doc, const std::string& path, std::string& err);
  const std::string& Text() const { return Ascii; }

  // Returns the source's column for a column of the ASCII text.
  std::size_t Column(std::size_t line, std::size_t column) const;

  // For the string whose opening quote stands at `line`:`column` of the ASCII
  // text, the source place of each character of its value, in order; null
  // when no string begins there.
  const std::vector<SOURCE_POS>* CharPlaces(std::size_t line, std::size_t column) const;

 private:
  void Emit(std::string_view s) {
    Ascii += s;
    OutColumn += s.size();
  }
  void EmitEscaped(char32_t cp);

  std::string Ascii;
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> Shifts;
  std::size_t OutColumn = 1;
  std::map<std::pair<std::size_t, std::size_t>, std::vector<SOURCE_POS>> Places;
};

// "U+20AC", and the character itself after it when it can be shown:
// "U+20AC '€'". Control characters are never shown.
std::string DescribeChar(char32_t cp);

#endif  // CALDAT_ASCII_SOURCE_H_

// The day box as the viewer prints it in code page 437, written out by hand
// for tests to compare against.
#ifndef TESTING_BOX_H_
#define TESTING_BOX_H_

#include <string>
#include <vector>

inline const std::string kBoxTop = "\xDA" + std::string(47, '\xC4') + "\xBF\n";
inline const std::string kBoxBottom = "\xC0" + std::string(47, '\xC4') + "\xD9\n";
inline const std::string kBoxEmptyRow = "\xB3" + std::string(47, ' ') + "\xB3\n";

// One text row: the text, padded with spaces to the box's 45 columns.
inline std::string BoxRow(const std::string& text) {
  return "\xB3 " + text + std::string(text.size() < 45 ? 45 - text.size() : 0, ' ') + " \xB3\n";
}

// The whole box: two newlines, the frame around the date line, the empty
// row and the rows of the day text, and one more newline.
inline std::string Box(const std::string& dateline, const std::vector<std::string>& rows) {
  std::string s = "\n\n" + kBoxTop + BoxRow(dateline) + kBoxEmptyRow;
  for (const auto& r : rows) s += BoxRow(r);
  return s + kBoxBottom + "\n";
}

#endif  // TESTING_BOX_H_

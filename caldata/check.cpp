#include "caldata/check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "caldata/caldata.h"
#include "caldata/coding.h"
#include "caldata/cp437.h"

namespace {

// Code page 437 text `t` in UTF-8 for the terminal, with every control byte
// written as an escape (\t, \n, \r, \xNN) so that none reaches it raw.
std::string ShowText(std::string_view t) {
  std::string out;
  for (const char ch : t) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\t') {
      out += "\\t";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else if (IsControl(b)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += Cp437ToUtf8(std::string_view(&ch, 1));
    }
  }
  return out;
}

// Names the first control character of `t` (a tab passes when `tabs`), or "".
std::string ControlFault(std::string_view t, bool tabs, const std::string& what) {
  for (const char ch : t) {
    const auto b = static_cast<unsigned char>(ch);
    if (IsControl(b) && !(b == '\t' && tabs)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", b);
      return what + " holds the control byte " + hex + ": \"" + ShowText(t) + "\"";
    }
  }
  return "";
}

// Walks one indexed text inside a section's bytes; returns a fault or "".
std::string CheckText(const std::string& sect, std::int32_t first_text, const TXT_NDX& e,
                      const std::string& what, bool tabs = false) {
  if (e.len < 1) return what + " has length " + std::to_string(e.len);
  if (e.offset < first_text ||
      static_cast<std::int64_t>(e.offset) + e.len > static_cast<std::int64_t>(sect.size()))
    return what + " lies outside its section (offset " + std::to_string(e.offset) + ", length " +
           std::to_string(e.len) + ")";
  const std::string_view t(sect.data() + e.offset, static_cast<std::size_t>(e.len));
  if (t.back() != '\0') return what + " does not end in a NUL";
  if (t.find('\0') != t.size() - 1) return what + " holds a NUL before its end";
  return ControlFault(t.substr(0, t.size() - 1), tabs, what);
}

TXT_NDX EntryAt(const std::string& sect, std::size_t pos) {
  TXT_NDX e{};
  e.DecodeFrom(reinterpret_cast<const std::uint8_t*>(sect.data()) + pos);
  return e;
}

std::int16_t Le16At(const std::string& sect, std::size_t pos) {
  return GetLE16(reinterpret_cast<const std::uint8_t*>(sect.data()) + pos);
}

// Each checker below looks at one section's bytes, adds what is wrong to
// `faults`, and returns the section's line of the summary.

std::string CheckNames(const std::string& sect, int n, const std::string& what,
                       std::vector<std::string>& faults) {
  if (sect.size() < 2) {
    faults.push_back(what + " section is shorter than its count");
    return "?";
  }
  const std::int16_t l = Le16At(sect, 0);
  if (l < 0 || static_cast<std::size_t>(l) + 2 != sect.size()) {
    faults.push_back(what + " section counts " + std::to_string(l) + " bytes of names but holds " +
                     std::to_string(sect.size() - 2));
    return "?";
  }
  std::string shown;
  std::size_t pos = 2;
  for (int i = 0; i < n; ++i) {
    const std::size_t end = sect.find('\0', pos);
    if (end == std::string::npos) {
      faults.push_back(what + " section holds " + std::to_string(i) + " names, not " +
                       std::to_string(n));
      return "?";
    }
    const std::string name = sect.substr(pos, end - pos);
    const std::string f = ControlFault(name, false, what + " " + std::to_string(i));
    if (!f.empty()) faults.push_back(f);
    shown += (i ? " " : "") + ShowText(name);
    pos = end + 1;
  }
  if (pos != sect.size())
    faults.push_back(what + " section has " + std::to_string(sect.size() - pos) +
                     " bytes after its last name");
  return shown;
}

// The writing side's layout of indexed texts: each right after the one
// before, from the first text's place to the end of the section. Anything
// else (texts shared, overlapping, out of order, or bytes no entry refers
// to) cannot come back through a dump and a build, and is a fault.
struct TEXT_LAYOUT {
  explicit TEXT_LAYOUT(std::int64_t first_text) : Expected(first_text) {}
  // Takes the next text, `e`, named `name`.
  void Next(const TXT_NDX& e, const std::string& name, std::vector<std::string>& faults) {
    if (LaidOut && e.offset != Expected) {
      faults.push_back(name + " lies at offset " + std::to_string(e.offset) + ", not " +
                       std::to_string(Expected) +
                       " right after the text before it (texts shared, overlapping or apart)");
      LaidOut = false;
    }
    Expected = static_cast<std::int64_t>(e.offset) + e.len;
  }
  // A text that could not be checked: the layout is not judged further.
  void Broken() { LaidOut = false; }
  // After the last text, the section of `size` bytes must end.
  void End(std::size_t size, const std::string& what, std::vector<std::string>& faults) const {
    if (LaidOut && Expected != static_cast<std::int64_t>(size))
      faults.push_back(what + " section has " +
                       std::to_string(static_cast<std::int64_t>(size) - Expected) +
                       " bytes after its last text that no entry refers to");
  }
  std::int64_t Expected;
  bool LaidOut = true;
};

// Checks `n` index entries from `ndx_at` on, whose texts begin at
// `first_text`, laid out as TEXT_LAYOUT demands. `tabs` tells which texts
// may hold a tab.
void CheckIndex(const std::string& sect, std::size_t ndx_at, std::int64_t n,
                std::int32_t first_text, const std::string& what, std::vector<std::string>& faults,
                bool (*tabs)(std::int64_t)) {
  TEXT_LAYOUT layout(first_text);
  for (std::int64_t i = 0; i < n; ++i) {
    const TXT_NDX e = EntryAt(sect, ndx_at + static_cast<std::size_t>(TXT_NDX::kSize * i));
    const std::string name = what + " " + std::to_string(i);
    const std::string f = CheckText(sect, first_text, e, name, tabs(i));
    if (!f.empty()) {
      faults.push_back(f);
      layout.Broken();
      continue;
    }
    layout.Next(e, name, faults);
  }
  layout.End(sect.size(), what, faults);
}

bool AnyLine(std::int64_t) { return true; }

std::string CheckMessages(const std::string& sect, std::vector<std::string>& faults) {
  if (sect.size() < 2) {
    faults.push_back("message section is shorter than its count");
    return "?";
  }
  const std::int16_t n = Le16At(sect, 0);
  const auto first = static_cast<std::int32_t>(MsgTextStart(n));
  if (n < 0 || !MsgsFit(n, 0) || static_cast<std::size_t>(first) > sect.size()) {
    faults.push_back("message section counts " + std::to_string(n) +
                     " messages, more than it can index");
    return "?";
  }
  CheckIndex(sect, 2, n, first, "message", faults, IsHelpMsg);
  if (!MsgsFit(n, static_cast<std::int64_t>(sect.size()) - first))
    faults.push_back("message section holds " + std::to_string(sect.size() - first) +
                     " bytes of text, more than one table can");
  return std::to_string(n);
}

std::string CheckBanner(const std::string& sect, std::vector<std::string>& faults) {
  if (sect.size() < 2) {
    faults.push_back("banner section is shorter than its page count");
    return "?";
  }
  const std::int16_t p = Le16At(sect, 0);
  if (p < 0 || p > CAL_MAX_PAGES || static_cast<std::size_t>(BannerNdxStart(p)) > sect.size()) {
    faults.push_back("banner section counts " + std::to_string(p) + " pages, more than it holds");
    return "?";
  }
  std::int64_t m = 0;
  for (std::int16_t i = 0; i < p; ++i) {
    const std::int16_t lines = Le16At(sect, 2 + 2 * static_cast<std::size_t>(i));
    if (lines < 0) {
      faults.push_back("banner page " + std::to_string(i) + " counts " + std::to_string(lines) +
                       " lines");
      return "?";
    }
    // The writing side begins every page with a line.
    if (lines == 0) faults.push_back("banner page " + std::to_string(i) + " has no lines");
    m += lines;
  }
  const std::int64_t first = BannerTextStart(p, m);
  if (m > CAL_MAX_NDX_ENTRIES || first > static_cast<std::int64_t>(sect.size())) {
    faults.push_back("banner section counts " + std::to_string(m) +
                     " lines, more than it can index");
    return "?";
  }
  CheckIndex(sect, static_cast<std::size_t>(BannerNdxStart(p)), m, static_cast<std::int32_t>(first),
             "banner line", faults, AnyLine);
  const std::int64_t last_len =
      m > 0 ? EntryAt(sect, static_cast<std::size_t>(BannerTextStart(p, m - 1))).len : 0;
  if (!BannerFits(p, m, static_cast<std::int64_t>(sect.size()) - first, last_len))
    faults.push_back("banner section is larger than a banner can be: its last line begins past " +
                     std::to_string(CAL_MAX_BLOCK));
  return std::to_string(p) + (p == 1 ? " page, " : " pages, ") + std::to_string(m) +
         (m == 1 ? " line" : " lines");
}

std::string CheckDays(const std::string& sect, std::vector<std::string>& faults) {
  if (sect.size() < static_cast<std::size_t>(CAL_TXT::NDX_SIZE)) {
    faults.push_back("day text section is shorter than its index");
    return "?";
  }
  int filled = 0;
  std::size_t longest = 0;
  int longest_slot = -1;
  // The writing side fills slots from 0 up, lays their texts out as
  // TEXT_LAYOUT demands, and leaves the entries after the last one zero.
  TEXT_LAYOUT layout(CAL_TXT::NDX_SIZE);
  int unfilled = -1;  // the first unfilled slot
  for (int i = 0; i < CAL_TXT::NUM_SLOTS; ++i) {
    const TXT_NDX e = EntryAt(sect, static_cast<std::size_t>(TXT_NDX::kSize * i));
    const std::string name = "day slot " + std::to_string(i);
    if (e.len == 0) {  // an unfilled slot
      if (e.offset != 0)
        faults.push_back(name + " is unfilled but gives offset " + std::to_string(e.offset));
      if (unfilled < 0) unfilled = i;
      continue;
    }
    const std::string f = CheckText(sect, CAL_TXT::NDX_SIZE, e, name);
    if (!f.empty()) {
      faults.push_back(f);
      layout.Broken();
      continue;
    }
    if (unfilled >= 0) {
      faults.push_back(name + " has a text, but slot " + std::to_string(unfilled) +
                       " before it is unfilled (the viewer would show message 9 there)");
      unfilled = -2;  // said once
    }
    layout.Next(e, name, faults);
    ++filled;
    if (longest_slot < 0 || static_cast<std::size_t>(e.len - 1) > longest) {
      longest = static_cast<std::size_t>(e.len - 1);
      longest_slot = i;
    }
  }
  layout.End(sect.size(), "day text", faults);
  std::string line = std::to_string(filled) + " of 366 slots filled";
  if (longest_slot >= 0)
    line += ", longest " + std::to_string(longest) + " characters (slot " +
            std::to_string(longest_slot) + ")";
  return line;
}

}  // namespace

std::vector<std::string> CheckDataFile(std::string_view bytes, std::string& summary) {
  std::vector<std::string> faults;
  summary.clear();
  const std::string file(bytes);
  if (file.size() < static_cast<std::size_t>(CAL_HDR_SIZE)) {
    faults.push_back("the file is " + std::to_string(file.size()) +
                     " bytes long, shorter than its 296-byte header");
    return faults;
  }
  CAL_DAT_HDR hdr{};
  hdr.DecodeFrom(reinterpret_cast<const std::uint8_t*>(file.data()));
  const std::size_t notice_len = strnlen(hdr.CopyrightNotice, CAL_NOTICE_SIZE);
  if (notice_len == CAL_NOTICE_SIZE) faults.push_back("the notice has no terminating NUL");
  if (hdr.EndOfFileOffset < 0 || static_cast<std::size_t>(hdr.EndOfFileOffset) != file.size())
    faults.push_back("the header gives the end of the file as " +
                     std::to_string(hdr.EndOfFileOffset) + ", but the file is " +
                     std::to_string(file.size()) + " bytes long");

  static const char* const kSectionNames[CAL_NUM_USED_SECTIONS] = {"weekday names", "month names",
                                                                   "message", "day text", "banner"};
  std::string sect[CAL_NUM_USED_SECTIONS];
  bool present[CAL_NUM_USED_SECTIONS] = {};
  for (int k = 0; k < CAL_NUM_SECTIONS; ++k) {
    const SECTION_NDX& e = hdr.SectionNdx[k];
    const std::string name = "section " + std::to_string(k);
    if (e.offset == 0) {
      if (e.len != 0) faults.push_back(name + " is absent but has length " + std::to_string(e.len));
      continue;
    }
    if (k >= CAL_NUM_USED_SECTIONS) {
      faults.push_back(name + " is present, but only sections 0 to 4 are used");
      continue;
    }
    if (e.offset < CAL_HDR_SIZE || e.len < 0 ||
        static_cast<std::int64_t>(e.offset) + e.len > static_cast<std::int64_t>(file.size())) {
      faults.push_back(name + " (" + kSectionNames[k] + ") lies outside the file: offset " +
                       std::to_string(e.offset) + ", length " + std::to_string(e.len));
      continue;
    }
    for (int j = 0; j < k; ++j) {
      const SECTION_NDX& o = hdr.SectionNdx[j];
      if (present[j] && e.offset < o.offset + o.len && o.offset < e.offset + e.len)
        faults.push_back(name + " overlaps section " + std::to_string(j));
    }
    present[k] = true;
    sect[k] = file.substr(static_cast<std::size_t>(e.offset), static_cast<std::size_t>(e.len));
  }
  // The writing side lays the sections end to end after the header.
  std::int64_t covered = 0;
  for (int k = 0; k < CAL_NUM_USED_SECTIONS; ++k)
    if (present[k]) covered += hdr.SectionNdx[k].len;
  if (covered < static_cast<std::int64_t>(file.size()) - CAL_HDR_SIZE)
    faults.push_back(
        std::to_string(static_cast<std::int64_t>(file.size()) - CAL_HDR_SIZE - covered) +
        " bytes of the file lie in no section");

  const auto line = [&](const char* label, int k, const std::string& shown) {
    summary += std::string(label) + (present[k] ? shown : "(absent)") + "\n";
  };
  const std::string notice(hdr.CopyrightNotice, notice_len);
  const std::string notice_fault = ControlFault(notice, false, "the notice");
  if (!notice_fault.empty()) faults.push_back(notice_fault);
  summary += "notice:   \"" + ShowText(notice) + "\"\n";
  const auto check = [&](int k, auto checker) { return present[k] ? checker(sect[k]) : ""; };
  line("weekdays: ", SECT_DAYS_OF_WEEK, check(SECT_DAYS_OF_WEEK, [&](const std::string& b) {
         return CheckNames(b, DAYS_OF_WEEK::N, "weekday names", faults);
       }));
  line("months:   ", SECT_MONTH_NAMES, check(SECT_MONTH_NAMES, [&](const std::string& b) {
         return CheckNames(b, MONTH_NAMES::N, "month names", faults);
       }));
  line("messages: ", SECT_MSGS,
       check(SECT_MSGS, [&](const std::string& b) { return CheckMessages(b, faults); }));
  line("banner:   ", SECT_BANNER_TXT,
       check(SECT_BANNER_TXT, [&](const std::string& b) { return CheckBanner(b, faults); }));
  line("days:     ", SECT_CAL_TXT,
       check(SECT_CAL_TXT, [&](const std::string& b) { return CheckDays(b, faults); }));
  return faults;
}

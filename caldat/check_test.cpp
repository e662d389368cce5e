// caldat check run end to end on good and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/test_util.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

const std::string kCaldat = CALDAT_BIN;

const std::string kSource = R"toml(notice = "Test notice (c) caf\u00e9"
weekdays = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
messages = ["Usage", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "about", "No text."]
banner = [["╔═╗ MERIDAX", "Press Enter"], ["Page two"]]
days = ["First: café", "Second \"quoted\"", "", "Fourth"]
)toml";

}  // namespace

TEST(CaldatTest, CheckSummarisesAGoodFile) {
  SCRATCH_DIR tmp;
  WriteFileBytes(tmp.Path("src.toml"), kSource);
  ASSERT_EQ(
      RunShell(kCaldat + " build " + tmp.Path("src.toml") + " -o " + tmp.Path("a.dat")).status, 0);
  const SHELL_RESULT r = RunShell(kCaldat + " check " + tmp.Path("a.dat"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, tmp.Path("a.dat") +
                       "\nnotice:   \"Test notice (c) café\"\n"
                       "weekdays: Sun Mon Tue Wed Thu Fri Sat\n"
                       "months:   Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec\n"
                       "messages: 10\n"
                       "banner:   2 pages, 3 lines\n"
                       "days:     4 of 366 slots filled, longest 15 characters (slot 1)\n"
                       "no faults found\n");
}

TEST(CaldatTest, CheckNamesEveryFault) {
  SCRATCH_DIR tmp;
  WriteFileBytes(tmp.Path("src.toml"), kSource);
  ASSERT_EQ(
      RunShell(kCaldat + " build " + tmp.Path("src.toml") + " -o " + tmp.Path("a.dat")).status, 0);
  const std::string good = ReadFileBytes(tmp.Path("a.dat"));
  // Section offsets in this file: names at 296 (30 bytes) and 326; find the rest.
  // The offsets here all fit in their low 16 bits.
  const auto le16 = [&good](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(good[at]) |
                                    static_cast<unsigned char>(good[at + 1]) << 8);
  };
  const std::size_t msgs = le16(132 + 16);
  const std::size_t days = le16(132 + 24);
  const std::size_t banner = le16(132 + 32);
  struct CASE {
    std::string name;
    std::string bytes;
    std::string fault;
  };
  std::vector<CASE> cases;
  cases.push_back({"short", good.substr(0, 200), "shorter than its 296-byte header"});
  cases.push_back({"truncated", good.substr(0, good.size() - 1), "gives the end of the file as"});
  std::string b = good;
  b.replace(132 + 8 * 7, 8, "\x10\0\0\0\x01\0\0\0"s);
  cases.push_back({"unknown section", b, "section 7 is present"});
  b = good;
  b[132 + 16 + 7] = '\x01';  // message section runs past the file
  cases.push_back({"section outside", b, "section 2 (message) lies outside the file"});
  b = good;
  b.replace(132 + 8, 4, good.substr(132, 4));  // months placed on top of weekdays
  cases.push_back({"overlap", b, "section 1 overlaps section 0"});
  b = good;
  b[296 + 2 + 3] = 'x';  // "Sun" loses its NUL
  cases.push_back({"names", b, "weekday names section holds 6 names, not 7"});
  b = good;
  b[msgs + 2 + 6 * 3 + 4] = '\x09';
  cases.push_back({"message len", b, "message 3 "});
  b = good;
  b[days + 6 * 1 + 4] = '\x30';
  cases.push_back({"day len", b, "day slot 1 lies outside its section"});
  b = good;
  b[banner + 2] = '\x09';
  cases.push_back({"banner lines", b, "banner section counts 10 lines, more than it can index"});
  // What the writing side never makes: texts shared or apart, empty pages,
  // unfilled slots between filled ones, bytes that belong to nothing.
  b = good;
  b.replace(days + 6, 6, good.substr(days, 6));
  cases.push_back({"shared day text", b, "day slot 1 lies at offset 2196, not 2208"});
  b = good;
  b.replace(msgs + 2 + 6, 6, good.substr(msgs + 2, 6));
  cases.push_back({"shared message", b, "message 1 lies at offset"});
  b = good;
  b[banner + 2] = '\x03';
  b[banner + 4] = '\x00';
  cases.push_back({"empty page", b, "banner page 1 has no lines"});
  b = good;
  b.replace(days + 6 * 1, 6, std::string(6, '\0'));
  cases.push_back({"hole", b, "day slot 2 has a text, but slot 1 before it is unfilled"});
  b = good + "x";
  b[132 + 24 + 4] = static_cast<char>(b[132 + 24 + 4] + 1);  // the day section, last, grows
  b[292] = static_cast<char>(b[292] + 1);
  cases.push_back({"stray byte", b, "day text section has 1 bytes after its last text"});
  for (const CASE& c : cases) {
    WriteFileBytes(tmp.Path("bad.dat"), c.bytes);
    const SHELL_RESULT r = RunShell(kCaldat + " check " + tmp.Path("bad.dat"));
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find("caldat: '" + tmp.Path("bad.dat") + "': "), std::string::npos) << c.name;
    EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.name << ": " << r.err;
  }
}

// A file made by some other tool, with terminal escapes in its texts: check
// names each and prints none of them raw; show makes them visible.
TEST(CaldatTest, ControlBytesAreFaultsAndNeverPrinted) {
  SCRATCH_DIR tmp;
  SAMPLE_DATA data;
  data.notice = "\x1B]0;owned\x07";
  data.messages = {"m0\t", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "\x1B[2J"};
  data.banner = {{"\x1B[31mred"}};
  data.days = {"day\rzero", "tab\there"};
  ASSERT_TRUE(WriteSampleFile(tmp.Path("esc.dat"), data));
  const SHELL_RESULT r = RunShell(kCaldat + " check " + tmp.Path("esc.dat"));
  EXPECT_EQ(r.status, 1);
  for (const char* fault :
       {"the notice holds the control byte 0x1B: \"\\x1B]0;owned\\x07\"",
        "message 9 holds the control byte 0x1B", "banner line 0 holds the control byte 0x1B",
        "day slot 0 holds the control byte 0x0D: \"day\\rzero\"",
        "day slot 1 holds the control byte 0x09"})
    EXPECT_NE(r.err.find(fault), std::string::npos) << fault << "\n" << r.err;
  EXPECT_EQ(r.err.find("message 0 "), std::string::npos) << "a tab is fine in the help screen";
  const auto raw_controls = [](const std::string& s) {
    for (const char c : s)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return true;
    return false;
  };
  EXPECT_FALSE(raw_controls(r.out + r.err));
  for (const std::string args : {" --date 1-1-2000 --banner", " --help-screen"}) {
    for (const std::string locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
      const SHELL_RESULT shown =
          RunShell(locale + " " + kCaldat + " show " + tmp.Path("esc.dat") + args);
      EXPECT_EQ(shown.status, 0) << args;
      std::string out = shown.out;
      // Tabs of the help screen are harmless and stay.
      for (char& c : out)
        if (c == '\t') c = ' ';
      EXPECT_FALSE(raw_controls(out)) << locale << args << "\n" << shown.out;
    }
  }
  EXPECT_NE(RunShell("LC_ALL=C.UTF-8 " + kCaldat + " show " + tmp.Path("esc.dat") +
                     " --date 1-1-2000")
                .out.find("day\u266Azero"),
            std::string::npos);
}

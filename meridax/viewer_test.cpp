// The built viewer, run end to end from a folder of its own beside a data
// file written by the library.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "caldata/test_util.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

const std::string kTop = "\xDA" + std::string(47, '\xC4') + "\xBF\n";
const std::string kBottom = "\xC0" + std::string(47, '\xC4') + "\xD9\n";
const std::string kEmptyRow = "\xB3" + std::string(47, ' ') + "\xB3\n";

std::string Row(const std::string& text) {
  return "\xB3 " + text + std::string(45 - text.size(), ' ') + " \xB3\n";
}

std::string Box(const std::string& dateline, const std::vector<std::string>& rows) {
  std::string s = "\n\n" + kTop + Row(dateline) + kEmptyRow;
  for (const auto& r : rows) s += Row(r);
  return s + kBottom + "\n";
}

SAMPLE_DATA Data() {
  SAMPLE_DATA data;
  data.messages = {"Usage:",    "meridax",           "[options]", "Options:",
                   "/Q  quiet", "/D:mm-dd-yy  date", "/?  help",  "Data file beside the program.",
                   "test data", "Nothing for today."};
  data.banner = {{"MERIDAX", "Press Enter"}, {"Page two"}};
  for (int i = 0; i < 366; ++i) data.days.push_back("Slot " + std::to_string(i) + ".");
  data.days[200] = "";  // still a text: an empty one
  return data;
}

// A folder holding a copy of the viewer and, unless told otherwise, a data file.
class ViewerTest : public testing::Test {
 protected:
  void SetUp() override { fs::copy_file(MERIDAX_BIN, tmp.Path("meridax")); }
  void WriteData(const SAMPLE_DATA& data) {
    ASSERT_TRUE(WriteSampleFile(tmp.Path("MERIDAX.DAT"), data));
  }
  SHELL_RESULT Launch(const std::string& args, const std::string& input = "",
                      const std::string& locale = "LC_ALL=C",
                      const std::string& program = "./meridax") {
    return RunShell(
        "cd '" + tmp.Dir() + "' && env -u LC_CTYPE -u LANG -u MERIDAX_DATA " + locale + " " + program + " " + args,
        input);
  }
  SCRATCH_DIR tmp;
};

}  // namespace

TEST_F(ViewerTest, QuietDateShowsOnlyTheBox) {
  WriteData(Data());
  const SHELL_RESULT r = Launch("/Q /D:7-4-76");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Box("Sunday July 4, 1976", {"Slot 185."}));
}

TEST_F(ViewerTest, DatesPickTheirSlots) {
  WriteData(Data());
  struct CASE {
    const char* arg;
    const char* dateline;
    const char* text;
  };
  for (const CASE& c : {CASE{"/d:12-25-91", "Wednesday December 25, 1991", "Slot 358."},
                        CASE{"/D:3/1/1992", "Sunday March 1, 1992", "Slot 60."},
                        CASE{"/D:3.1.93", "Monday March 1, 1993", "Slot 59."},
                        CASE{"/D:12-31-2000", "Sunday December 31, 2000", "Slot 365."},
                        CASE{"/D:1-1-0012", "Sunday January 1, 2012", "Slot 0."}}) {
    const SHELL_RESULT r = Launch("/Q "s + c.arg);
    EXPECT_EQ(r.out, Box(c.dateline, {c.text})) << c.arg;
  }
}

TEST_F(ViewerTest, EmptySlotShowsMessageNine) {
  SAMPLE_DATA data = Data();
  data.days.resize(100);  // slots 100 and on are never filled
  WriteData(data);
  EXPECT_EQ(Launch("/Q /D:12-25-91").out,
            Box("Wednesday December 25, 1991", {"Nothing for today."}));
}

TEST_F(ViewerTest, EmptyTextShowsNoRows) {
  WriteData(Data());
  EXPECT_EQ(Launch("/Q /D:7-20-91").out, Box("Saturday July 20, 1991", {}));
}

TEST_F(ViewerTest, BannerThenTodaysBox) {
  WriteData(Data());
  const SHELL_RESULT r = Launch("", "\n\n");
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  using namespace std::chrono;
  const year_month_day ymd{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                           day{static_cast<unsigned>(tm.tm_mday)}};
  const char* weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                            "Thursday", "Friday", "Saturday"};
  const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
  const int yday = static_cast<int>((sys_days{ymd} - sys_days{ymd.year() / January / 1}).count());
  const std::string dateline = std::string(weekdays[weekday{sys_days{ymd}}.c_encoding()]) + " " +
                               months[tm.tm_mon] + " " + std::to_string(tm.tm_mday) + ", " +
                               std::to_string(tm.tm_year + 1900);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\nMERIDAX\nPress Enter\nPage two" +
                       Box(dateline, {"Slot " + std::to_string(yday) + "."}));
}

TEST_F(ViewerTest, BannerFromPipeAndAtEndOfInput) {
  WriteData(Data());
  const std::string expected =
      "\nMERIDAX\nPress Enter\nPage two" + Box("Wednesday December 25, 1991", {"Slot 358."});
  EXPECT_EQ(Launch("/D:12-25-91", "").out, expected);
  const SHELL_RESULT piped =
      RunShell("cd '" + tmp.Dir() + "' && printf 'a\\nb\\n' | LC_ALL=C ./meridax /D:12-25-91");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, expected);
}

TEST_F(ViewerTest, HelpScreenForHelpAndBadArguments) {
  WriteData(Data());
  const std::string help =
      "\n\nUsage:\nmeridax  [options]\n\nOptions:\n/Q  quiet\n/D:mm-dd-yy  date\n/?  help\n"
      "Data file beside the program.\n\n";
  struct CASE {
    const char* args;
    int status;
    const char* err;
  };
  for (const CASE& c : {CASE{"/?", 0, ""}, CASE{"/q /?", 0, ""}, CASE{"--help", 0, ""},
                        CASE{"-h /X", 0, ""}, CASE{"/X", 2, "meridax: /X: unknown option\n"},
                        CASE{"/d:2-29-2023", 2, "meridax: /d:2-29-2023: no such date\n"},
                        CASE{"/Q /D:13-1-91 /?", 2, "meridax: /D:13-1-91: no such date\n"},
                        CASE{"'/D:12 25 91'", 2,
                             "meridax: /D:12 25 91: not a date of the form month-day-year, as "
                             "12-25-1991\n"}}) {
    const SHELL_RESULT r = Launch(c.args, "never read");
    EXPECT_EQ(r.out, help) << c.args;
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

TEST_F(ViewerTest, VersionNeedsNoDataFile) {
  const SHELL_RESULT r = Launch("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "meridax " MERIDAX_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

// MERIDAX_DATA names a calendar of the user's own; set but empty, it is as if
// unset.
TEST_F(ViewerTest, DataFileFromTheEnvironment) {
  WriteData(Data());
  SAMPLE_DATA own = Data();
  own.days[185] = "My own text.";
  ASSERT_TRUE(WriteSampleFile(tmp.Path("own.dat"), own));
  SHELL_RESULT r = Launch("/Q /D:7-4-76", "", "LC_ALL=C MERIDAX_DATA=own.dat");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Box("Sunday July 4, 1976", {"My own text."}));
  r = Launch("/Q /D:7-4-76", "", "LC_ALL=C MERIDAX_DATA=");
  EXPECT_EQ(r.out, Box("Sunday July 4, 1976", {"Slot 185."}));
  r = Launch("/Q /D:7-4-76", "", "LC_ALL=C MERIDAX_DATA=/nonexistent/my.dat");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n\n" + kTop + Row("  4, 1976") + kEmptyRow + kBottom + "\n");
  EXPECT_EQ(r.err, "meridax: cannot read data file /nonexistent/my.dat: No such file or directory\n");
}

TEST_F(ViewerTest, NoDataFile) {
  const SHELL_RESULT r = Launch("/D:12-25-91", "x");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n\n" + kTop + Row("  25, 1991") + kEmptyRow + kBottom + "\n");
  EXPECT_EQ(r.err, "meridax: cannot read data file " + tmp.Dir() +
                       "/MERIDAX.DAT: No such file or directory\n");
}

TEST_F(ViewerTest, ShortDataFile) {
  WriteFileBytes(tmp.Path("MERIDAX.DAT"), std::string(100, '\0'));
  const SHELL_RESULT r = Launch("/?");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n\n\n  \n\n\n\n\n\n\n\n");
  EXPECT_NE(r.err.find("cannot read data file"), std::string::npos);
}

TEST_F(ViewerTest, Utf8Locale) {
  SAMPLE_DATA data = Data();
  data.days[358] =
      "Caf\x82 na\x8bve fa\x87"
      "ade.";
  WriteData(data);
  std::string edge;
  for (int i = 0; i < 47; ++i) edge += "─";
  const std::string expected = "\n\n┌" + edge + "┐\n│ Wednesday December 25, 1991" +
                               std::string(18, ' ') + " │\n│" + std::string(47, ' ') +
                               "│\n│ Café naïve façade." + std::string(27, ' ') + " │\n└" + edge +
                               "┘\n\n";
  EXPECT_EQ(Launch("/Q /D:12-25-91", "", "LC_ALL=C.UTF-8").out, expected);
  EXPECT_EQ(Launch("/Q /D:12-25-91", "", "LANG=en_US.UTF-8").out, expected);
  // LC_ALL wins over LANG.
  EXPECT_EQ(Launch("/Q /D:12-25-91", "", "LANG=C.UTF-8 LC_ALL=C").out,
            Box("Wednesday December 25, 1991", {"Caf\x82 na\x8bve fa\x87"
                                                "ade."}));
}

TEST_F(ViewerTest, SymlinkFindsDataBesideTheRealProgram) {
  WriteData(Data());
  fs::create_directory(tmp.Path("bin"));
  fs::create_symlink(tmp.Path("meridax"), tmp.Path("bin/cal"));
  const SHELL_RESULT r = Launch("/Q /D:7-4-76", "", "LC_ALL=C", "bin/cal");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Box("Sunday July 4, 1976", {"Slot 185."}));
}

#include "system/platform.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "testing/test_util.h"

TEST(PlatformTest, Utf8LocaleFromFirstSetVariable) {
  struct CASE {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  for (const CASE& c :
       {CASE{nullptr, nullptr, nullptr, false}, CASE{"C", nullptr, "en_US.UTF-8", false},
        CASE{"", nullptr, "en_US.UTF-8", true}, CASE{nullptr, "C.UTF-8", "C", true},
        CASE{nullptr, nullptr, "de_DE.utf8@euro", true},
        CASE{nullptr, nullptr, "en_US.ISO-8859-1", false}, CASE{"POSIX", "C.UTF-8", nullptr, false},
        CASE{nullptr, nullptr, "C.utf8", true}}) {
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    const char* values[] = {c.lc_all, c.lc_ctype, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr)
        unsetenv(names[i]);
      else
        setenv(names[i], values[i], 1);
    }
    EXPECT_EQ(IsUtf8Locale(), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(PlatformTest, ProgramDirIsWhereThisTestLives) {
  const std::string dir = GetProgramDir(nullptr);
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  // This test program lies in the build's system/ folder.
  EXPECT_TRUE(std::filesystem::exists(dir + "system_test")) << dir;
  EXPECT_EQ(dir.substr(dir.size() - 8), "/system/");
}

namespace {

std::string Entries(const std::string& dir) {
  std::string names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names += e.path().filename().string() + " ";
  return names;
}

}  // namespace

// Until Commit, the target is untouched and the temporary file goes with the
// object, or with the process when a signal ends it.
TEST(ReplacementTest, NothingLeftBehindWithoutCommit) {
  SCRATCH_DIR tmp;
  const std::string target = tmp.Path("t.dat");
  WriteFileBytes(target, "old");
  {
    REPLACEMENT r;
    std::string why;
    ASSERT_TRUE(r.Begin(target, why)) << why;
    std::FILE* f = r.Stream(why);
    ASSERT_NE(f, nullptr) << why;
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_NE(Entries(tmp.Dir()).find(".caldat-"), std::string::npos);
  }
  EXPECT_EQ(Entries(tmp.Dir()), "t.dat ");
  EXPECT_EQ(ReadFileBytes(target), "old");

  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      REPLACEMENT r;
      std::string why;
      if (!r.Begin(target, why)) _exit(3);
      raise(sig);
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_EQ(Entries(tmp.Dir()), "t.dat ") << sig;
  }
  // Committed, the content is in place and nothing else is.
  REPLACEMENT r;
  std::string why;
  ASSERT_TRUE(r.Begin(target, why)) << why;
  std::FILE* f = r.Stream(why);
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  ASSERT_EQ(std::fclose(f), 0);
  ASSERT_TRUE(r.Commit(why)) << why;
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(Entries(tmp.Dir()), "t.dat ");
}

TEST(PlatformTest, TodayIsTheLocalDate) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const date d = GetToday();
  EXPECT_EQ(d.da_year, tm.tm_year + 1900);
  EXPECT_EQ(d.da_mon, tm.tm_mon + 1);
  EXPECT_EQ(d.da_day, tm.tm_mday);
}

TEST(ConsoleTest, TranslatesUpperHalfOnlyForUtf8) {
  std::string raw, utf8;
  {
    CONSOLE a(raw, nullptr, false);
    CONSOLE b(utf8, nullptr, true);
    for (CONSOLE* c : {&a, &b}) {
      c->Print("na\x8bve \xDA\xC4\xBF\t");
      c->Repeat('\xC4', 2);
    }
  }
  EXPECT_EQ(raw, "na\x8bve \xDA\xC4\xBF\t\xC4\xC4");
  EXPECT_EQ(utf8, "naïve ┌─┐\t──");
}

TEST(ConsoleTest, LargeOutputSurvivesBufferFlushes) {
  std::string out;
  std::string expected;
  {
    CONSOLE con(out, nullptr, true);
    for (int i = 0; i < 20000; ++i) {
      con.Put('\xB3');
      con.Put('x');
      expected += "│x";
    }
  }
  EXPECT_EQ(out, expected);
}

// Another user who swaps the temporary name for a link between the writes
// and the rename redirects nothing: the data goes to the file created at the
// start, the file the link names is never written, and the swap is reported.
TEST(ReplacementTest, SwappedTemporaryNameWritesNothingElsewhere) {
  SCRATCH_DIR tmp;
  const std::string target = tmp.Path("t.dat");
  WriteFileBytes(tmp.Path("precious"), "keep");
  REPLACEMENT r;
  std::string why;
  ASSERT_TRUE(r.Begin(target, why)) << why;
  std::string name;
  for (const auto& e : std::filesystem::directory_iterator(tmp.Dir()))
    if (e.path().filename().string().rfind(".caldat-", 0) == 0) name = e.path().string();
  ASSERT_FALSE(name.empty());
  std::filesystem::remove(name);
  std::filesystem::create_symlink(tmp.Path("precious"), name);
  std::FILE* f = r.Stream(why);
  ASSERT_NE(f, nullptr) << why;
  std::fputs("new content", f);
  ASSERT_EQ(std::fclose(f), 0);
  EXPECT_FALSE(r.Commit(why));
  EXPECT_EQ(why, "the temporary file was replaced by someone else during the build");
  EXPECT_EQ(ReadFileBytes(tmp.Path("precious")), "keep");
}

// caldat's command line, and both programs against unreadable data files
// and unwritable standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/test_util.h"
#include "version.h"

namespace fs = std::filesystem;

namespace {

const std::string kCaldat = CALDAT_BIN;
const std::string kMeridax = MERIDAX_BIN;
const std::string kSource = "notice = \"n\"\ndays = [\"one\", \"two\"]\n";

}  // namespace

TEST(CaldatTest, UsageErrors) {
  struct CASE {
    std::string args;
    int status;
  };
  for (const CASE& c :
       {CASE{"", 2}, CASE{"frobnicate", 2}, CASE{"build", 2}, CASE{"build x.toml", 2},
        CASE{"check", 2}, CASE{"dump --bogus x", 2}, CASE{"show x --days 0", 2},
        CASE{"show x --days 367", 2}, CASE{"--help", 0}, CASE{"build --help", 0}}) {
    const SHELL_RESULT r = RunShell(kCaldat + " " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
  }
  // Every usage error names the program and points at --help.
  for (const std::string args : {"", "frob", "--bogus", "build x.toml", "show x --date 2-30-91"}) {
    const SHELL_RESULT r = RunShell(kCaldat + " " + args);
    EXPECT_EQ(r.err.rfind("caldat: ", 0), 0u) << args << ": " << r.err;
    EXPECT_NE(r.err.find("\nTry 'caldat --help' for more information.\n"), std::string::npos)
        << args;
    EXPECT_EQ(r.out, "") << args;
  }
  EXPECT_EQ(RunShell(kCaldat + " frob").err,
            "caldat: unknown command 'frob' (the commands are build, dump, check and show)\n"
            "Try 'caldat --help' for more information.\n");
  const SHELL_RESULT version = RunShell(kCaldat + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "caldat " MERIDAX_VERSION "\n");
  const SHELL_RESULT help = RunShell(kCaldat + " --help");
  for (const char* word : {"build", "dump", "check", "show"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

// Data files that are not regular files, or too large to be one, are refused
// by every reader at once, with the same line.
TEST(FilesTest, DataFileInputs) {
  SCRATCH_DIR tmp;
  ASSERT_EQ(mkfifo(tmp.Path("fifo.dat").c_str(), 0600), 0);
  {
    std::ofstream sparse(tmp.Path("sparse.dat"), std::ios::binary);
    sparse.seekp(3LL << 30);
    sparse.put('\0');
  }
  WriteFileBytes(tmp.Path("private.dat"), std::string(300, '\0'));
  chmod(tmp.Path("private.dat").c_str(), 0);
  struct CASE {
    std::string path;
    std::string why;
  };
  std::vector<CASE> cases = {
      {tmp.Dir(), "Is a directory"},
      {tmp.Path("fifo.dat"), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {tmp.Path("sparse.dat"), "larger than a data file can be (2 GiB)"},
  };
  if (geteuid() != 0) cases.push_back({tmp.Path("private.dat"), "Permission denied"});
  for (const CASE& c : cases) {
    const std::string line = "cannot read data file '" + c.path + "': " + c.why + "\n";
    for (const std::string sub : {"check", "dump", "show"}) {
      const SHELL_RESULT r = RunProgram({kCaldat, sub, c.path});
      EXPECT_EQ(r.status, 1) << sub << c.path;
      EXPECT_EQ(r.err, "caldat: " + line) << sub << c.path;
    }
    RUN run;
    run.argv = {kMeridax, "/Q", "/D:12-25-91"};
    run.env = {"MERIDAX_DATA=" + c.path};
    const SHELL_RESULT r = RunProgram(run);
    EXPECT_EQ(r.status, 1) << c.path;
    EXPECT_EQ(r.err, "meridax: " + line) << c.path;
  }
}

// A full disk or a closed standard output is a failure with its reason.
TEST(FilesTest, UnwritableStandardOutput) {
  SCRATCH_DIR tmp;
  WriteFileBytes(tmp.Path("src.toml"), kSource);
  const std::string dat = tmp.Path("d.dat");
  ASSERT_EQ(RunProgram({kCaldat, "build", tmp.Path("src.toml"), "-o", dat}).status, 0);
  // A dump larger than any output buffer fails in the middle, not at the end.
  std::string big = "days = [";
  for (int i = 0; i < 366; ++i) big += "\"" + std::string(200, 'w') + "\",";
  WriteFileBytes(tmp.Path("big.toml"), big + "]\n");
  const std::string big_dat = tmp.Path("big.dat");
  ASSERT_EQ(RunProgram({kCaldat, "build", tmp.Path("big.toml"), "-o", big_dat}).status, 0);
  struct CASE {
    std::vector<std::string> argv;
    std::string program;
  };
  for (const CASE& c :
       {CASE{{kMeridax, "/Q", "/D:12-25-91"}, "meridax"}, CASE{{kMeridax, "/?"}, "meridax"},
        CASE{{kMeridax, "--version"}, "meridax"}, CASE{{kCaldat, "dump", dat}, "caldat"},
        CASE{{kCaldat, "dump", big_dat}, "caldat"}, CASE{{kCaldat, "check", dat}, "caldat"},
        CASE{{kCaldat, "show", dat, "--date", "1-1-2000"}, "caldat"},
        CASE{{kCaldat, "--help"}, "caldat"}}) {
    RUN run;
    run.argv = c.argv;
    run.env = {"MERIDAX_DATA=" + dat};
    run.out = RUN::FULL;
    SHELL_RESULT r = RunProgram(run);
    EXPECT_EQ(r.status, 1) << c.argv[1];
    EXPECT_EQ(r.err, c.program + ": cannot write standard output: No space left on device\n")
        << c.argv[1];
    run.out = RUN::STDOUT_CLOSED;
    r = RunProgram(run);
    EXPECT_EQ(r.status, 1) << c.argv[1];
    EXPECT_EQ(r.err, c.program + ": cannot write standard output: Bad file descriptor\n")
        << c.argv[1];
  }
}

// caldat build run end to end: sources in, data files out, and every odd
// output target and input a hostile world hands it.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/test_util.h"

namespace fs = std::filesystem;

namespace {

const std::string kCaldat = CALDAT_BIN;
const std::string kMeridax = MERIDAX_BIN;
const std::string kSource = "notice = \"n\"\ndays = [\"one\", \"two\"]\n";

// Every entry of `dir`, so a stray temporary file shows.
std::string Listing(const std::string& dir) {
  std::string names;
  for (const auto& e : fs::directory_iterator(dir)) names += e.path().filename().string() + " ";
  return names;
}

unsigned ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// `timeout` ends a case that hangs, so a regression fails instead of
// blocking the suite.
SHELL_RESULT Caldat(const std::string& args, const std::string& input = "") {
  return RunShell("timeout 10 " + kCaldat + " " + args, input);
}

}  // namespace

TEST(FilesTest, OutputTargets) {
  SCRATCH_DIR tmp;
  WriteFileBytes(tmp.Path("src.toml"), kSource);
  const std::string build = "build " + tmp.Path("src.toml") + " -o ";
  ASSERT_EQ(Caldat(build + tmp.Path("reference.dat")).status, 0);
  const std::string built = ReadFileBytes(tmp.Path("reference.dat"));
  ASSERT_EQ(built.size(), 296u + 2196u + 8u);

  // A new file gets 0666 less the umask.
  SHELL_RESULT r = RunShell("umask 027 && " + kCaldat + " " + build + tmp.Path("new.dat"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ModeOf(tmp.Path("new.dat")), 0640u);

  // An existing file keeps its mode, even a read-only one in a folder the
  // caller may write.
  for (const unsigned mode : {0600u, 0444u, 0664u}) {
    const std::string path = tmp.Path("mode.dat");
    WriteFileBytes(path, "old");
    chmod(path.c_str(), mode);
    r = Caldat(build + path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ModeOf(path), mode);
    EXPECT_EQ(ReadFileBytes(path), built);
    fs::remove(path);
  }

  // A symbolic link is followed: the file it names is replaced, the link stays.
  WriteFileBytes(tmp.Path("real.dat"), "old");
  chmod(tmp.Path("real.dat").c_str(), 0640);
  fs::create_directory(tmp.Path("links"));
  fs::create_symlink("../real.dat", tmp.Path("links/link.dat"));
  r = Caldat(build + tmp.Path("links/link.dat"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(tmp.Path("links/link.dat")));
  EXPECT_EQ(ReadFileBytes(tmp.Path("real.dat")), built);
  EXPECT_EQ(ModeOf(tmp.Path("real.dat")), 0640u);

  // What is refused, with the thing left as it was.
  fs::create_symlink("nowhere.dat", tmp.Path("dangling.dat"));
  fs::create_directory(tmp.Path("folder.dat"));
  ASSERT_EQ(mkfifo(tmp.Path("fifo.dat").c_str(), 0600), 0);
  struct CASE {
    std::string name;
    std::string why;
  };
  std::vector<CASE> cases = {
      {"dangling.dat", "a symbolic link to a file that does not exist (" + tmp.Dir() +
                           "/nowhere.dat)"},
      {"folder.dat", "Is a directory"},
      {"fifo.dat", "exists and is not a regular file"},
      {"nosuchdir/x.dat", "No such file or directory"},
  };
  // A device node, where this process may make one.
  if (geteuid() == 0 && mknod(tmp.Path("null.dat").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    cases.push_back({"null.dat", "exists and is not a regular file"});
  const std::string before = Listing(tmp.Dir());
  for (const CASE& c : cases) {
    r = Caldat(build + tmp.Path(c.name));
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, "caldat: cannot write '" + tmp.Path(c.name) + "': " + c.why + "\n");
    EXPECT_EQ(Listing(tmp.Dir()), before) << c.name;
  }
  EXPECT_TRUE(fs::is_symlink(tmp.Path("dangling.dat")));
  EXPECT_TRUE(fs::is_directory(tmp.Path("folder.dat")));
  EXPECT_TRUE(fs::is_fifo(tmp.Path("fifo.dat")));
  if (fs::exists(tmp.Path("null.dat"))) {
    EXPECT_TRUE(fs::is_character_file(tmp.Path("null.dat")));
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A name near the system's limit does not fail for the temporary name.
  const std::string long_name(250, 'x');
  r = Caldat(build + tmp.Path(long_name));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(tmp.Path(long_name)), built);
}

// A link made by another user could point anywhere: not followed by root.
TEST(FilesTest, ForeignSymlinkIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a link owned by another user";
  SCRATCH_DIR tmp;
  WriteFileBytes(tmp.Path("src.toml"), kSource);
  WriteFileBytes(tmp.Path("precious"), "keep");
  fs::create_symlink(tmp.Path("precious"), tmp.Path("trap.dat"));
  ASSERT_EQ(lchown(tmp.Path("trap.dat").c_str(), 65534, 65534), 0);
  const SHELL_RESULT r = Caldat("build " + tmp.Path("src.toml") + " -o " + tmp.Path("trap.dat"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "caldat: cannot write '" + tmp.Path("trap.dat") + "'" +
                       ": a symbolic link owned by another user; not following it\n");
  EXPECT_EQ(ReadFileBytes(tmp.Path("precious")), "keep");
}

// Under a file-size limit every write can fail; each failure keeps the old
// file byte for byte, leaves nothing beside it, and says why.
TEST(FilesTest, BuildFailingAtAnyWriteKeepsTheOldFile) {
  SCRATCH_DIR tmp;
  std::string source = "notice = \"n\"\nmessages = [\"a\", \"b\"]\nbanner = [[\"x\"]]\ndays = [";
  for (int i = 0; i < 366; ++i) source += "\"" + std::string(40, static_cast<char>('a' + i % 26)) + "\",";
  source += "]\n";
  WriteFileBytes(tmp.Path("src.toml"), source);
  WriteFileBytes(tmp.Path("out.dat"), "the old file");
  const std::string before = Listing(tmp.Dir());
  // ulimit -f counts blocks of 512 bytes; the file needs about 18 KB. (A
  // limit of 0 would keep the shell from writing its own captured output.)
  for (int blocks = 1; blocks <= 37; blocks += 3) {
    const SHELL_RESULT r =
        RunShell("ulimit -f " + std::to_string(blocks) + " && " + kCaldat + " build " +
                 tmp.Path("src.toml") + " -o " + tmp.Path("out.dat"));
    if (r.status == 0) {
      EXPECT_GE(blocks, 33);
      break;
    }
    EXPECT_EQ(r.status, 1) << blocks;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << blocks << ": " << r.err;
    EXPECT_EQ(ReadFileBytes(tmp.Path("out.dat")), "the old file") << blocks;
    EXPECT_EQ(Listing(tmp.Dir()), before) << blocks;
  }
}

TEST(FilesTest, SourceInputs) {
  SCRATCH_DIR tmp;
  WriteFileBytes(tmp.Path("src.toml"), kSource);
  ASSERT_EQ(Caldat("build " + tmp.Path("src.toml") + " -o " + tmp.Path("file.dat")).status, 0);

  // Standard input and a pipe are sources too.
  SHELL_RESULT r = Caldat("build - -o " + tmp.Path("stdin.dat"), kSource);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(tmp.Path("stdin.dat")), ReadFileBytes(tmp.Path("file.dat")));
  r = RunShell("cat " + tmp.Path("src.toml") + " | " + kCaldat + " build /dev/stdin -o " +
               tmp.Path("pipe.dat"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(tmp.Path("pipe.dat")), ReadFileBytes(tmp.Path("file.dat")));

  // A syntax error on standard input names it.
  r = Caldat("build - -o " + tmp.Path("x.dat"), "days = [\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("caldat: (standard input):", 0), 0u) << r.err;

  struct CASE {
    std::string source;
    std::string why;
  };
  for (const CASE& c : {CASE{tmp.Dir(), "Is a directory"},
                        CASE{"/dev/zero", "not a regular file or a pipe"},
                        CASE{"/dev/null", "not a regular file or a pipe"}}) {
    r = Caldat("build " + c.source + " -o " + tmp.Path("x.dat"));
    EXPECT_EQ(r.status, 1) << c.source;
    EXPECT_EQ(r.err, "caldat: cannot read the source '" + c.source + "': " + c.why + "\n");
  }
  // An endless stream is cut off at the source limit.
  r = RunShell("timeout 20 sh -c 'yes \"# a comment line\" | " + kCaldat + " build - -o " +
               tmp.Path("x.dat") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "caldat: cannot read the source (standard input): larger than 67108864 bytes\n");
  EXPECT_FALSE(fs::exists(tmp.Path("x.dat")));
}

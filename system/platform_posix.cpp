// The platform layer on Linux and other POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>

#include "caldata/caldata.h"
#include "system/platform.h"

namespace {

std::string DirOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Returns the real path of `path`, or "" when it cannot be resolved.
std::string RealPath(const std::string& path) {
  char* r = realpath(path.c_str(), nullptr);
  if (r == nullptr) return std::string();
  std::string s(r);
  std::free(r);
  return s;
}

std::string Reason(int e) { return std::strerror(e); }

// Closes `fd` without disturbing errno.
void CloseQuietly(int fd) {
  const int e = errno;
  close(fd);
  errno = e;
}

// Opens `path` for reading without waiting for a writer (a FIFO) or a
// device, and returns the descriptor with its status, or -1 with errno set.
int OpenNoWait(const std::string& path, struct stat& st) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0) {
    CloseQuietly(fd);
    return -1;
  }
  return fd;
}

// Turns a descriptor that needs no O_NONBLOCK any longer into a stream.
std::FILE* StreamOf(int fd, std::string& reason) {
  const int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, "rb");
  if (f == nullptr) {
    reason = Reason(errno);
    CloseQuietly(fd);
  }
  return f;
}

}  // namespace

std::string GetProgramDir(const char* argv0) {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) return DirOf(std::string(exe, static_cast<std::size_t>(n)));
  if (argv0 == nullptr || *argv0 == '\0') return std::string();
  if (std::strchr(argv0, '/') != nullptr) {
    const std::string real = RealPath(argv0);
    return DirOf(real.empty() ? std::string(argv0) : real);
  }
  // Started through PATH: find the entry that holds it.
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::string();
  const std::string dirs(path);
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry means the current folder.
    std::string candidate(end > start ? std::string_view(dirs).substr(start, end - start) : ".");
    candidate += '/';
    candidate += argv0;
    if (access(candidate.c_str(), X_OK) == 0) {
      const std::string real = RealPath(candidate);
      return DirOf(real.empty() ? candidate : real);
    }
    start = end + 1;
  }
  return std::string();
}

bool GetArgsUtf8(int argc, char** argv, std::vector<std::string>& args, std::string&) {
  args.assign(argv, argv + argc);
  return true;
}

std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

int WriteMessage(std::FILE* err, std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), err) != text.size() || std::fflush(err) != 0)
    return errno != 0 ? errno : EIO;
  return 0;
}

date GetToday() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  date d;
  d.da_year = static_cast<std::int16_t>(tm.tm_year + 1900);
  d.da_mon = static_cast<std::int8_t>(tm.tm_mon + 1);
  d.da_day = static_cast<std::int8_t>(tm.tm_mday);
  return d;
}

bool OutputIsUtf8() { return IsUtf8Locale(); }

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

int WriteOutput(std::FILE* out, const char* buf, std::size_t n) {
  errno = 0;
  if ((n != 0 && std::fwrite(buf, 1, n, out) != n) || std::fflush(out) != 0)
    return errno != 0 ? errno : EIO;
  return 0;
}

std::FILE* OpenDataFile(const std::string& path, std::string& reason) {
  struct stat st;
  const int fd = OpenNoWait(path, st);
  if (fd < 0) {
    reason = Reason(errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? Reason(EISDIR) : "not a regular file";
    close(fd);
    return nullptr;
  }
  if (st.st_size > CAL_MAX_FILE_SIZE) {
    reason = "larger than a data file can be (2 GiB)";
    close(fd);
    return nullptr;
  }
  return StreamOf(fd, reason);
}

std::FILE* OpenInputFile(const std::string& path, std::string& reason) {
  if (path == "-") return stdin;
  struct stat st;
  const int fd = OpenNoWait(path, st);
  if (fd < 0) {
    reason = Reason(errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? Reason(EISDIR) : "not a regular file or a pipe";
    close(fd);
    return nullptr;
  }
  // A named pipe opened without waiting has no writer yet; wait for one now,
  // as any Unix tool reading a pipe does.
  if (S_ISFIFO(st.st_mode)) {
    const int blocking = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    close(fd);
    if (blocking < 0) {
      reason = Reason(errno);
      return nullptr;
    }
    return StreamOf(blocking, reason);
  }
  return StreamOf(fd, reason);
}

void GuardStandardStreams() {
  // A closed descriptor 0, 1 or 2 would be taken by the next file opened, and
  // a message meant for the terminal could land in a data file. Fill each with
  // /dev/null: read-only for output, so that writes there still fail.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int flags = fd == 2 ? O_WRONLY : O_RDONLY;
    const int got = open("/dev/null", flags | O_NOCTTY);
    if (got >= 0 && got != fd) {
      dup2(got, fd);
      close(got);
    }
  }
}

// ---------------------------------------------------------------------------
// Replacing a file.

namespace {

// What a signal handler needs to remove the temporary file: only this, in
// memory that is never freed while a handler may run.
volatile sig_atomic_t PendingDirFd = -1;
char PendingName[64];

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemovePendingAndDie(int sig) {
  if (PendingDirFd >= 0) unlinkat(PendingDirFd, PendingName, 0);
  signal(sig, SIG_DFL);
  raise(sig);
}

void BlockCleanupSignals(sigset_t& old) {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kCleanupSignals) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &old);
}

// Splits `path` into its folder and its last component.
bool SplitPath(const std::string& path, std::string& dir, std::string& base) {
  const std::size_t slash = path.find_last_of('/');
  dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  base = slash == std::string::npos ? path : path.substr(slash + 1);
  return !base.empty() && base != "." && base != "..";
}

}  // namespace

REPLACEMENT::REPLACEMENT() : DirFd(-1), Fd(-1), Exists(false), Mode(0), Uid(0), Gid(0) {}

REPLACEMENT::~REPLACEMENT() { Abandon(); }

void REPLACEMENT::Abandon() {
  if (Fd >= 0) {
    sigset_t old;
    BlockCleanupSignals(old);
    unlinkat(DirFd, TmpName.c_str(), 0);
    PendingDirFd = -1;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    close(Fd);
    Fd = -1;
  }
  if (DirFd >= 0) {
    close(DirFd);
    DirFd = -1;
  }
}

bool REPLACEMENT::Begin(const std::string& target, std::string& reason) {
  Abandon();
  // Follow symbolic links to the file they name, one hop at a time, each from
  // a folder held open, so no name can be swapped between look and use.
  std::string path = target;
  for (int hops = 0;; ++hops) {
    if (hops > 40) {
      reason = Reason(ELOOP);
      return false;
    }
    std::string dir, base;
    if (!SplitPath(path, dir, base)) {
      reason = "not a file name";
      return false;
    }
    if (DirFd >= 0) close(DirFd);
    DirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DirFd < 0) {
      reason = Reason(errno);
      return false;
    }
    struct stat st;
    if (fstatat(DirFd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        reason = Reason(errno);
        return false;
      }
      if (hops > 0) {
        reason = "a symbolic link to a file that does not exist (" + path + ")";
        return false;
      }
      Exists = false;
      Base = base;
      break;
    }
    if (S_ISLNK(st.st_mode)) {
      // Only a link of the caller's own, or of the system's, is followed: a
      // link that another user made could point anywhere.
      if (st.st_uid != geteuid() && st.st_uid != 0) {
        reason = "a symbolic link owned by another user; not following it";
        return false;
      }
      char to[PATH_MAX];
      const ssize_t n = readlinkat(DirFd, base.c_str(), to, sizeof to - 1);
      if (n <= 0) {
        reason = Reason(n < 0 ? errno : ENOENT);
        return false;
      }
      const std::string link(to, static_cast<std::size_t>(n));
      path = link[0] == '/' ? link : dir + "/" + link;
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      reason = S_ISDIR(st.st_mode) ? Reason(EISDIR) : "exists and is not a regular file";
      return false;
    }
    Exists = true;
    Mode = st.st_mode & 07777;
    Uid = st.st_uid;
    Gid = st.st_gid;
    Base = base;
    break;
  }

  // A short private name, so a target name near the system's limit still
  // leaves room for it.
  std::random_device rd;
  std::uniform_int_distribution<int> pick(0, 35);
  const char* const digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = ".caldat-";
    for (int i = 0; i < 10; ++i) name += digits[pick(rd)];
    sigset_t old;
    BlockCleanupSignals(old);
    Fd = openat(DirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int e = errno;
    if (Fd >= 0) {
      TmpName = name;
      std::memcpy(PendingName, name.c_str(), name.size() + 1);
      PendingDirFd = DirFd;
      for (const int s : kCleanupSignals) {
        struct sigaction sa {};
        sa.sa_handler = RemovePendingAndDie;
        sigemptyset(&sa.sa_mask);
        struct sigaction prev {};
        sigaction(s, nullptr, &prev);
        // A signal the caller chose to ignore stays ignored.
        if (prev.sa_handler != SIG_IGN) sigaction(s, &sa, nullptr);
      }
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (Fd >= 0) {
      // Past a file-size limit a write fails with EFBIG, reported and cleaned
      // up like any other failed write, instead of killing the process.
      signal(SIGXFSZ, SIG_IGN);
      return true;
    }
    if (e != EEXIST) {
      reason = Reason(e);
      return false;
    }
  }
  reason = Reason(EEXIST);
  return false;
}

std::FILE* REPLACEMENT::Stream(std::string& reason) {
  const int copy = Fd >= 0 ? fcntl(Fd, F_DUPFD_CLOEXEC, 3) : -1;
  if (copy < 0) {
    reason = Reason(Fd >= 0 ? errno : EBADF);
    return nullptr;
  }
  std::FILE* f = fdopen(copy, "w+b");
  if (f == nullptr) {
    reason = Reason(errno);
    CloseQuietly(copy);
  }
  return f;
}

bool REPLACEMENT::Commit(std::string& reason) {
  if (Fd < 0) {
    reason = Reason(EBADF);
    return false;
  }
  // The new file takes the old one's owner and mode; a new target gets what
  // any new file of the caller's gets. Everything goes through the
  // descriptor: the name may have been changed by someone else since.
  mode_t mode;
  if (Exists) {
    if (fchown(Fd, Uid, Gid) != 0) (void)fchown(Fd, static_cast<uid_t>(-1), Gid);
    mode = Mode;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(Fd, mode) != 0 || fsync(Fd) != 0) {
    reason = Reason(errno);
    return false;
  }
  // Something put in the target's place since Begin that is not a regular
  // file is not replaced either.
  struct stat st;
  if (fstatat(DirFd, Base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
    reason = "exists and is not a regular file";
    return false;
  }
  sigset_t old;
  BlockCleanupSignals(old);
  const bool renamed = renameat(DirFd, TmpName.c_str(), DirFd, Base.c_str()) == 0;
  const int e = errno;
  if (renamed) PendingDirFd = -1;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (!renamed) {
    reason = Reason(e);
    return false;
  }
  // What now stands at the target's name must be the file written here. In a
  // folder that another user may write, that user could have put something
  // else under the temporary name; the rename then moved only that.
  struct stat ours, there;
  const bool same = fstat(Fd, &ours) == 0 &&
                    fstatat(DirFd, Base.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                    ours.st_dev == there.st_dev && ours.st_ino == there.st_ino;
  close(Fd);
  Fd = -1;
  if (!same) {
    close(DirFd);
    DirFd = -1;
    reason = "the temporary file was replaced by someone else during the build";
    return false;
  }
  // The rename itself must reach the disk, or a crash may bring back the old
  // file, or none.
  const bool synced = fsync(DirFd) == 0 || errno == EINVAL;
  const int se = errno;
  close(DirFd);
  DirFd = -1;
  if (!synced) {
    reason = Reason(se);
    return false;
  }
  return true;
}

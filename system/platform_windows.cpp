// The platform layer on Windows.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "caldata/caldata.h"
#include "caldata/cp437.h"
#include "system/platform.h"
#include "system/platform_shared.h"

namespace {

// A path as Windows wants it. Paths arrive in UTF-8 (from data files, the
// environment or another program's UTF-8 command line) or in the system's
// code page (from a plain Windows command line): UTF-8 is tried first, as
// text in any other code page is hardly ever valid UTF-8.
std::wstring Wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  for (const UINT cp : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    const DWORD flags = cp == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) continue;
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
  }
  return std::wstring();
}

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
  return s;
}

// The errno that matches a Windows error, so that messages read alike on
// every system.
int ErrnoOf(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    default:
      return EIO;
  }
}

std::string LastReason() { return Reason(ErrnoOf(GetLastError())); }

// Opens `path` to look at it; the handle is not meant for reading.
HANDLE OpenToLook(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Opens `path` for reading as a stream; with `pipes`, a pipe will do too.
std::FILE* OpenForReading(const std::string& path, bool pipes, std::string& reason) {
  const std::wstring w = Wide(path);
  const DWORD attrs = GetFileAttributesW(w.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = Reason(EISDIR);
    return nullptr;
  }
  HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    reason = LastReason();
    return nullptr;
  }
  // Devices such as NUL or CON, and pipes where they are not wanted, never
  // reach the reader.
  const DWORD type = GetFileType(h);
  if (type != FILE_TYPE_DISK && !(pipes && type == FILE_TYPE_PIPE)) {
    reason = pipes ? "not a regular file or a pipe" : "not a regular file";
    CloseHandle(h);
    return nullptr;
  }
  LARGE_INTEGER size;
  if (!pipes && (!GetFileSizeEx(h, &size) || size.QuadPart > CAL_MAX_FILE_SIZE)) {
    reason = "larger than a data file can be (2 GiB)";
    CloseHandle(h);
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    reason = Reason(errno);
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "rb");
  if (f == nullptr) {
    reason = Reason(errno);
    _close(fd);
  }
  return f;
}

}  // namespace

std::string GetProgramDir(const char* argv0) {
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0) break;
    if (n < exe.size()) {
      exe.resize(n);
      const std::string path = Utf8(exe);
      const std::size_t sep = path.find_last_of("\\/");
      return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
    }
    exe.resize(exe.size() * 2);
  }
  const std::string p = argv0 != nullptr ? argv0 : "";
  const std::size_t sep = p.find_last_of("\\/");
  return sep == std::string::npos ? std::string() : p.substr(0, sep + 1);
}

date GetToday() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  date d;
  d.da_year = static_cast<std::int16_t>(st.wYear);
  d.da_mon = static_cast<std::int8_t>(st.wMonth);
  d.da_day = static_cast<std::int8_t>(st.wDay);
  return d;
}

bool OutputIsUtf8() { return false; }

int WriteOutput(std::FILE* out, const char* buf, std::size_t n) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
  DWORD mode;
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
    // A console shows characters, whatever its code page: hand it each code
    // page 437 byte's own character.
    std::fflush(out);
    std::wstring w;
    w.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const char32_t cp = Cp437ToUnicode(static_cast<unsigned char>(buf[i]));
      w.push_back(cp == U'\n' ? L'\n' : static_cast<wchar_t>(cp));
    }
    std::size_t done = 0;
    while (done < w.size()) {
      DWORD wrote = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(w.size() - done, 8192));
      if (!WriteConsoleW(h, w.data() + done, chunk, &wrote, nullptr) || wrote == 0)
        return ErrnoOf(GetLastError());
      done += wrote;
    }
    return 0;
  }
  // Redirected: the stored bytes, in text mode, so that each newline ends
  // its line as Windows programs expect.
  return WriteBytes(out, buf, n);
}

std::FILE* OpenDataFile(const std::string& path, std::string& reason) {
  return OpenForReading(path, false, reason);
}

std::FILE* OpenInputFile(const std::string& path, std::string& reason) {
  if (path == "-") {
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
  }
  return OpenForReading(path, true, reason);
}

void GuardStandardStreams() {
  // The C runtime of Windows never hands a closed standard descriptor to a
  // newly opened file, so there is nothing to guard.
}

// ---------------------------------------------------------------------------
// Streams and descriptors, for the portable half.

std::FILE* StreamOnCopy(int fd, const char* mode) {
  const int copy = _dup(fd);
  if (copy < 0) return nullptr;
  std::FILE* f = _fdopen(copy, mode);
  if (f == nullptr) _close(copy);
  return f;
}

int DescriptorOf(std::FILE* f) { return _fileno(f); }

bool IsTerminal(std::FILE* f) { return _isatty(_fileno(f)) != 0; }

void WriteBinary(std::FILE* f) { _setmode(_fileno(f), _O_BINARY); }

namespace {

// The volume serial number and file index of the file open as `h`.
FILE_ID FileIdOfHandle(HANDLE h) {
  FILE_ID id;
  BY_HANDLE_FILE_INFORMATION info;
  if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info)) {
    id.volume = info.dwVolumeSerialNumber;
    id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.known = true;
  }
  return id;
}

}  // namespace

FILE_ID FileIdOf(std::FILE* f) {
  return f != nullptr ? FileIdOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))))
                      : FILE_ID{};
}

// ---------------------------------------------------------------------------
// Replacing a file.

namespace {

// The temporary file of the build in progress, for the console handler.
wchar_t PendingPath[32768];
volatile LONG PendingSet = 0;

BOOL WINAPI RemovePending(DWORD) {
  if (PendingSet != 0) DeleteFileW(PendingPath);
  return FALSE;  // and let the process end as it would have
}

}  // namespace

struct REPLACEMENT::STATE {
  std::wstring Target;    // the full path of the file replaced (a link resolved)
  std::wstring Dir;       // its folder, with the separator
  std::wstring Tmp;       // the temporary file's full path
  bool Exists = false;    // the target exists: its attributes are kept
  DWORD Attributes = 0;   // its attributes
};

REPLACEMENT::REPLACEMENT() : State(std::make_unique<STATE>()), Fd(-1), Scratch(nullptr) {}

REPLACEMENT::~REPLACEMENT() { Abandon(); }

void REPLACEMENT::Remove() {
  if (Fd >= 0) {
    _close(Fd);
    Fd = -1;
    DeleteFileW(State->Tmp.c_str());
    InterlockedExchange(&PendingSet, 0);
  }
}

bool REPLACEMENT::Look(const std::string& target, std::string& reason) {
  STATE& s = *State;
  std::wstring path = Wide(target);
  if (path.empty()) {
    reason = "not a file name";
    return false;
  }
  const DWORD attrs = GetFileAttributesW(path.c_str());
  s.Exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (!s.Exists) {
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_NOT_FOUND) {
      reason = Reason(ErrnoOf(e));
      return false;
    }
  } else {
    if ((attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      reason = Reason(EISDIR);
      return false;
    }
    HANDLE h = OpenToLook(path);
    if (h == INVALID_HANDLE_VALUE) {
      reason = (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                   ? "a symbolic link to a file that does not exist"
                   : LastReason();
      return false;
    }
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    Existing = FileIdOfHandle(h);
    // A link is followed: the file it names is replaced, the link kept.
    if (disk && (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      std::wstring real(32768, L'\0');
      const DWORD n = GetFinalPathNameByHandleW(h, real.data(), static_cast<DWORD>(real.size()),
                                                FILE_NAME_NORMALIZED);
      if (n > 0 && n < real.size()) {
        real.resize(n);
        if (real.rfind(L"\\\\?\\", 0) == 0 && real.rfind(L"\\\\?\\UNC\\", 0) != 0)
          real = real.substr(4);
        path = real;
      }
    }
    CloseHandle(h);
    const DWORD real_attrs = GetFileAttributesW(path.c_str());
    if (!disk || real_attrs == INVALID_FILE_ATTRIBUTES ||
        (real_attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      reason = "exists and is not a regular file";
      return false;
    }
    s.Attributes = real_attrs;
  }
  s.Target = path;
  const std::size_t sep = path.find_last_of(L"\\/");
  s.Dir = sep == std::wstring::npos ? L"" : path.substr(0, sep + 1);
  return true;
}

int REPLACEMENT::CreateBeside(const std::string& name, std::string& reason) {
  STATE& s = *State;
  const std::wstring tmp = s.Dir + std::wstring(name.begin(), name.end());
  // Shared for deletion, so that the console handler can remove it while it
  // is still open.
  HANDLE h = CreateFileW(tmp.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_EXISTS) return 0;
    reason = LastReason();
    return -1;
  }
  Fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (Fd < 0) {
    reason = Reason(errno);
    CloseHandle(h);
    DeleteFileW(tmp.c_str());
    return -1;
  }
  s.Tmp = tmp;
  if (tmp.size() < sizeof PendingPath / sizeof PendingPath[0]) {
    std::wmemcpy(PendingPath, tmp.c_str(), tmp.size() + 1);
    InterlockedExchange(&PendingSet, 1);
    SetConsoleCtrlHandler(RemovePending, TRUE);
  }
  return 1;
}

bool REPLACEMENT::Install(std::string& reason) {
  STATE& s = *State;
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(Fd)))) {
    reason = LastReason();
    return false;
  }
  _close(Fd);
  Fd = -1;
  // A read-only target cannot be replaced; the new file takes the old one's
  // attributes once it stands in its place.
  if (s.Exists && (s.Attributes & FILE_ATTRIBUTE_READONLY) != 0)
    SetFileAttributesW(s.Target.c_str(),
                       s.Attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  const bool moved = MoveFileExW(s.Tmp.c_str(), s.Target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  const DWORD e = GetLastError();
  if (!moved) {
    if (s.Exists) SetFileAttributesW(s.Target.c_str(), s.Attributes);
    DeleteFileW(s.Tmp.c_str());
    InterlockedExchange(&PendingSet, 0);
    reason = Reason(ErrnoOf(e));
    return false;
  }
  InterlockedExchange(&PendingSet, 0);
  if (s.Exists) SetFileAttributesW(s.Target.c_str(), s.Attributes);
  return true;
}

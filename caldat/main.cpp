// caldat: compile, dump, check and preview MERIDAX data files.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "caldat/datafile.h"
#include "caldat/show.h"
#include "caldat/source.h"
#include "meridax/dates.h"
#include "meridax/platform.h"

namespace {

// The largest source read: the largest data file the format can make holds
// about 12 MB of text, and a source may spell that out with escapes and
// comments many times over; anything beyond this is no data set.
constexpr std::size_t kMaxSourceSize = 64 * 1024 * 1024;

// The errno of the first write to standard output that failed, kept so that
// the message at the end can give the true reason.
int StdoutErrno = 0;

void Out(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && StdoutErrno == 0)
    StdoutErrno = errno != 0 ? errno : EIO;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "caldat: %s\n", message.c_str());
  return 1;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "caldat: %s\nTry 'caldat --help' for more information.\n",
               message.c_str());
  return 2;
}

int Build(const std::string& source, const std::string& output) {
  std::string reason;
  std::FILE* in = OpenInputFile(source, reason);
  std::string doc;
  const bool read = in != nullptr && ReadAll(in, kMaxSourceSize, doc, reason);
  if (in != nullptr && in != stdin) std::fclose(in);
  const std::string name = source == "-" ? "(standard input)" : source;
  if (!read) return Fail("cannot read the source " + name + ": " + reason);
  SOURCE src;
  std::string err;
  if (!ParseSource(doc, name, src, err)) return Fail(err);
  if (!WriteDataFile(src, output, err)) return Fail(err);
  return 0;
}

int Dump(const std::string& file) {
  SOURCE src;
  std::string err;
  std::vector<std::string> warnings;
  if (!ReadDataFile(file, src, err, warnings)) return Fail(err);
  for (const auto& w : warnings)
    std::fprintf(stderr, "caldat: %s: warning: %s\n", file.c_str(), w.c_str());
  Out(FormatSource(src));
  return 0;
}

int Check(const std::string& file) {
  std::string summary;
  const std::vector<std::string> faults = CheckDataFile(file, summary);
  if (!summary.empty()) Out(file + "\n" + summary);
  for (const auto& f : faults) {
    // A file that cannot be opened is named in its own message.
    if (f.rfind("cannot read data file ", 0) == 0)
      std::fprintf(stderr, "caldat: %s\n", f.c_str());
    else
      std::fprintf(stderr, "caldat: %s: %s\n", file.c_str(), f.c_str());
  }
  if (!faults.empty()) return 1;
  Out("no faults found\n");
  return 0;
}

int Run(int argc, char** argv) {
  CLI::App app{"caldat: compile, dump, check and preview MERIDAX data files"};
  app.name("caldat");
  app.require_subcommand(1);
  // Options look alike on every system: a path beginning with / is a path.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", "caldat " MERIDAX_VERSION);

  std::string source, output, file;
  CLI::App* build = app.add_subcommand("build", "Compile a TOML source into a data file");
  build->add_option("SOURCE", source, "The TOML source; - reads standard input")->required();
  build->add_option("-o,--output", output, "The data file to write or replace")->required();

  CLI::App* dump = app.add_subcommand("dump", "Print a data file as a TOML source");
  dump->add_option("FILE", file, "The data file")->required();

  CLI::App* check = app.add_subcommand("check", "Verify a data file and summarise it");
  check->add_option("FILE", file, "The data file")->required();

  std::string date_text;
  int days = 1;
  bool banner = false, help_screen = false;
  CLI::App* show = app.add_subcommand("show", "Print a data file's day boxes as the viewer does");
  show->add_option("FILE", file, "The data file")->required();
  show->add_option("--date", date_text, "The first date, M-D-Y as for /D: (default today)");
  show->add_option("--days", days, "How many consecutive days to show")
      ->check(CLI::Range(1, 366))
      ->default_val(1);
  show->add_flag("--banner", banner, "Show the banner pages first, with their waits");
  show->add_flag("--help-screen", help_screen, "Show the help screen instead of day boxes");

  // CLI11 would answer a mistyped command with "A subcommand is required".
  if (argc > 1) {
    const std::string first = argv[1];
    const bool known = first == "build" || first == "dump" || first == "check" ||
                       first == "show" || first == "--help" || first == "-h" ||
                       first == "--version";
    if (!known)
      return Usage((first[0] == '-' ? "unknown option '" : "unknown command '") + first +
                   "' (the commands are build, dump, check and show)");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }

  if (build->parsed()) return Build(source, output);
  if (dump->parsed()) return Dump(file);
  if (check->parsed()) return Check(file);

  DATE_INFO first{};
  if (date_text.empty()) {
    ComputeDateInfo(GetToday(), first);
  } else if (ParseDateStr(date_text.c_str(), first) != 0) {
    return Usage("show: '" + date_text + "' is not a valid date (M-D-Y, as 12-25-1991)");
  }
  CONSOLE con(stdout, stdin, OutputIsUtf8());
  con.ShowControls(true);
  std::string err;
  const bool shown = ShowDataFile(file, first, days, banner, help_screen, con, err);
  con.Flush();
  if (con.WriteError() != 0) {
    // Reported here, with the reason the console kept; not again at exit.
    std::clearerr(stdout);
    return Fail(std::string("cannot write standard output: ") + std::strerror(con.WriteError()));
  }
  if (!shown) return Fail(err);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  GuardStandardStreams();
  int status;
  try {
    status = Run(argc, argv);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  // What CLI11 printed went through std::cout, which shares stdout's buffer.
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout;
  if (StdoutErrno == 0 && !flushed) StdoutErrno = errno != 0 ? errno : EIO;
  std::string reason;
  const bool finished = FinishStandardOutput(reason);
  if (StdoutErrno != 0) reason = std::strerror(StdoutErrno);
  if (StdoutErrno != 0 || !std::cout || !finished) {
    Fail("cannot write standard output: " + reason);
    return 1;
  }
  return status;
}

// caldat: compile, dump, check and preview MERIDAX data files.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "caldat/build.h"
#include "caldat/check.h"
#include "caldat/dump.h"
#include "caldat/output.h"
#include "caldat/show.h"
#include "system/diagnostics.h"
#include "system/platform.h"
#include "version.h"

namespace {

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
  check->add_flag("--exact")->description(
      "Fail on notes too (how it differs from what caldat writes), not only on faults; both are"
      " lines on standard error");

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
    const bool known = first == "build" || first == "dump" || first == "check" || first == "show" ||
                       first == "--help" || first == "-h" || first == "--version";
    if (!known)
      return UsageError((first[0] == '-' ? "unknown option " : "unknown command ") + Quote(first) +
                        " (the commands are build, dump, check and show)");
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
    return UsageError(e.what());
  }

  if (build->parsed()) return BuildCommand(source, output);
  if (dump->parsed()) return DumpCommand(file);
  if (check->parsed()) return CheckCommand(file, check->count("--exact") > 0);
  return ShowCommand(file, date_text, days, banner, help_screen);
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("caldat");
  GuardStandardStreams();
  int status;
  try {
    // The arguments as typed, in UTF-8 (on Windows read as UTF-16, not
    // through the ANSI code page).
    std::vector<std::string> args;
    std::string reason;
    if (!GetArgsUtf8(argc, argv, args, reason)) {
      Report(reason);
      return EXIT_USAGE;
    }
#ifdef _WIN32
    // "caldat /?" is how Windows users ask for help.
    if (args.size() == 2 && args[1] == "/?") args[1] = "--help";
#endif
    std::vector<char*> utf8_argv;
    for (std::string& a : args) utf8_argv.push_back(a.data());
    utf8_argv.push_back(nullptr);
    status = Run(static_cast<int>(args.size()), utf8_argv.data());
  } catch (const std::bad_alloc&) {
    status = Fail("out of memory");
  } catch (const std::exception& e) {
    status = Fail(e.what());
  }
  return FinishOutput(status);
}

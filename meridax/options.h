// The viewer's command line.
#ifndef MERIDAX_OPTIONS_H_
#define MERIDAX_OPTIONS_H_

#include <cstdint>

#include "meridax/dates.h"

// Bits of the flags word that ProcessOptions fills.
constexpr std::uint16_t OPT_HELP = 1;   // "/?"
constexpr std::uint16_t OPT_DATE = 2;   // "/D" in any form, even a malformed one
constexpr std::uint16_t OPT_QUIET = 4;  // "/Q"
constexpr std::uint16_t OPT_ERROR = 8;  // an argument that is not a valid option

// Reads the arguments after argv[0] into `flags` (updated in place) and, for
// each valid "/D:date", into `dateinfo` (the last one counts). One option per
// argument; only the character after the "/" decides it, in either case, and
// it is upper-cased in the argument itself. Stops at "/?" or at the first bad
// argument; later arguments are not looked at.
void ProcessOptions(int argc, char** argv, std::uint16_t& flags, DATE_INFO& dateinfo);

#endif  // MERIDAX_OPTIONS_H_

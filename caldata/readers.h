// A data file opened for reading, with its five readers: what the viewer and
// every caldat command that reads a data file work through.
#ifndef CALDATA_READERS_H_
#define CALDATA_READERS_H_

#include <cstdio>
#include <string>

#include "caldata/caldata.h"

struct CAL_READERS {
  // Takes over `stream`, already open for reading (null when the file could
  // not be opened), and reads the header. The readers are built in any case;
  // over a file whose header could not be read they supply no texts.
  CAL_READERS(std::FILE* stream, const std::string& path);
  CAL_READERS(const CAL_READERS&) = delete;
  CAL_READERS& operator=(const CAL_READERS&) = delete;

  // True when the header was read.
  bool Ok() const { return CalendarData.NoFile == CAL_OK; }
  // Why the header could not be read, for a stream that was given: the
  // system's reason, or that the file is shorter than a header.
  std::string HeaderFault() const;

  CAL_DATA CalendarData;
  DAYS_OF_WEEK DaysOfWeek;
  MONTH_NAMES MonthNames;
  MSGS msgs;
  CAL_TXT CalTxt;
  BANNER_TXT BannerTxt;
};

#endif  // CALDATA_READERS_H_

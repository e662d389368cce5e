// A data file opened for reading with its five readers: the one way in for
// the viewer and for every caldat subcommand that reads a data file.
#ifndef MERIDAX_CALENDAR_H_
#define MERIDAX_CALENDAR_H_

#include <string>

#include "caldata/caldata.h"

struct CALENDAR {
  // Opens `path` as OpenDataFile does (never waiting on a FIFO or a device,
  // refusing what is not a regular file) and reads its header. The readers
  // are built in any case; over a file that could not be read they supply
  // no texts.
  explicit CALENDAR(const std::string& path);
  CALENDAR(const CALENDAR&) = delete;
  CALENDAR& operator=(const CALENDAR&) = delete;

  // True when the file was opened and its header read.
  bool Ok() const { return CalendarData.NoFile == CAL_OK; }
  // The error line's text when it was not: "cannot read data file PATH: WHY".
  std::string Error() const;

  std::string Path;
  std::string Reason;  // why the file could not be read; empty when it was
  CAL_DATA CalendarData;
  DAYS_OF_WEEK DaysOfWeek;
  MONTH_NAMES MonthNames;
  MSGS msgs;
  CAL_TXT CalTxt;
  BANNER_TXT BannerTxt;

 private:
  std::FILE* Open(const std::string& path);
};

#endif  // MERIDAX_CALENDAR_H_

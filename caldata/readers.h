// A data file opened for reading, with its five readers: what the viewer and
// every caldat command that reads a data file work through.
#ifndef CALDATA_READERS_H_
#define CALDATA_READERS_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "caldata/caldata.h"

struct CAL_READERS {
  // What kept the file from being read.
  enum FAULT {
    NONE,           // the header was read and describes the file
    CANNOT_READ,    // the file could not be opened, or its header read
    NOT_DATA_FILE,  // the header cannot describe a file of this size
  };

  // Takes over `stream`, already open for reading at its start (null when
  // the file could not be opened, `why` saying why), reads the header and
  // checks it against the file's size. The readers are built in any case;
  // over a file with a fault they supply no texts, as over a missing file.
  CAL_READERS(std::FILE* stream, const std::string& path, const std::string& why = "");
  CAL_READERS(const CAL_READERS&) = delete;
  CAL_READERS& operator=(const CAL_READERS&) = delete;

  // True when the file can be read.
  bool Ok() const { return Fault == NONE; }

  FAULT Fault;
  // Why, when there is a fault: the system's reason, that the file is shorter
  // than a header, or the header's first fault (a section past the end of
  // the file, sections that overlap).
  std::string Reason;

  CAL_DATA CalendarData;
  DAYS_OF_WEEK DaysOfWeek;
  MONTH_NAMES MonthNames;
  MSGS msgs;
  CAL_TXT CalTxt;
  BANNER_TXT BannerTxt;

 private:
  CAL_READERS(std::FILE* stream, const std::string& path, const std::string& why,
              std::int64_t size);
};

#endif  // CALDATA_READERS_H_

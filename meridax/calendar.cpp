#include "meridax/calendar.h"

#include <cerrno>
#include <cstring>

#include "meridax/platform.h"

CALENDAR::CALENDAR(const std::string& path)
    : Path(path),
      CalendarData(Open(path), path.c_str(), CAL_READ),
      DaysOfWeek(CalendarData),
      MonthNames(CalendarData),
      msgs(CalendarData),
      CalTxt(CalendarData),
      BannerTxt(CalendarData) {
  if (!Ok() && Reason.empty())
    Reason = errno != 0 ? std::strerror(errno) : "shorter than its 296-byte header";
}

std::FILE* CALENDAR::Open(const std::string& path) {
  std::FILE* f = OpenDataFile(path, Reason);
  errno = 0;
  return f;
}

std::string CALENDAR::Error() const { return "cannot read data file " + Path + ": " + Reason; }

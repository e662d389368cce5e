#include "caldata/readers.h"

#include <cstring>

CAL_READERS::CAL_READERS(std::FILE* stream, const std::string& path)
    : CalendarData(stream, path.c_str(), CAL_READ),
      DaysOfWeek(CalendarData),
      MonthNames(CalendarData),
      msgs(CalendarData),
      CalTxt(CalendarData),
      BannerTxt(CalendarData) {}

std::string CAL_READERS::HeaderFault() const {
  if (CalendarData.Errno != 0) return std::strerror(CalendarData.Errno);
  return "shorter than its " + std::to_string(CAL_HDR_SIZE) + "-byte header";
}

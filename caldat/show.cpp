#include "caldat/show.h"

#include <cerrno>
#include <cstring>

#include "caldata/caldata.h"
#include "meridax/screens.h"

DATE_INFO NextDay(const DATE_INFO& d) {
  date next;
  next.da_year = d.year;
  next.da_mon = static_cast<std::int8_t>(d.month + 1);
  next.da_day = static_cast<std::int8_t>(d.mday + 1);
  DATE_INFO out{};
  if (ComputeDateInfo(next, out) == 0) return out;
  next.da_day = 1;
  next.da_mon = static_cast<std::int8_t>(d.month + 2);
  if (next.da_mon > 12) {
    next.da_mon = 1;
    next.da_year = static_cast<std::int16_t>(d.year + 1);
  }
  ComputeDateInfo(next, out);
  return out;
}

bool ShowDataFile(const std::string& path, const DATE_INFO& first, int days, bool banner, bool help,
                  CONSOLE& con, std::string& err) {
  errno = 0;
  CAL_DATA cd(path.c_str(), CAL_READ);
  if (cd.NoFile != CAL_OK) {
    err = "cannot read data file " + path + ": " +
          (errno != 0 ? std::strerror(errno) : "shorter than its header");
    return false;
  }
  DAYS_OF_WEEK DaysOfWeek(cd);
  MONTH_NAMES MonthNames(cd);
  MSGS msgs(cd);
  CAL_TXT CalTxt(cd);
  BANNER_TXT BannerTxt(cd);
  if (help) {
    DspHelp(msgs, con);
    return true;
  }
  if (banner) DspBanner(BannerTxt, con);
  DATE_INFO d = first;
  for (int i = 0; i < days; ++i) {
    DspDay(con, DaysOfWeek, MonthNames, CalTxt, msgs, d);
    d = NextDay(d);
  }
  return true;
}

#include "caldat/show.h"

#include "meridax/calendar.h"
#include "meridax/screens.h"

bool ShowDataFile(const std::string& path, const DATE_INFO& first, int days, bool banner, bool help,
                  CONSOLE& con, std::string& err) {
  CALENDAR cal(path);
  if (!cal.Ok()) {
    err = cal.Error();
    return false;
  }
  if (help) {
    DspHelp(cal.msgs, con);
    return true;
  }
  if (banner) DspBanner(cal.BannerTxt, con);
  DATE_INFO d = first;
  for (int i = 0; i < days; ++i) {
    DspDay(con, cal.DaysOfWeek, cal.MonthNames, cal.CalTxt, cal.msgs, d);
    d = NextDay(d);
  }
  return true;
}

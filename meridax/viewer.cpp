#include "meridax/viewer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "caldata/caldata.h"
#include "meridax/options.h"
#include "meridax/screens.h"

int RunViewer(int argc, char** argv, const char* DatF, CONSOLE& con, date (*today)(),
              std::FILE* err) {
  errno = 0;
  CAL_DATA CalendarData(DatF, CAL_READ);
  const int open_errno = errno;
  DAYS_OF_WEEK DaysOfWeek(CalendarData);
  MONTH_NAMES MonthNames(CalendarData);
  MSGS msgs(CalendarData);
  CAL_TXT CalTxt(CalendarData);
  BANNER_TXT BannerTxt(CalendarData);

  int status = 0;
  if (CalendarData.NoFile != CAL_OK) {
    std::fprintf(err, "meridax: cannot read data file %s: %s\n", DatF,
                 open_errno != 0 ? std::strerror(open_errno) : "shorter than its header");
    status = 1;
  }

  std::uint16_t flags = 0;
  DATE_INFO dateinfo{};
  ProcessOptions(argc, argv, flags, dateinfo);

  if (flags & (OPT_HELP | OPT_ERROR)) {
    DspHelp(msgs, con);
    if (status == 0 && (flags & OPT_ERROR)) status = 2;
    return status;
  }
  if (!(flags & OPT_QUIET)) DspBanner(BannerTxt, con);
  if (!(flags & OPT_DATE)) {
    const date SysDate = today();
    ComputeDateInfo(SysDate, dateinfo);
  }
  DspDay(con, DaysOfWeek, MonthNames, CalTxt, msgs, dateinfo);
  return status;
}

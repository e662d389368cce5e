#include "meridax/dates.h"

#include <cstdlib>

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int16_t ComputeDateInfo(const date& ydm, DATE_INFO& dateinfo) {
  int DaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

  dateinfo.month = static_cast<std::int16_t>(ydm.da_mon - 1);
  if (dateinfo.month < 0 || dateinfo.month > 11) return 255;
  // No caller produces a negative year, and counting weekdays back to one
  // would leave the calendar this program knows.
  if (ydm.da_year < 0) return 255;
  dateinfo.year = ydm.da_year;
  if (IsLeapYear(dateinfo.year)) DaysInMonth[1] = 29;
  dateinfo.mday = ydm.da_day;
  if (dateinfo.mday < 1 || dateinfo.mday > DaysInMonth[dateinfo.month]) return 255;

  if (dateinfo.year < 100)
    dateinfo.year = static_cast<std::int16_t>(dateinfo.year + (dateinfo.year < 70 ? 2000 : 1900));

  int yday = dateinfo.mday - 1;
  for (int m = 0; m < dateinfo.month; ++m) yday += DaysInMonth[m];
  dateinfo.yday = static_cast<std::int16_t>(yday);

  // 1 January 1992 was a Wednesday; each year moves the weekday on by one
  // day, a leap year by two. Far from 1992 the count is folded by whole weeks
  // so that it stays within 16 bits for every year a date can hold.
  std::int16_t DayFactor = 3;
  const auto step = [&DayFactor](int by) {
    DayFactor = static_cast<std::int16_t>(DayFactor + by);
    if (DayFactor > 28000 || DayFactor < -28000)
      DayFactor = static_cast<std::int16_t>(DayFactor % 7);
  };
  if (dateinfo.year < 1992) {
    for (int y = 1991; y >= dateinfo.year; --y) step(IsLeapYear(y) ? -2 : -1);
  } else {
    for (int y = 1992; y < dateinfo.year; ++y) step(IsLeapYear(y) ? 2 : 1);
  }
  step(dateinfo.yday);
  const int r = DayFactor % 7;
  dateinfo.wday = static_cast<std::int16_t>(r < 0 ? r + 7 : r);
  return 0;
}

std::int16_t ParseDateStr(const char* datestr, DATE_INFO& dateinfo) {
  char mmstr[3] = {};
  char ddstr[3] = {};
  char yyyystr[5] = {};
  char* token[3] = {mmstr, ddstr, yyyystr};
  const int MaxTokenLen[3] = {2, 2, 4};

  int state = 1;
  int t = 0;    // token index
  int len = 0;  // digits in the current token
  const char* p = datestr;
  while (state != 0) {
    const char c = *p;
    switch (state) {
      case 1:
      case 3:
      case 5:
        if (c >= '0' && c <= '9') {
          if (len >= MaxTokenLen[t]) {
            state = 7;
          } else {
            token[t][len++] = c;
            ++p;
          }
        } else {
          ++state;
        }
        break;
      case 2:
      case 4:
        if (c == '-' || c == '/' || c == '.') {
          ++p;
          ++t;
          len = 0;
          ++state;
        } else {
          state = 7;
        }
        break;
      case 6:
        state = (c == '\0' || c == ' ') ? 0 : 7;
        break;
      default:
        return 255;
    }
  }

  date ydm;
  ydm.da_mon = static_cast<std::int8_t>(std::atoi(mmstr));
  ydm.da_day = static_cast<std::int8_t>(std::atoi(ddstr));
  ydm.da_year = static_cast<std::int16_t>(std::atoi(yyyystr));
  return ComputeDateInfo(ydm, dateinfo) != 0 ? 255 : 0;
}

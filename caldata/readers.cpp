#include "caldata/readers.h"

#include <cstring>
#include <vector>

#include "caldata/check.h"

namespace {

// The size of the file on `f`, or -1; read before the container takes it.
std::int64_t SizeOf(std::FILE* f) { return f != nullptr ? StreamSize(f) : -1; }

}  // namespace

CAL_READERS::CAL_READERS(std::FILE* stream, const std::string& path, const std::string& why)
    : CAL_READERS(stream, path, why, SizeOf(stream)) {}

CAL_READERS::CAL_READERS(std::FILE* stream, const std::string& path, const std::string& why,
                         std::int64_t size)
    : Fault(NONE),
      CalendarData(stream, path.c_str(), CAL_READ),
      DaysOfWeek(CalendarData),
      MonthNames(CalendarData),
      msgs(CalendarData),
      CalTxt(CalendarData),
      BannerTxt(CalendarData) {
  if (stream == nullptr) {
    Fault = CANNOT_READ;
    Reason = why;
  } else if (CalendarData.NoFile != CAL_OK) {
    Fault = CANNOT_READ;
    Reason = CalendarData.Errno != 0
                 ? std::strerror(CalendarData.Errno)
                 : "shorter than its " + std::to_string(CAL_HDR_SIZE) + "-byte header";
  } else if (size >= 0) {
    const std::vector<std::string> faults = HeaderFaults(CalendarData.hdr, size);
    if (!faults.empty()) {
      // Nothing of such a file is shown: the container lets go of it, and
      // every reader then finds its section absent.
      Fault = NOT_DATA_FILE;
      Reason = faults.front();
      std::fclose(CalendarData.f);
      CalendarData.f = nullptr;
      CalendarData.NoFile = CAL_ERR;
      CalendarData.hdr = CAL_DAT_HDR{};
    }
  }
}

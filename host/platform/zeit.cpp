// Local calendar time back to a point in time: standard C alone, the same on every system.
#include <ctime>

#include "platform/plattform.h"

namespace tarvelo::plattform {

std::optional<std::chrono::system_clock::time_point> ausLokalerZeit(std::tm tm) {
  tm.tm_isdst = -1;
  std::tm vorher = tm;
  std::time_t s = std::mktime(&tm);
  if (s == static_cast<std::time_t>(-1)) return std::nullopt;
  // mktime normalises impossible dates (31 February): reject those.
  if (tm.tm_mday != vorher.tm_mday || tm.tm_mon != vorher.tm_mon || tm.tm_year != vorher.tm_year)
    return std::nullopt;
  return std::chrono::system_clock::from_time_t(s);
}

}  // namespace tarvelo::plattform

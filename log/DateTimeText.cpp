/*
 * Formats a wall time as local date-time text with strftime, in the fixed log style or in the
 * locale's short style.
 */
#include "log/DateTimeText.h"

namespace cvs {
namespace {

std::string FormatLocal(std::time_t when, const char* picture) {
  std::tm local{};
  // A failed conversion gives empty text.
  if (!localtime_r(&when, &local)) return {};
  char buf[128];
  std::size_t n = std::strftime(buf, sizeof buf, picture, &local);
  return std::string(buf, n);
}

}  // namespace

std::string LogDateTimeText(std::time_t when) { return FormatLocal(when, "%m/%d/%Y %H:%M:%S"); }

std::string ShortDateTimeText(std::time_t when) { return FormatLocal(when, "%x %X"); }

}  // namespace cvs

// log/DateTimeText.h
// The two date-time texts of the logs and the ban list, made from a wall time in the local time
// zone.
#pragma once

#include <ctime>
#include <string>

namespace cvs {

// Log style: "MM/dd/yyyy HH:MM:SS" (24-hour). Used by the console log and the optional log files.
std::string LogDateTimeText(std::time_t when);

// Short style: the locale's short date, a space and its time with seconds (strftime "%x %X").
// Used by "Error Log.txt" and by ban entries. At most 127 bytes.
std::string ShortDateTimeText(std::time_t when);

}  // namespace cvs

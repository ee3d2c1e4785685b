// Interim "Error Log.txt" writer until the log-file module lands.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "core/UFormat.h"
#include "log/DateTimeText.h"

namespace cvs {
void AppendErrorLog(const std::filesystem::path& folder, std::time_t when,
                    std::string_view description, std::string_view identity) {
  // The timestamp is padded or cut to 22 characters, and the line ends in a lone carriage return.
  std::string line = UFormat(255, "%#-22.22s %#s (%#s)",
                             {ShortDateTimeText(when), description, identity}) + "\r";
  // Binary append keeps the carriage return as written; if the file cannot be opened, nothing is
  // written or reported.
  if (FILE* f = std::fopen((folder / "Error Log.txt").c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}
}  // namespace cvs

// log/ULogFiles.h
// The server's log files in its data folder: four optional tab-separated files, each switched on
// by a setting, and "Error Log.txt", always written. Every call opens the file, appends one line
// and closes it again, so other programs may read the files while the server runs. Lines end in
// a carriage return (no line feed). New files are created with mode 0644.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace cvs {

class UError;

inline constexpr std::string_view kDownloadLogName = "Download Log.txt";
inline constexpr std::string_view kUploadLogName = "Upload Log.txt";
inline constexpr std::string_view kConnectLogName = "Connect Log.txt";
inline constexpr std::string_view kAccountLogName = "Account Log.txt";
inline constexpr std::string_view kErrorLogName = "Error Log.txt";

inline constexpr std::size_t kMaxLogFileLine = 1023;  // optional files, line end included
inline constexpr std::size_t kMaxErrorLogLine = 255;  // "Error Log.txt", line end included

// The session a line is about. The texts are borrowed for the call.
struct SMyLogActor {
  std::string_view address;  // remote address as dotted text
  std::string_view login;    // account login
  std::string_view name;     // shown name
};

// The four optional files. Each does nothing when `on` is false. Otherwise it appends
// "date-time\taddress\tlogin\tname[\t...]\r" to the file in `folder`, first writing the file's
// header line when the file is empty (new, emptied or deleted since). The date-time is the log
// style text of `when`; every column is cut to 255 bytes and a tab, carriage return or line
// feed inside a column becomes a space, so each event stays one line of fixed columns; a line
// longer than kMaxLogFileLine is cut and keeps its carriage return.
// Raises a class-4 framework error mapped from errno (the errno as the extra value) when the file
// cannot be opened or written.

// "Download Log.txt": header "Date/time\tAddress\tAccount\tName\tFile Name\r".
void AppendDownloadLog(const std::filesystem::path& folder, bool on, std::time_t when,
                       const SMyLogActor& actor, std::string_view itemName);

// "Upload Log.txt": header "Date/time\tAddress\tAccount\tName\tFile Name\r".
void AppendUploadLog(const std::filesystem::path& folder, bool on, std::time_t when,
                     const SMyLogActor& actor, std::string_view itemName);

// "Connect Log.txt": header "Date/time\tAddress\tAccount\tName\r".
void AppendConnectLog(const std::filesystem::path& folder, bool on, std::time_t when,
                      const SMyLogActor& actor);

// "Account Log.txt": header "Date/time\tAddress\tAccount\tName\tAction\tAffected Account\r".
// `action` is "Create", "Delete", "Modify" or "Rename"; `affected` the login concerned (for a
// rename AccountRenameText).
void AppendAccountLog(const std::filesystem::path& folder, bool on, std::time_t when,
                      const SMyLogActor& actor, std::string_view action, std::string_view affected);

// Returns the affected-account text of a rename: the old and the new login, each in curly
// quotes (Mac OS Roman 0xD2 and 0xD3), separated by a space.
std::string AccountRenameText(std::string_view oldLogin, std::string_view newLogin);

// "Error Log.txt", no header: appends "%-22.22s %s (%s)\r" of the short style date-time text of
// `when`, `description` and `identity` (the error's identification text), cut to
// kMaxErrorLogLine with the carriage return kept. Raises like the optional files.
void AppendErrorLog(const std::filesystem::path& folder, std::time_t when,
                    std::string_view description, std::string_view identity);

// The same for a framework error: its Description() and IdentityText().
void AppendErrorLog(const std::filesystem::path& folder, std::time_t when, const UError& error);

}  // namespace cvs

/*
 * Appends one line per event to the server's log files. The public calls build a tab-separated
 * line with TabLine, or the error log's fixed-width line. AppendToFile then opens the file for
 * appending and adds the header only when fstat reports the file empty. It writes everything,
 * closes the file and raises the mapped error of the first failure. No state is kept between
 * calls.
 */
#include "log/ULogFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "core/UError.h"
#include "files/FileSysErrors.h"
#include "log/DateTimeText.h"

namespace cvs {
namespace {

constexpr std::size_t kMaxColumn = 255;  // each column is a length-prefixed string

constexpr std::string_view kTransferHeader = "Date/time\tAddress\tAccount\tName\tFile Name\r";
constexpr std::string_view kConnectHeader = "Date/time\tAddress\tAccount\tName\r";
constexpr std::string_view kAccountHeader =
    "Date/time\tAddress\tAccount\tName\tAction\tAffected Account\r";

// Cuts `line` to `limit` bytes, the carriage return at its end kept.
std::string EndLine(std::string line, std::size_t limit) {
  // The limit counts the carriage return, so the text keeps limit - 1 bytes: with 1023, a
  // 1100-byte line keeps 1022 bytes plus "\r".
  if (line.size() > limit - 1) line.resize(limit - 1);
  line.push_back('\r');
  return line;
}

// Returns "col\tcol...\r": each column cut to 255 bytes, with tabs and line ends made spaces.
std::string TabLine(std::initializer_list<std::string_view> columns) {
  std::string line;
  for (std::string_view column : columns) {
    if (!line.empty()) line.push_back('\t');
    // Columns are cut before the tabs are counted, so six 255-byte columns and five tabs (1535
    // bytes) are then cut by EndLine to 1022 bytes.
    for (char c : column.substr(0, kMaxColumn)) {
      line.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
    }
  }
  return EndLine(std::move(line), kMaxLogFileLine);
}

// Appends `line` to `folder`/`fileName`, after `header` when the file is empty.
void AppendToFile(const std::filesystem::path& folder, std::string_view fileName,
                  std::string_view header, std::string_view line) {
  const std::filesystem::path path = folder / fileName;
  // O_APPEND puts each write at the current end even if another program wrote meanwhile, and
  // O_CREAT with 0644 makes a missing file.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) ThrowSystemError(errno);
  int err = 0;
  struct stat st {};
  std::string bytes;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else {
    // An empty file, whether new or truncated, gets its header in the same write as the line.
    if (st.st_size == 0) bytes = header;
    bytes += line;
  }
  std::string_view rest = bytes;
  // The loop handles short writes and retries on EINTR; any other error stops it, but the
  // descriptor is still closed below.
  while (err == 0 && !rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // A close failure is kept only when nothing failed earlier, so the first error number is the one
  // raised.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) ThrowSystemError(err);
}

void AppendTransferLog(const std::filesystem::path& folder, std::string_view fileName, bool on,
                       std::time_t when, const SMyLogActor& actor, std::string_view itemName) {
  // A switched-off log returns before any file is touched.
  if (!on) return;
  AppendToFile(folder, fileName, kTransferHeader,
               TabLine({LogDateTimeText(when), actor.address, actor.login, actor.name, itemName}));
}

}  // namespace

void AppendDownloadLog(const std::filesystem::path& folder, bool on, std::time_t when,
                       const SMyLogActor& actor, std::string_view itemName) {
  AppendTransferLog(folder, kDownloadLogName, on, when, actor, itemName);
}

void AppendUploadLog(const std::filesystem::path& folder, bool on, std::time_t when,
                     const SMyLogActor& actor, std::string_view itemName) {
  AppendTransferLog(folder, kUploadLogName, on, when, actor, itemName);
}

void AppendConnectLog(const std::filesystem::path& folder, bool on, std::time_t when,
                      const SMyLogActor& actor) {
  if (!on) return;
  AppendToFile(folder, kConnectLogName, kConnectHeader,
               TabLine({LogDateTimeText(when), actor.address, actor.login, actor.name}));
}

void AppendAccountLog(const std::filesystem::path& folder, bool on, std::time_t when,
                      const SMyLogActor& actor, std::string_view action,
                      std::string_view affected) {
  if (!on) return;
  AppendToFile(
      folder, kAccountLogName, kAccountHeader,
      TabLine({LogDateTimeText(when), actor.address, actor.login, actor.name, action, affected}));
}

std::string AccountRenameText(std::string_view oldLogin, std::string_view newLogin) {
  std::string text = "\xD2";
  text += oldLogin.substr(0, kMaxColumn);
  text += "\xD3 \xD2";
  text += newLogin.substr(0, kMaxColumn);
  text += "\xD3";
  return text;
}

void AppendErrorLog(const std::filesystem::path& folder, std::time_t when,
                    std::string_view description, std::string_view identity) {
  // The date is cut or padded with spaces to exactly 22 bytes, which gives the "%-22.22s" column.
  std::string date = ShortDateTimeText(when).substr(0, 22);
  date.resize(22, ' ');
  std::string line = date + " ";
  line += description.substr(0, kMaxColumn);
  line += " (";
  line += identity.substr(0, kMaxColumn);
  line += ")";
  AppendToFile(folder, kErrorLogName, {}, EndLine(std::move(line), kMaxErrorLogLine));
}

void AppendErrorLog(const std::filesystem::path& folder, std::time_t when, const UError& error) {
  AppendErrorLog(folder, when, error.Description(), error.IdentityText());
}

}  // namespace cvs

#include "config/PrefsFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "config/PrefsCodec.h"
#include "config/PrefsFormat.h"
#include "files/FileSysErrors.h"

namespace cvs {
namespace {

constexpr const char* kPrefsFileName = "Prefs";

// Owns a file descriptor.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd_; }
  // Closes now, returning 0 or the errno of a failed close.
  int Close() {
    int result = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Returns the errno of a failed write, or 0 once every byte is written.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::string ReadHead(const std::filesystem::path& file, std::size_t limit) {
  FileHandle fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return {};
  std::string data(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    ssize_t n = ::read(fd.Get(), data.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

}  // namespace

std::uint32_t RandomTrackerId() {
  std::uint32_t value = 0;
  while (value == 0) {
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
      value = std::random_device{}();
    }
  }
  return value;
}

SMyServerPrefs LoadPrefs(const std::filesystem::path& dataFolder) {
  std::optional<SMyServerPrefs> loaded =
      DecodePrefs(ReadHead(dataFolder / kPrefsFileName, kPrefsReadLimit));
  SMyServerPrefs prefs = loaded ? std::move(*loaded) : SMyServerPrefs{};
  RepairPrefs(prefs, RandomTrackerId());
  return prefs;
}

void SavePrefs(const std::filesystem::path& dataFolder, const SMyServerPrefs& prefs) {
  const std::string bytes = EncodePrefs(prefs);
  const std::filesystem::path target = dataFolder / kPrefsFileName;
  std::string tempName = (dataFolder / ".Prefs.XXXXXX").string();
  FileHandle fd(::mkostemp(tempName.data(), O_CLOEXEC));  // created 0600
  if (fd.Get() < 0) ThrowSystemError(errno);
  int err = ::fchmod(fd.Get(), S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
  if (err == 0) err = WriteAll(fd.Get(), bytes);
  if (err == 0 && ::fsync(fd.Get()) != 0) err = errno;
  int closeErr = fd.Close();
  if (err == 0) err = closeErr;
  if (err == 0 && ::rename(tempName.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tempName.c_str());
    ThrowSystemError(err);
  }
  // Make the rename itself durable; the new file is complete either way.
  FileHandle dir(::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
}

}  // namespace cvs

// files/AtomicFile.cpp
#include "files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace cvs {
namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  // Owns the descriptor; a negative value means none. Copying is deleted so the descriptor is
  // closed once.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now and returns the error number of close, or 0.
  int Close() {
    // Returns errno because close can report write errors that surfaced late.
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace

std::vector<std::uint8_t> ReadFileStart(const std::filesystem::path& file, std::size_t maxBytes,
                                        std::uint16_t missingCode) {
  constexpr std::size_t kChunk = 65536;
  // When the file does not exist, open fails with ENOENT, which becomes (4, missingCode).
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) ThrowSystemError(errno, missingCode);
  std::vector<std::uint8_t> bytes;
  std::size_t have = 0;
  while (have < maxBytes) {
    // Grow as the data arrives, so that a large `maxBytes` costs nothing for a small file.
    bytes.resize(have + std::min(kChunk, maxBytes - have));
    const ssize_t n = ::read(fd.Get(), bytes.data() + have, bytes.size() - have);
    // A read interrupted by a signal is retried rather than reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowSystemError(errno, missingCode);
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

std::filesystem::path WriteTemporaryFile(const std::filesystem::path& file,
                                         std::span<const std::uint8_t> bytes, unsigned mode) {
  std::filesystem::path temp = file;
  // The temporary file sits beside the target, so the later rename stays on the same file system.
  temp += ".tmp";
  int failure = 0;
  {
    // O_NOFOLLOW refuses a symbolic link at the temporary path; O_TRUNC drops the contents of a
    // stale one.
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                             static_cast<mode_t>(mode)));
    if (fd.Get() < 0) ThrowSystemError(errno);
    // The mode given to open applies only when the file is created and is reduced by the umask;
    // fchmod sets the exact bits, also on a leftover file.
    if (::fchmod(fd.Get(), static_cast<mode_t>(mode)) != 0) failure = errno;  // a stale file
    std::size_t done = 0;
    // Writes may be partial, so the loop continues from `done` until every byte is written or one
    // fails.
    while (failure == 0 && done < bytes.size()) {
      const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failure = errno;
      } else {
        done += static_cast<std::size_t>(n);
      }
    }
    // The data reaches the disk before any rename can make the name point at it.
    if (failure == 0 && ::fsync(fd.Get()) != 0) failure = errno;
    const int closeFailure = fd.Close();
    // The first failure wins; a close error counts only when the writes and the fsync succeeded.
    if (failure == 0) failure = closeFailure;
  }
  if (failure != 0) {
    ::unlink(temp.c_str());
    ThrowSystemError(failure);
  }
  return temp;
}

void WriteFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         unsigned mode) {
  const std::filesystem::path temp = WriteTemporaryFile(file, bytes, mode);
  // rename swaps the name in one step, so readers see either the old contents or the new, never a
  // mix.
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    // errno is saved first, since unlink may overwrite it.
    const int failure = errno;
    ::unlink(temp.c_str());
    ThrowSystemError(failure);
  }
  // Flushing the folder makes the rename itself survive a crash.
  SyncFolder(file.parent_path());
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, unsigned mode) {
  WriteFileAtomically(
      file, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), mode);
}

void SyncFolder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent_path, which stands for the current folder.
  const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
  FileDescriptor fd(::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() >= 0) ::fsync(fd.Get());
}

}  // namespace cvs

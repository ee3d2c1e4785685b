// console/DataFolderLock.h
// An advisory lock on the data folder, held by a running server, so that offline commands
// (such as changing the settings) can refuse to work under it.
#pragma once

#include <filesystem>

namespace cvs {

class DataFolderLock {
 public:
  // Tries to take the lock on `folder` without waiting; Held() tells whether it was taken.
  explicit DataFolderLock(const std::filesystem::path& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace cvs

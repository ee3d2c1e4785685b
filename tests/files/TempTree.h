// tests/files/TempTree.h
// A temporary folder for file-layer tests, removed with everything in it at the end.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace cvs::testing {

class TempTree {
 public:
  TempTree() = default;
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The absolute location of `relative` inside the tree ("" for the tree itself).
  std::string At(const std::string& relative = "") const {
    return relative.empty() ? path_ : path_ + "/" + relative;
  }
  void Folder(const std::string& relative) const {
    std::filesystem::create_directories(At(relative));
  }
  void File(const std::string& relative, const std::string& content = "") const {
    std::ofstream(At(relative), std::ios::binary) << content;
  }
  // A symbolic link at `relative` holding `target` as given.
  void Link(const std::string& relative, const std::string& target) const {
    if (symlink(target.c_str(), At(relative).c_str()) != 0) ADD_FAILURE() << "symlink " << relative;
  }
  bool Exists(const std::string& relative) const {
    struct stat st {};
    return lstat(At(relative).c_str(), &st) == 0;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(At(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  test::TempFolder folder_;
  std::string path_ = folder_.Path().string();
};

}  // namespace cvs::testing

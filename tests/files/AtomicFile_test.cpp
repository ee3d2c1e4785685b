/*
 * Checks the whole-file helpers: WriteFileAtomically writes through a State.tmp sibling and puts
 * it in place of the file with the mode the caller passes, and ReadFileStart returns at most a
 * given number of leading bytes. Each test uses its own temporary folder, reads files back as raw
 * bytes and compares permission bits, and the failure test checks that a failed write leaves the
 * old contents and no temporary behind.
 */
#include "files/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ErrorAssert.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace cvs {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so embedded NUL bytes survive the comparison.
std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

unsigned Mode(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  // Masks to the permission bits plus setuid, setgid and sticky.
  return st.st_mode & 07777u;
}

class AtomicFileTest : public testing::Test {
 protected:
  test::TempFolder temp_;
  fs::path file_ = temp_.Path() / "State";
};

TEST_F(AtomicFileTest, WriteReplacesContentsWithTheCallersMode) {
  std::ofstream(file_, std::ios::binary) << "old contents, longer than the new";
  // The stale temporary is 0644 while the result must be 0600, so the new file's mode is not taken
  // from it.
  std::ofstream(temp_.Path() / "State.tmp") << "left over";  // a stale temporary file
  ::chmod((temp_.Path() / "State.tmp").c_str(), 0644);

  WriteFileAtomically(file_, std::string_view("secret\0", 7), 0600);
  EXPECT_EQ(FileText(file_), std::string("secret\0", 7));
  EXPECT_EQ(Mode(file_), 0600u);
  EXPECT_FALSE(fs::exists(temp_.Path() / "State.tmp"));

  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  WriteFileAtomically(file_, bytes, 0644);
  EXPECT_EQ(FileText(file_), "\1\2\3");
  EXPECT_EQ(Mode(file_), 0644u);
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  std::ofstream(file_, std::ios::binary) << "old";
  {
    // The limit lasts for this block only, so the later checks are unaffected.
    FileSizeLimit diskFull(100);
    EXPECT_THROW(WriteFileAtomically(file_, std::string(500, 'x'), 0644), UError);
  }
  EXPECT_EQ(FileText(file_), "old");
  EXPECT_FALSE(fs::exists(temp_.Path() / "State.tmp"));
  // A missing folder is reported, nothing is created.
  EXPECT_FRAMEWORK_ERROR(WriteFileAtomically(temp_.Path() / "none" / "State", "x", 0644), 4, 102);
}

TEST_F(AtomicFileTest, ReadFileStartStopsAtTheLimitAndReportsAMissingFile) {
  std::ofstream(file_, std::ios::binary) << "abcdef";
  EXPECT_EQ(ReadFileStart(file_, 4), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd'}));
  EXPECT_EQ(ReadFileStart(file_, 100).size(), 6u);
  EXPECT_TRUE(ReadFileStart(file_, 0).empty());
  EXPECT_FRAMEWORK_ERROR(ReadFileStart(temp_.Path() / "none", 10), 4, 103);
  // The optional third argument picks the code reported for a missing file: 103 by default, 102
  // here.
  EXPECT_FRAMEWORK_ERROR(ReadFileStart(temp_.Path() / "none", 10, kErrNoSuchItem), 4, 102);
}

}  // namespace
}  // namespace cvs

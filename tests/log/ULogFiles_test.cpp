/*
 * Checks the log writers: four optional tab-separated logs and an error log, each line ended by a
 * carriage return, written into a temporary folder at the fixed time kWhen. An optional log writes
 * nothing while switched off and starts with a header whenever its file is missing or empty. Each
 * column is cut to 255 bytes with tabs and line breaks made spaces, and a whole line is capped at
 * kMaxLogFileLine while keeping its line end. Error-log lines hold a 22-character date, the
 * message and the id in parentheses.
 */
#include "log/ULogFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "core/UError.h"
#include "log/DateTimeText.h"
#include "support/ErrorAssert.h"
#include "support/TempFolder.h"

namespace cvs {
namespace {

constexpr std::time_t kWhen = 1765800000;
const SMyLogActor kActor{"10.0.0.7", "guest", "Bob"};

class ULogFilesTest : public testing::Test {
 protected:
  std::string Read(std::string_view name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  test::TempFolder temp_;
  std::filesystem::path dir_ = temp_.Path();
  // The expected date column comes from LogDateTimeText for kWhen, so the tests hold no date text
  // of their own.
  const std::string date_ = LogDateTimeText(kWhen);
};

TEST_F(ULogFilesTest, EachOptionalFileGetsItsHeaderOnceThenLines) {
  struct Case {
    std::string_view file;
    std::function<void(const std::filesystem::path&, bool, std::string_view)> append;
    std::string header;
    std::string columnsAfterName;  // what follows the shown name
  };
  // In columnsAfterName a '#' marks where the item goes; the connect log has no item column, so
  // its lines end at the name.
  const Case kCases[] = {
      {kDownloadLogName,
       [](const auto& dir, bool on, std::string_view item) {
         AppendDownloadLog(dir, on, kWhen, kActor, item);
       },
       "Date/time\tAddress\tAccount\tName\tFile Name\r", "\t#"},
      {kUploadLogName,
       [](const auto& dir, bool on, std::string_view item) {
         AppendUploadLog(dir, on, kWhen, kActor, item);
       },
       "Date/time\tAddress\tAccount\tName\tFile Name\r", "\t#"},
      {kConnectLogName,
       [](const auto& dir, bool on, std::string_view) { AppendConnectLog(dir, on, kWhen, kActor); },
       "Date/time\tAddress\tAccount\tName\r", ""},
      {kAccountLogName,
       [](const auto& dir, bool on, std::string_view item) {
         AppendAccountLog(dir, on, kWhen, kActor, "Create", item);
       },
       "Date/time\tAddress\tAccount\tName\tAction\tAffected Account\r", "\tCreate\t#"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file));
    c.append(dir_, false, "off.txt");
    EXPECT_FALSE(std::filesystem::exists(dir_ / c.file));  // switched off: nothing at all

    c.append(dir_, true, "a.txt");
    c.append(dir_, true, "b.txt");
    auto line = [&](std::string_view item) {
      std::string tail = c.columnsAfterName;
      if (auto hash = tail.find('#'); hash != std::string::npos) tail.replace(hash, 1, item);
      return date_ + "\t10.0.0.7\tguest\tBob" + tail + "\r";
    };
    EXPECT_EQ(Read(c.file), c.header + line("a.txt") + line("b.txt"));

    // An emptied or deleted file starts again with its header.
    std::ofstream(dir_ / c.file, std::ios::trunc).close();
    c.append(dir_, true, "c.txt");
    EXPECT_EQ(Read(c.file), c.header + line("c.txt"));
    std::filesystem::remove(dir_ / c.file);
    c.append(dir_, true, "d.txt");
    EXPECT_EQ(Read(c.file), c.header + line("d.txt"));
  }
}

TEST_F(ULogFilesTest, ColumnsAreWrittenInFullUpTo255BytesAndStayOneLine) {
  const std::string name255(255, 'n');
  AppendDownloadLog(dir_, true, kWhen, kActor, name255);
  // The 300 'm' bytes are cut to 255, and a tab, carriage return or line feed inside a column
  // becomes a space so each record stays on one line.
  AppendDownloadLog(dir_, true, kWhen, kActor, std::string(300, 'm'));
  AppendDownloadLog(dir_, true, kWhen, {"10.0.0.7", "guest", "Bo\tb\r"}, "x\ny");
  std::string expected = "Date/time\tAddress\tAccount\tName\tFile Name\r";
  expected += date_ + "\t10.0.0.7\tguest\tBob\t" + name255 + "\r";
  expected += date_ + "\t10.0.0.7\tguest\tBob\t" + std::string(255, 'm') + "\r";
  expected += date_ + "\t10.0.0.7\tguest\tBo b \tx y\r";
  EXPECT_EQ(Read(kDownloadLogName), expected);
}

TEST_F(ULogFilesTest, OverlongLineIsCutAndKeepsItsLineEnd) {
  const std::string big(255, 'z');
  // Five columns of 255 bytes plus the date make a line longer than kMaxLogFileLine.
  AppendAccountLog(dir_, true, kWhen, {big, big, big}, big, big);
  std::string text = Read(kAccountLogName);
  // Skipping past the header's carriage return leaves just the one data line.
  std::string line = text.substr(text.find('\r') + 1);
  EXPECT_EQ(line.size(), kMaxLogFileLine);
  EXPECT_EQ(line.back(), '\r');
  // The cut line still ends with its only carriage return, so no partial line is left without an
  // end.
  EXPECT_EQ(line.find('\r'), line.size() - 1);
}

TEST_F(ULogFilesTest, AccountRenameText) {
  EXPECT_EQ(AccountRenameText("old", "new"), "\xD2old\xD3 \xD2new\xD3");
}

TEST_F(ULogFilesTest, ErrorLogLines) {
  // The error log's date field is the short text cut or padded to exactly 22 characters.
  std::string date = ShortDateTimeText(kWhen).substr(0, 22);
  date.resize(22, ' ');
  AppendErrorLog(dir_, kWhen, "The disk is full.", "ID 4/101 [28]");
  // An error object with no message text is written with its code's own text and its id, with no
  // bracketed part when the extra argument is empty.
  AppendErrorLog(dir_, kWhen, UError(4, 103, std::nullopt, std::source_location()));
  AppendErrorLog(dir_, kWhen, std::string(400, 'd'), "ID 1/1");
  std::string text = Read(kErrorLogName);
  std::string expected = date + " The disk is full. (ID 4/101 [28])\r" + date +
                         " The file does not exist. (ID 4/103)\r";
  ASSERT_EQ(text.substr(0, expected.size()), expected);
  std::string last = text.substr(expected.size());
  // The line is 22 + 1 + 231 + 1 = 255 bytes: the message is cut to 254 − 23 = 231 bytes and the
  // parenthesised id is dropped entirely.
  EXPECT_EQ(last, date + " " + std::string(254 - 23, 'd') + "\r");
}

TEST_F(ULogFilesTest, WriteFailureRaisesAFileSystemError) {
  // The error log takes no on/off switch, and both writers raise 102 when the folder is missing.
  EXPECT_FRAMEWORK_ERROR(AppendConnectLog(dir_ / "missing", true, kWhen, kActor), kErrClassFileSys,
                         102);
  EXPECT_FRAMEWORK_ERROR(AppendErrorLog(dir_ / "missing", kWhen, "x", "y"), kErrClassFileSys, 102);
}

}  // namespace
}  // namespace cvs

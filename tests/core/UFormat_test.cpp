// tests/core/UFormat_test.cpp
#include "core/UFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cvs {
namespace {

TEST(UFormat, Cases) {
  // Longer than the 22-byte precision, so its case shows the text being cut.
  const std::string longName(40, 'n');
  struct Case {
    std::size_t capacity;
    std::string_view format;
    std::vector<UFormatArg> args;
    std::string expected;
  };
  // A missing argument makes its conversion print nothing; a text given to %d or a number given to
  // %s also prints nothing yet uses up its argument, and unknown or unfinished conversions are
  // copied as written. Output stops at the capacity wherever that falls, even mid-number (v=-1234)
  // or inside padding, and widths or precisions far beyond it, even past 64 bits, still give only
  // capacity bytes. "\xD2" is split from "Files" so F does not join the hex escape.
  const Case kCases[] = {
      // Texts, widths and precisions.
      {255,
       "%#-22.22s %#-20.20s %#s",
       {"alice", "10.0.0.1", "Login"},
       "alice                  10.0.0.1             Login"},
      {255, "%#-22.22s|", {longName}, std::string(22, 'n') + "|"},
      {255, "%8s|%-8s|", {"ab", "cd"}, "      ab|cd      |"},
      {255, "Incompatible version (%4.4s%hu)", {"TRTPxyz", 2}, "Incompatible version (TRTP2)"},
      {255, "Incompatible version (%4.4s%hu)", {"TR", 2}, "Incompatible version (  TR2)"},
      {255,
       "\xD2%#s\xD3",
       {"Files"},
       "\xD2"
       "Files\xD3"},
      {255, "%s", {std::string_view("a\0b", 3)}, std::string("a\0b", 3)},
      // Numbers and their widths.
      {255, "ID %hi/%hi", {4, 102}, "ID 4/102"},
      {255, "ID %hi/%hi", {-1, 65535}, "ID -1/-1"},  // cut to signed 16 bits
      {255, "%hu", {-1}, "65535"},
      {255, "%hu", {65537}, "1"},
      {255, " [%li]", {-2147483647 - 1}, " [-2147483648]"},
      {255, " [%li]", {std::int64_t{4294967295}}, " [-1]"},  // cut to signed 32 bits
      {255, " @ %s #%lu", {"UError.cpp", 4294967295u}, " @ UError.cpp #4294967295"},
      {255, "%u %d %i", {-1, 0, 7}, "4294967295 0 7"},
      {255, "%x %x", {255, -1}, "ff ffffffff"},
      {255, "%05d|%-5d|%5d|%05d", {42, 42, -42, -42}, "00042|42   |  -42|-0042"},
      {255, "%.3d|%6.3d", {7, -7}, "007|  -007"},
      {255, "%c%c", {'O', 'K'}, "OK"},
      {255, "100%% %%d", {}, "100% %d"},
      // Missing, surplus and mismatched arguments; unknown and unfinished conversions.
      {255, "a%sb%dc", {}, "abc"},
      {255, "%s", {"x", "y"}, "x"},
      {255, "%d|%s|%s", {"text", 5, "ok"}, "||ok"},
      {255, "%q %5.2z", {1}, "%q %5.2z"},
      {255, "end %-5", {1}, "end %-5"},
      {255, "end %", {}, "end %"},
      // Capacity: never exceeded, in literal text, in padding and inside a conversion.
      {5, "abcdefgh", {}, "abcde"},
      {0, "abc%s", {"def"}, ""},
      {6, "ab%s", {"cdefgh"}, "abcdef"},
      {4, "%20s", {"x"}, "    "},
      {4, "%-1000000000s", {"x"}, "x   "},
      {3, "%.999999999999999999999d", {1}, "000"},
      {7, "v=%d", {-123456}, "v=-1234"},
      {31,
       "ID %hi/%hi [%li] @ %s #%lu",
       {4, 102, 2, "SomeLongSourceFile.cpp", 120},
       "ID 4/102 [2] @ SomeLongSourceFi"},
  };
  for (const Case& c : kCases) {
    // The trace names the format and capacity, since several cases share a format.
    SCOPED_TRACE(testing::Message() << '"' << c.format << "\" capacity " << c.capacity);
    std::string result;
    switch (c.args.size()) {  // UFormat takes an initializer_list; spell out the sizes we use
      case 0:
        result = UFormat(c.capacity, c.format);
        break;
      case 1:
        result = UFormat(c.capacity, c.format, {c.args[0]});
        break;
      case 2:
        result = UFormat(c.capacity, c.format, {c.args[0], c.args[1]});
        break;
      case 3:
        result = UFormat(c.capacity, c.format, {c.args[0], c.args[1], c.args[2]});
        break;
      case 4:
        result = UFormat(c.capacity, c.format, {c.args[0], c.args[1], c.args[2], c.args[3]});
        break;
      case 5:
        result =
            UFormat(c.capacity, c.format, {c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]});
        break;
      default:
        // A row with more arguments fails here instead of being checked with some dropped.
        FAIL() << "add a case for " << c.args.size() << " arguments";
    }
    EXPECT_EQ(result, c.expected);
    // Holds for every row, including those whose expected text already shows the cut.
    EXPECT_LE(result.size(), c.capacity);
  }
}

}  // namespace
}  // namespace cvs

// core/UFormat.h
// The bounded formatter: printf-style formatting that never writes past a fixed capacity. Every
// message the server builds with arguments goes through it.
//
// Conversions: "%s" (text), "%#s" (the text of a length-prefixed string; the server holds those as
// std::string, so both take a text argument), "%d" and "%i", "%hi", "%hu", "%li", "%lu", "%u",
// "%ld", "%x", "%c" and "%%". Flags "-" (left-justify) and "0" (zero padding of numbers), a decimal
// width and, for texts, a precision (".N": at most N bytes) apply, as in "%-22.22s" or "%4.4s".
// "%hi"/"%hu" print the argument cut to 16 bits (signed/unsigned), "%d"/"%i"/"%li" as signed
// 32-bit, "%u"/"%lu"/"%x" as unsigned 32-bit. For numbers a precision is the minimum number of
// digits (as in printf) and turns zero padding off. Bytes are copied as they are (Mac OS Roman
// text stays bytes). Arguments are taken in order; a conversion without an argument left prints
// nothing, and one whose argument is of the other kind (a number for "%s", a text for "%d")
// takes that argument and prints nothing. An unknown conversion, and an unfinished one at the end
// of the format, is copied literally.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace cvs {

// One formatter argument: an integer or a text. The text is borrowed: it must outlive the call.
class UFormatArg {
 public:
  template <std::integral T>
  UFormatArg(T value) : isText_(false), number_(static_cast<std::int64_t>(value)) {}
  UFormatArg(std::string_view text) : isText_(true), text_(text) {}
  UFormatArg(const std::string& text) : isText_(true), text_(text) {}
  UFormatArg(const char* text) : isText_(true), text_(text ? text : "") {}

  bool IsText() const { return isText_; }
  std::int64_t Number() const { return number_; }
  std::string_view Text() const { return text_; }

 private:
  bool isText_;
  std::int64_t number_ = 0;
  std::string_view text_;
};

// Returns `format` filled with `args`, cut to at most `capacity` bytes (the capacity counts bytes
// of text; there is no terminator). Never reads past `format` or `args`, never fails.
std::string UFormat(std::size_t capacity, std::string_view format,
                    std::initializer_list<UFormatArg> args = {});

}  // namespace cvs

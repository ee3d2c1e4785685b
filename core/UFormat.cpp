// core/UFormat.cpp
#include "core/UFormat.h"

#include <algorithm>
#include <cstddef>

namespace cvs {

namespace {

// Output cut at a fixed capacity: everything past it is dropped silently.
class BoundedOut {
 public:
  // Keeps a reference to `out`, so the string must outlive this object. Append and Fill each cut
  // their write to `capacity_ - out_.size()` bytes, so the size never passes the capacity once it
  // starts at or below it.
  BoundedOut(std::string& out, std::size_t capacity) : out_(out), capacity_(capacity) {}

  bool Full() const { return out_.size() >= capacity_; }
  std::size_t Remaining() const { return capacity_ - out_.size(); }

  // A substr count larger than the bytes left takes them all. For example, with capacity 10 and
  // size 8, Append("hello") adds only "he".
  void Append(std::string_view bytes) { out_.append(bytes.substr(0, capacity_ - out_.size())); }
  void Fill(char c, std::size_t count) { out_.append(std::min(count, capacity_ - out_.size()), c); }

 private:
  std::string& out_;
  std::size_t capacity_;
};

// Reads a decimal number at `pos`, saturating far above any capacity instead of overflowing.
std::size_t ReadDecimal(std::string_view format, std::size_t& pos) {
  // Each step clamps to 2^30, so the value stays there once reached. For example, a width of
  // "99999999999" becomes 2^30, and Fill then stops at the capacity.
  constexpr std::size_t kLimit = std::size_t{1} << 30;
  std::size_t value = 0;
  while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
    value = std::min(kLimit, value * 10 + static_cast<std::size_t>(format[pos] - '0'));
    ++pos;
  }
  return value;
}

// The parsed flags, width, precision and length of one conversion. A width of 0 means no padding.
struct Directive {
  bool left = false;
  bool zero = false;
  std::size_t width = 0;
  bool hasPrecision = false;
  std::size_t precision = 0;
  char length = 0;  // 'h', 'l' or 0
};

// Writes `body` (with an optional sign in front) padded to the directive's width.
void Pad(BoundedOut& out, const Directive& d, std::string_view sign, std::string_view body,
         bool zeroAllowed) {
  // The width counts the sign as well as the body. With width 5, sign "-" and body "42", pad is 2,
  // giving "  -42", "-0042" with the zero flag, or "-42  " when left-justified.
  const std::size_t length = sign.size() + body.size();
  const std::size_t pad = d.width > length ? d.width - length : 0;
  if (d.left) {
    out.Append(sign);
    out.Append(body);
    out.Fill(' ', pad);
  } else if (d.zero && zeroAllowed) {
    out.Append(sign);
    out.Fill('0', pad);
    out.Append(body);
  } else {
    out.Fill(' ', pad);
    out.Append(sign);
    out.Append(body);
  }
}

void FormatNumber(BoundedOut& out, const Directive& d, char conversion, std::int64_t raw) {
  bool negative = false;
  std::uint32_t magnitude = 0;
  switch (conversion) {
    case 'd':
    case 'i': {
      // With 'h', raw is cut to 16 bits signed first, so 40000 prints as -25536.
      const std::int32_t value =
          d.length == 'h' ? static_cast<std::int16_t>(raw) : static_cast<std::int32_t>(raw);
      negative = value < 0;
      // Negating in unsigned arithmetic gives INT32_MIN the magnitude 2147483648 without signed
      // overflow.
      magnitude =
          negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
      break;
    }
    default:  // 'u', 'x'
      magnitude =
          d.length == 'h' ? static_cast<std::uint16_t>(raw) : static_cast<std::uint32_t>(raw);
      break;
  }

  // Sixteen bytes are enough, since a 32-bit value has at most 10 decimal or 8 hex digits.
  char digits[16];
  std::size_t count = 0;
  const std::uint32_t base = conversion == 'x' ? 16 : 10;
  // The loop runs at least once, so zero prints as "0" rather than nothing.
  do {
    digits[count++] = "0123456789abcdef"[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  // Digits come out least significant first, so they are reversed before use.
  std::reverse(digits, digits + count);
  std::string_view body(digits, count);

  // A precision is the minimum number of digits, as in printf; it turns zero padding off.
  std::string withPrecision;
  if (d.hasPrecision && d.precision > count) {
    // Leading zeros are limited to the room left, so a huge precision cannot build a long string.
    // For example, "%.5d" of 42 gives "00042".
    withPrecision.assign(std::min(d.precision - count, out.Remaining()), '0');
    withPrecision.append(body);
    body = withPrecision;
  }
  Pad(out, d, negative ? "-" : "", body, !d.hasPrecision);
}

}  // namespace

std::string UFormat(std::size_t capacity, std::string_view format,
                    std::initializer_list<UFormatArg> args) {
  std::string result;
  // The reservation is capped by the capacity, so a small capacity never over-allocates.
  result.reserve(std::min(capacity, format.size() + 32));
  BoundedOut out(result, capacity);
  // Each conversion that takes an argument advances this pointer, whether or not it prints.
  const UFormatArg* nextArg = args.begin();

  std::size_t pos = 0;
  // Once the output is full, the rest of the format is not scanned at all.
  while (pos < format.size() && !out.Full()) {
    const std::size_t percent = format.find('%', pos);
    if (percent == std::string_view::npos) {
      out.Append(format.substr(pos));
      break;
    }
    out.Append(format.substr(pos, percent - pos));

    Directive d;
    std::size_t p = percent + 1;
    // Flags may repeat and come in any order. '#' is accepted and has no effect.
    for (; p < format.size(); ++p) {
      const char flag = format[p];
      if (flag == '-') {
        d.left = true;
      } else if (flag == '0') {
        d.zero = true;
      } else if (flag != '#') {  // '#' marks a length-prefixed string; ours are all std::string
        break;
      }
    }
    d.width = ReadDecimal(format, p);
    if (p < format.size() && format[p] == '.') {
      ++p;
      d.hasPrecision = true;
      d.precision = ReadDecimal(format, p);
    }
    if (p < format.size() && (format[p] == 'h' || format[p] == 'l')) {
      d.length = format[p++];
    }
    // For example, a format ending in "%5" copies "%5" as it stands.
    if (p >= format.size()) {  // an unfinished conversion at the end is copied as it is
      out.Append(format.substr(percent));
      break;
    }

    const char conversion = format[p++];
    switch (conversion) {
      case '%':
        out.Append("%");
        break;
      case 's':
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'c': {
        // This break leaves only the switch; pos still moves past the directive.
        if (nextArg == args.end()) break;  // no argument left: prints nothing
        const UFormatArg& arg = *nextArg++;
        if (conversion == 's') {
          // A number given for "%s" is used up and prints nothing.
          if (!arg.IsText()) break;
          std::string_view text = arg.Text();
          // The precision cuts bytes, so "%4.4s" of "abcdef" prints "abcd".
          if (d.hasPrecision) text = text.substr(0, d.precision);
          Pad(out, d, "", text, false);
        } else {
          if (arg.IsText()) break;
          if (conversion == 'c') {
            // Only the low byte of the number is printed.
            const char c = static_cast<char>(arg.Number());
            Pad(out, d, "", std::string_view(&c, 1), false);
          } else {
            FormatNumber(out, d, conversion, arg.Number());
          }
        }
        break;
      }
      default:  // unknown conversion: copied literally
        // For example, "%5q" is copied as "%5q" and no argument is taken.
        out.Append(format.substr(percent, p - percent));
        break;
    }
    pos = p;
  }
  return result;
}

}  // namespace cvs

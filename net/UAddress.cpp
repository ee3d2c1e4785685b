/*
 * Converts IPv4 addresses to and from dotted text, and splits the text of an endpoint record into
 * host and port.
 */
#include "net/UAddress.h"

#include <cstdio>

namespace cvs {

std::string AddressToText(UIPv4 ip) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", ip.bytes[0], ip.bytes[1], ip.bytes[2],
                        ip.bytes[3]);
  return std::string(buf, static_cast<std::size_t>(n));
}

bool TextToAddress(std::string_view text, UIPv4& out) {
  out = UIPv4{};
  if (text.size() < 7) return false;
  UIPv4 result;
  std::size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return false;
      ++pos;
    }
    int value = 0;
    int digits = 0;
    // At most three digits are read per part: "1234.0.0.0" reads 123, then fails because "4" is
    // not a dot.
    while (pos < text.size() && digits < 3 && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + (text[pos] - '0');
      ++pos;
      ++digits;
    }
    if (digits == 0 || value > 255) return false;
    result.bytes[static_cast<std::size_t>(part)] = static_cast<std::uint8_t>(value);
  }
  // Of the last part at most three digits are read; what follows them is not looked at.
  out = result;
  return true;
}

bool SplitHostPort(const UAddressRecord& record, std::string& host, std::uint16_t& port) {
  std::string_view text = record.text;
  std::size_t colon = text.find(':');
  host = std::string(text.substr(0, colon));
  // A nonzero record port takes priority, and a ":port" in the text is then ignored.
  if (record.port != 0) {
    port = record.port;
    return !host.empty();
  }
  if (colon == std::string_view::npos) return false;
  unsigned long value = 0;
  std::string_view digits = text.substr(colon + 1);
  // At most five digits are allowed, which keeps the value small; "0" and "70000" then fail the
  // range check.
  if (digits.empty() || digits.size() > 5) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return !host.empty();
}

}  // namespace cvs

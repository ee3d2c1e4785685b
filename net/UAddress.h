// net/UAddress.h
// IPv4 addresses and the address record that names an endpoint.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cvs {

// An IPv4 address as its four bytes in network order: bytes[0] is the first number of the
// dotted form. Two addresses are equal when the four bytes are equal.
struct UIPv4 {
  std::array<std::uint8_t, 4> bytes{};
  bool operator==(const UIPv4&) const = default;
  bool IsAny() const { return bytes == std::array<std::uint8_t, 4>{}; }
};

// An endpoint: either numeric (family 2: address and port) or named by text (family 42, for
// datagrams only: host text, optionally followed by ":" and a decimal port).
struct UAddressRecord {
  static constexpr std::uint16_t kFamilyIPv4 = 2;
  static constexpr std::uint16_t kFamilyText = 42;

  std::uint16_t family = kFamilyIPv4;
  std::uint16_t port = 0;
  UIPv4 address;     // family 2
  std::string text;  // family 42: at most 255 bytes

  static UAddressRecord Numeric(UIPv4 ip, std::uint16_t port) {
    return {kFamilyIPv4, port, ip, {}};
  }
  // A text record. With `port` nonzero anything from the first ":" of the text on is ignored;
  // with 0 the text must hold ":" and the decimal port.
  static UAddressRecord Text(std::string_view text, std::uint16_t port) {
    return {kFamilyText, port, {}, std::string(text.substr(0, 255))};
  }
};

// "%d.%d.%d.%d" of the four bytes.
std::string AddressToText(UIPv4 ip);

// Parses dotted text: at least 7 characters, four parts separated by ".", each 1 to 3 decimal
// digits (leading zeros allowed) of value at most 255. Returns false and sets `out` to 0.0.0.0
// on anything else.
bool TextToAddress(std::string_view text, UIPv4& out);

// Splits the text of a family-42 record into host and port following the record's rule.
// Returns false when no port can be found (port 0 and no ":port" in the text).
bool SplitHostPort(const UAddressRecord& record, std::string& host, std::uint16_t& port);

}  // namespace cvs

// tracker/TrackerDatagram.h
// The registration datagram the server sends to each tracker, and where it goes. Pure: building
// and parsing never touch a socket.
//
//   offset  size   content
//        0     2   1, big-endian
//        2     2   listening port, big-endian
//        4     2   connected sessions (low 16 bits), big-endian
//        6     2   0
//        8     4   tracker id, little-endian
//       12   1+n   server name, length-prefixed (at most 31 bytes)
//     then   1+n   server description, length-prefixed (at most 127 bytes)
//     then   1+n   this tracker's password, length-prefixed (at most 31 bytes)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/SMyServerPrefs.h"

namespace cvs {

inline constexpr std::size_t kMaxTrackerDatagramSize = 204;

// Returns the datagram bytes, exactly as long as their contents (at most
// kMaxTrackerDatagramSize). The name, description and password are cut to 31, 127 and 31 bytes.
std::string BuildTrackerDatagram(std::uint16_t listeningPort, std::uint32_t sessionCount,
                                 std::uint32_t trackerId, std::string_view serverName,
                                 std::string_view description, std::string_view password);

// One datagram to send: the tracker entry's text address with its default port, and the bytes.
struct SMyTrackerDatagram {
  std::string address;
  std::uint16_t defaultPort = 0;
  std::string bytes;
};

// Returns one datagram per tracker entry with an address, in entry order, each ending in that
// entry's own password. Returns none unless prefListWithTrackers is set and the server name is
// not empty. `listeningPort` is the port the listeners were created on (not a changed setting).
std::vector<SMyTrackerDatagram> BuildTrackerDatagrams(const SMyServerPrefs& prefs,
                                                      std::uint16_t listeningPort,
                                                      std::uint32_t sessionCount);

// Where a tracker datagram goes.
struct SMyTrackerDestination {
  std::string host;  // a host name or dotted address
  std::uint16_t port = 0;
  friend bool operator==(const SMyTrackerDestination&, const SMyTrackerDestination&) = default;
};

// Splits a tracker's text address. With a nonzero `defaultPort` the host is the text before the
// first ":" (anything from there on is ignored) and the port is `defaultPort`. With 0, the text
// must hold ":" followed by a decimal port of 1 to 65535, and the host is the text before it.
// Returns nullopt when no usable host and port result (an empty host, a missing or bad port).
std::optional<SMyTrackerDestination> ParseTrackerAddress(std::string_view address,
                                                         std::uint16_t defaultPort);

}  // namespace cvs

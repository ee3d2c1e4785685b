/*
 * Builds the registration datagrams sent to trackers and splits tracker addresses into host and
 * port. DatagramHead writes every field that comes before the password. Each builder appends one
 * length-prefixed password to that head. BuildTrackerDatagrams builds the head once and copies it
 * for each tracker entry. ParseTrackerAddress does not depend on the builders.
 */
#include "tracker/TrackerDatagram.h"

#include <algorithm>

#include "core/Coding.h"

namespace cvs {
namespace {

constexpr std::uint16_t kTrackerDatagramKind = 1;

// The length is written as a single byte, so each limit must stay at or below 255 or the prefix
// would wrap. For example, "abc" with limit 31 becomes 03 'a' 'b' 'c'.
void AppendText(std::string& out, std::string_view text, std::size_t limit) {
  std::string_view cut = text.substr(0, limit);
  out.push_back(static_cast<char>(cut.size()));
  out.append(cut);
}

// Writes the least significant byte first, so 0x01020304 becomes 04 03 02 01.
void AppendUInt32LE(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(v >> shift));
}

// The datagram without the password, shared by every tracker of one batch.
std::string DatagramHead(std::uint16_t listeningPort, std::uint32_t sessionCount,
                         std::uint32_t trackerId, std::string_view serverName,
                         std::string_view description) {
  std::string out;
  AppendUInt16BE(out, kTrackerDatagramKind);
  AppendUInt16BE(out, listeningPort);
  // Only the low 16 bits are kept, so 70000 sessions are sent as 4464.
  AppendUInt16BE(out, static_cast<std::uint16_t>(sessionCount));
  AppendUInt16BE(out, 0);
  AppendUInt32LE(out, trackerId);
  AppendText(out, serverName, kMaxServerNameLength);
  AppendText(out, description, kMaxServerDescriptionLength);
  return out;
}

}  // namespace

std::string BuildTrackerDatagram(std::uint16_t listeningPort, std::uint32_t sessionCount,
                                 std::uint32_t trackerId, std::string_view serverName,
                                 std::string_view description, std::string_view password) {
  std::string out = DatagramHead(listeningPort, sessionCount, trackerId, serverName, description);
  AppendText(out, password, kMaxTrackerPasswordLength);
  return out;
}

std::vector<SMyTrackerDatagram> BuildTrackerDatagrams(const SMyServerPrefs& prefs,
                                                      std::uint16_t listeningPort,
                                                      std::uint32_t sessionCount) {
  std::vector<SMyTrackerDatagram> out;
  // Returns an empty vector, not an error, when listing is off or the name is empty.
  if (!prefs.HasOption(prefListWithTrackers) || prefs.serverName.empty()) return out;
  const std::string head = DatagramHead(listeningPort, sessionCount, prefs.trackerId,
                                        prefs.serverName, prefs.serverDescription);
  for (const SMyTrackerEntry& entry : prefs.trackers) {
    if (entry.address.empty()) continue;
    // Each entry gets a fresh copy of the head, so passwords never pile up across entries.
    std::string bytes = head;
    AppendText(bytes, entry.password, kMaxTrackerPasswordLength);
    out.push_back({entry.address, entry.defaultPort, std::move(bytes)});
  }
  return out;
}

std::optional<SMyTrackerDestination> ParseTrackerAddress(std::string_view address,
                                                         std::uint16_t defaultPort) {
  std::size_t colon = address.find(':');
  // When there is no colon, substr(0, npos) makes the whole address the host.
  SMyTrackerDestination dest{std::string(address.substr(0, colon)), defaultPort};
  if (dest.host.empty()) return std::nullopt;
  if (defaultPort != 0) return dest;
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view digits = address.substr(colon + 1);
  // Allowing at most five digits caps the value at 99999, so the loop cannot overflow uint32.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
  }
  // "h:8080" yields port 8080, while "h:0" and "h:70000" are rejected.
  if (port == 0 || port > 65535) return std::nullopt;
  dest.port = static_cast<std::uint16_t>(port);
  return dest;
}

}  // namespace cvs

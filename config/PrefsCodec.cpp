/*
 * Converts the server preference record to and from a binary layout: big-endian integers at fixed
 * offsets, followed by a run of strings, each prefixed by a one-byte length. EncodePrefs writes
 * the fields one after another, while DecodePrefs reads them at the offset constants, so the two
 * must change together. Decoding reads the fixed part directly, then pulls the strings in sequence
 * through StringReader, which keeps one read offset. A failure at any string abandons the whole
 * record.
 */
#include "config/PrefsCodec.h"

#include <algorithm>
#include <cstdint>

#include "config/PrefsFormat.h"
#include "core/Coding.h"

namespace cvs {
namespace {

// The length byte can only hold 0 to 255, so text is cut to 255 even when `limit` is larger; 300
// bytes with limit 1000 writes length 255 and then 255 bytes.
void AppendText(std::string& out, std::string_view text, std::size_t limit) {
  std::string_view cut = text.substr(0, std::min<std::size_t>(limit, 255));
  out.push_back(static_cast<char>(cut.size()));
  out.append(cut);
}

// Reads length-prefixed strings from the data read, refusing any that run past its end.
class StringReader {
 public:
  StringReader(std::string_view data, std::size_t offset) : data_(data), offset_(offset) {}

  // Returns the next string cut to `limit`, or nullopt when it does not lie inside the data.
  std::optional<std::string> Next(std::size_t limit) {
    if (offset_ >= data_.size()) return std::nullopt;
    std::size_t length = static_cast<unsigned char>(data_[offset_]);
    // Written as remaining minus one so the check cannot overflow; the line above guarantees
    // offset_ < size. With size 10 and offset 8, length 1 is accepted (byte 9) but length 2 is
    // refused.
    if (length > data_.size() - offset_ - 1) return std::nullopt;
    // Only `limit` bytes are kept, but the whole stored length is skipped below, so a limit of 0
    // discards a string while later strings stay aligned.
    std::string text(data_.substr(offset_ + 1, std::min(length, limit)));
    offset_ += 1 + length;
    return text;
  }

 private:
  std::string_view data_;
  // Position of the next length byte; it advances past the full stored length even when the
  // returned text was cut shorter.
  std::size_t offset_;
};

}  // namespace

std::string EncodePrefs(const SMyServerPrefs& prefs) {
  std::string out;
  AppendUInt16BE(out, kPrefsVersion);
  AppendUInt16BE(out, prefs.windowVisibility);
  // Each rectangle takes 8 bytes: four signed 16-bit values stored as their two's-complement bit
  // patterns.
  for (const SMyRect16& r : prefs.windowRects) {
    for (std::int16_t v : {r.left, r.top, r.right, r.bottom}) {
      AppendUInt16BE(out, static_cast<std::uint16_t>(v));
    }
  }
  out.append(kPrefsReservedSize, '\0');
  AppendUInt16BE(out, prefs.maxConnectionsPerAddress);
  // The four address octets go out raw, in array order, with no byte swapping.
  for (std::uint8_t octet : prefs.serverAddress) out.push_back(static_cast<char>(octet));
  AppendUInt32BE(out, prefs.options);
  AppendUInt16BE(out, prefs.serverPort);
  AppendUInt16BE(out, prefs.maxDownloads);
  AppendUInt16BE(out, prefs.maxDownloadsPerClient);
  out.push_back(prefs.shortcutPrompts ? 1 : 0);
  // One zero pad byte follows the flag byte.
  out.push_back(0);
  AppendUInt32BE(out, prefs.trackerId);

  out.append(3, '\0');  // three reserved strings, empty
  AppendText(out, prefs.serverName, kMaxServerNameLength);
  out.push_back(0);  // reserved string, empty
  AppendText(out, prefs.serverDescription, kMaxServerDescriptionLength);
  AppendText(out, prefs.adminLogin, kMaxAdminLoginLength);
  AppendText(out, prefs.bannerFile, kMaxBannerFileLength);
  AppendText(out, prefs.bannerLink, kMaxBannerLinkLength);
  AppendText(out, prefs.bannerUrl, kMaxBannerUrlLength);
  // Each tracker entry always writes the spare string, as kPrefsVersion expects; DecodePrefs skips
  // it only for kPrefsVersionWithoutSpare.
  for (const SMyTrackerEntry& entry : prefs.trackers) {
    AppendText(out, entry.address, kMaxTrackerAddressLength);
    AppendText(out, entry.spare, kMaxTrackerSpareLength);
    AppendText(out, entry.password, kMaxTrackerPasswordLength);
  }
  return out;
}

std::optional<SMyServerPrefs> DecodePrefs(std::string_view bytes) {
  // Bytes beyond kPrefsReadLimit are ignored, so a string reaching past that limit counts as
  // running off the end.
  std::string_view data = bytes.substr(0, kPrefsReadLimit);
  if (data.size() < kPrefsMinSize) return std::nullopt;
  // The fixed-offset reads below rely on kPrefsMinSize covering every offset they touch.
  const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(data.data());
  std::uint16_t version = GetUInt16BE(p + kPrefsVersionOffset);
  if (version != kPrefsVersion && version != kPrefsVersionWithoutSpare) return std::nullopt;

  SMyServerPrefs prefs;
  prefs.windowVisibility = GetUInt16BE(p + kPrefsVisibilityOffset);
  for (std::size_t i = 0; i < kWindowCount; ++i) {
    const std::uint8_t* r = p + kPrefsRectsOffset + 8 * i;
    // Converted back to signed, so 0xFFFF reads as -1, undoing the encoder's cast.
    prefs.windowRects[i] = {static_cast<std::int16_t>(GetUInt16BE(r)),
                            static_cast<std::int16_t>(GetUInt16BE(r + 2)),
                            static_cast<std::int16_t>(GetUInt16BE(r + 4)),
                            static_cast<std::int16_t>(GetUInt16BE(r + 6))};
  }
  prefs.maxConnectionsPerAddress = GetUInt16BE(p + kPrefsConnectionsPerAddressOffset);
  std::copy_n(p + kPrefsServerAddressOffset, 4, prefs.serverAddress.begin());
  prefs.options = GetUInt32BE(p + kPrefsOptionsOffset);
  prefs.serverPort = GetUInt16BE(p + kPrefsServerPortOffset);
  prefs.maxDownloads = GetUInt16BE(p + kPrefsMaxDownloadsOffset);
  prefs.maxDownloadsPerClient = GetUInt16BE(p + kPrefsMaxDownloadsPerClientOffset);
  prefs.shortcutPrompts = p[kPrefsShortcutPromptsOffset] != 0;
  prefs.trackerId = GetUInt32BE(p + kPrefsTrackerIdOffset);

  StringReader reader(data, kPrefsStringsOffset);
  // `take` leaves the field untouched on failure and reports whether the string was present, so
  // the && chain stops at the first missing string.
  auto take = [&reader](std::string& field, std::size_t limit) {
    std::optional<std::string> text = reader.Next(limit);
    if (text) field = std::move(*text);
    return text.has_value();
  };
  std::string skipped;
  // Reserved strings are read with limit 0 into a throwaway, which only skips them; this order
  // must match EncodePrefs exactly.
  bool ok = take(skipped, 0) && take(skipped, 0) && take(skipped, 0) &&
            take(prefs.serverName, kMaxServerNameLength) && take(skipped, 0) &&
            take(prefs.serverDescription, kMaxServerDescriptionLength) &&
            take(prefs.adminLogin, kMaxAdminLoginLength) &&
            take(prefs.bannerFile, kMaxBannerFileLength) &&
            take(prefs.bannerLink, kMaxBannerLinkLength) &&
            take(prefs.bannerUrl, kMaxBannerUrlLength);
  for (SMyTrackerEntry& entry : prefs.trackers) {
    if (!ok) break;
    // Cleared first so a version 4 record, which has no spare string, leaves it empty instead of
    // keeping any default value.
    entry.spare.clear();
    ok = take(entry.address, kMaxTrackerAddressLength) &&
         (version == kPrefsVersionWithoutSpare || take(entry.spare, kMaxTrackerSpareLength)) &&
         take(entry.password, kMaxTrackerPasswordLength);
  }
  if (!ok) return std::nullopt;
  // Runs only after every string was read, so the defaults come from the decoded addresses.
  SetTrackerDefaultPorts(prefs);
  return prefs;
}

}  // namespace cvs

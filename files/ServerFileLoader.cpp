/*
 * Resolves a server file under a folder with aliases followed, chooses a size limit from the type
 * code of the file found, and reads it in binary mode. A resolution error or a failed read gives
 * kUnreadable. A missing item, or one that is not a file, leaves the default kMissing. A size over
 * the limit, checked both before and after reading, gives kTooLarge.
 */
#include "files/ServerFileLoader.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "core/UError.h"
#include "files/TypeCreator.h"
#include "files/UFileSys.h"

namespace cvs {

SMyLoadedFile LoadServerFile(const std::filesystem::path& folder, std::string_view name) {
  SMyLoadedFile result;
  std::optional<UFileRef> ref;
  try {
    ref = ResolveItem(UFileRef{folder.string()}, {}, name,
                      kExpectExistsQuiet | kExpectFileQuiet | kExpectFollowAliases);
  } catch (const UError&) {
    result.outcome = LoadOutcome::kUnreadable;
    return result;
  }
  if (!ref) return result;  // missing
  result.typeCode = GetTypeAndCreator(*ref).type;
  bool isText = result.typeCode == FourCC("TEXT");
  result.limit = isText ? kMaxTextFileSize : kMaxOtherFileSize;

  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(ref->location, ec);
  if (ec) {
    result.outcome = LoadOutcome::kUnreadable;
    return result;
  }
  if (size > result.limit) {
    result.outcome = LoadOutcome::kTooLarge;
    return result;
  }
  std::ifstream in(ref->location, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened has failbit set without eofbit, so it is reported as
  // unreadable.
  if (!in.good() && !in.eof()) {
    result.outcome = LoadOutcome::kUnreadable;
    return result;
  }
  if (data.size() > result.limit) {  // grew while it was read
    result.outcome = LoadOutcome::kTooLarge;
    return result;
  }
  if (isText) {
    std::string converted;
    converted.reserve(data.size());
    // Only a CR directly followed by LF loses the LF, so "a\r\nb" becomes "a\rb". A lone LF or a
    // lone CR is kept.
    for (std::size_t i = 0; i < data.size(); ++i) {
      converted.push_back(data[i]);
      if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;  // drop the LF
    }
    data = std::move(converted);
  }
  result.data = std::move(data);
  result.outcome = LoadOutcome::kLoaded;
  return result;
}

}  // namespace cvs

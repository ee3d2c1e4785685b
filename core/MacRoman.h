// core/MacRoman.h
// Conversion of the server's Mac OS Roman texts for display on a UTF-8 terminal or page.
#pragma once

#include <string>
#include <string_view>

namespace cvs {

// Returns `text` (Mac OS Roman bytes) as UTF-8. Bytes 0x00-0x7F are kept as they are, except
// that control bytes other than tab are shown as U+FFFD; bytes 0x80-0xFF map to their Mac OS
// Roman characters (0xD2 and 0xD3 are the curly double quotes U+201C and U+201D).
std::string MacRomanToUtf8(std::string_view text);

// Returns `text` (UTF-8) as Mac OS Roman bytes; characters Mac OS Roman cannot hold become "?".
std::string Utf8ToMacRoman(std::string_view text);

}  // namespace cvs

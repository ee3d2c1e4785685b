// files/TypeCreator.cpp
#include "files/TypeCreator.h"

#include <algorithm>
#include <array>
#include <string>

namespace cvs {
namespace {

// One row of the extension table: a 3-character key and the codes it gives.
struct SExtensionEntry {
  const char* ext;  // upper case, padded with spaces to 3 characters
  STypeCreator codes;
};

// The rows are scanned in order, and the first whose key equals the padded extension wins. Shorter
// extensions are padded with spaces, so "c" matches only "C  " and never "CP ".
constexpr SExtensionEntry kExtensions[] = {
    {"3DM", {FourCC("3DMF"), FourCC("TVOD")}}, {"AIF", {FourCC("AIFF"), FourCC("TVOD")}},
    {"AU ", {FourCC("ULAW"), FourCC("TVOD")}}, {"AVI", {FourCC("VfW "), FourCC("TVOD")}},
    {"BMP", {FourCC("BMP "), FourCC("GKON")}}, {"C  ", {FourCC("TEXT"), FourCC("CWIE")}},
    {"CP ", {FourCC("TEXT"), FourCC("CWIE")}}, {"CPP", {FourCC("TEXT"), FourCC("CWIE")}},
    {"DAT", {FourCC("BINA"), FourCC("hDmp")}}, {"DIB", {FourCC("BMP "), FourCC("GKON")}},
    {"DIF", {FourCC("dvc!"), FourCC("TVOD")}}, {"DOC", {FourCC("W6BN"), FourCC("MSWD")}},
    {"DV ", {FourCC("dvc!"), FourCC("TVOD")}}, {"EXE", {FourCC("DEXE"), FourCC("CWIE")}},
    {"FLC", {FourCC("FLI "), FourCC("TVOD")}}, {"FLI", {FourCC("FLI "), FourCC("TVOD")}},
    {"FPX", {FourCC("FPix"), FourCC("TVOD")}}, {"GIF", {FourCC("GIFf"), FourCC("GKON")}},
    {"H  ", {FourCC("TEXT"), FourCC("CWIE")}}, {"CBM", {FourCC("CVbm"), FourCC("CRVC")}},
    {"CNZ", {FourCC("CVNZ"), FourCC("CRVC")}}, {"CPF", {FourCC("CVft"), FourCC("CRVC")}},
    {"HPP", {FourCC("TEXT"), FourCC("CWIE")}}, {"JPG", {FourCC("JPEG"), FourCC("GKON")}},
    {"KAR", {FourCC("MiDi"), FourCC("TVOD")}}, {"MAC", {FourCC("PNTG"), FourCC("TVOD")}},
    {"MID", {FourCC("MiDi"), FourCC("TVOD")}}, {"MP2", {FourCC("MPEG"), FourCC("TVOD")}},
    {"MP3", {FourCC("MP3 "), FourCC("MAmp")}}, {"MPA", {FourCC("MPEG"), FourCC("TVOD")}},
    {"MPG", {FourCC("MPEG"), FourCC("TVOD")}}, {"PCT", {FourCC("PICT"), FourCC("GKON")}},
    {"PNG", {FourCC("PNGf"), FourCC("TVOD")}}, {"PNT", {FourCC("PNTG"), FourCC("TVOD")}},
    {"PSD", {FourCC("8BPS"), FourCC("TVOD")}}, {"QD3", {FourCC("3DMF"), FourCC("TVOD")}},
    {"QT ", {FourCC("MooV"), FourCC("TVOD")}}, {"RA ", {FourCC("RAE "), FourCC("REAL")}},
    {"RAE", {FourCC("RAE "), FourCC("REAL")}}, {"RAM", {FourCC("RAE "), FourCC("REAL")}},
    {"RM ", {FourCC("RAE "), FourCC("REAL")}}, {"SD2", {FourCC("Sd2f"), FourCC("TVOD")}},
    {"SGI", {FourCC("SGI "), FourCC("TVOD")}}, {"SIT", {FourCC("SITD"), FourCC("SIT!")}},
    {"SMF", {FourCC("MiDi"), FourCC("TVOD")}}, {"SND", {FourCC("ULAW"), FourCC("TVOD")}},
    {"SWF", {FourCC("SWFL"), FourCC("SWF2")}}, {"TGA", {FourCC("TPIC"), FourCC("TVOD")}},
    {"TIF", {FourCC("TIFF"), FourCC("GKON")}}, {"TXT", {FourCC("TEXT"), FourCC("ttxt")}},
    {"ULW", {FourCC("ULAW"), FourCC("TVOD")}}, {"WAV", {FourCC("WAVE"), FourCC("TVOD")}},
    {"ZIP", {FourCC("ZIP "), FourCC("ZIP ")}}, {"MOV", {FourCC("MooV"), FourCC("TVOD")}},
};

}  // namespace

// For example, "docs/Report.jpg" loses "docs/", its extension "jpg" becomes the key "JPG", and the
// JPG row's codes are returned. "photo.jpeg" (4 characters) and "archive." (empty extension) give
// kDefaultTypeCreator.
STypeCreator TypeAndCreatorForName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  // Both "/" and "\" count as separators, so a client-style location is handled like a local one.
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return kDefaultTypeCreator;
  const std::string_view ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 3) return kDefaultTypeCreator;
  std::array<char, 3> key{' ', ' ', ' '};
  for (std::size_t i = 0; i < ext.size(); ++i) {
    const char c = ext[i];
    // Only ASCII a to z are raised to upper case. Other bytes are compared unchanged, so an
    // extension holding non-ASCII bytes matches no row.
    key[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  for (const SExtensionEntry& entry : kExtensions) {
    if (std::equal(key.begin(), key.end(), entry.ext)) return entry.codes;
  }
  return kDefaultTypeCreator;
}

}  // namespace cvs

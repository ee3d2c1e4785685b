/*
 * Turns a UError into texts. Description looks up the class and code in a fixed table and falls
 * back to one text per class. IdentityText spells out the class, code, optional extra value and
 * source position. what() joins both on its first call and keeps the result. The constructor keeps
 * only the file name of the source position.
 */
#include "core/UError.h"

#include <cstdio>
#include <map>
#include <utility>

namespace cvs {
namespace {

using TextKey = std::pair<std::uint16_t, std::uint16_t>;

// The message table: one short text per class and code.
const std::map<TextKey, const char*>& TextTable() {
  // The table is built once, on first use. Entries for classes 4 and 8 give their codes as plain
  // numbers.
  static const std::map<TextKey, const char*> table = {
      {{kErrClassProgram, kErrUnknown}, "An unexpected error occurred."},
      {{kErrClassProgram, kErrMissingObject}, "An object is missing or in the wrong state."},
      {{kErrClassProgram, kErrFieldTooLarge}, "A field is larger than 65535 bytes."},
      {{kErrClassMemory, kErrOutOfMemory}, "Not enough memory."},
      {{4, 101}, "The disk is full."},
      {{4, 102}, "The item or path does not exist."},
      {{4, 103}, "The file does not exist."},
      {{4, 104}, "The folder does not exist."},
      {{4, 105}, "The drive is invalid."},
      {{4, 106}, "The disk is damaged."},
      {{4, 110}, "The operation is not supported."},
      {{4, 111}, "The disk is write-protected."},
      {{4, 112}, "The drive is locked."},
      {{4, 115}, "The item already exists."},
      {{4, 116}, "The file is in use."},
      {{4, 117}, "Access is denied."},
      {{4, 119}, "The name is not allowed."},
      {{4, 122}, "A folder cannot be moved into itself."},
      {{4, 124}, "The item is not a file."},
      {{4, 125}, "The item is not a folder."},
      {{4, 128}, "The alias cannot be resolved."},
      {{4, 129}, "Source and destination are not on the same disk."},
      {{4, 130}, "The new name makes the path too long."},
      {{4, 131}, "Renaming the folder makes a path inside it too long."},
      {{8, 101}, "The network address is not valid."},
      {{8, 102}, "The address is already in use."},
      {{8, 103}, "The address is not available on this machine."},
      {{8, 104}, "The connection was refused."},
      {{8, 105}, "The connection was reset."},
      {{8, 106}, "The host could not be found."},
      {{8, 107}, "This kind of transport is not supported."},
      {{8, 108}, "The network is unreachable."},
      {{8, 109}, "The connection timed out."},
      {{8, 110}, "Access to the network was denied."},
      {{8, 111}, "Too many open files."},
  };
  return table;
}

// Keeps what follows the last slash. A null path gives an empty name, which IdentityText then
// leaves out.
std::string BaseName(const char* path) {
  std::string p = path ? path : "";
  auto slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

UError::UError(std::uint16_t errClass, std::uint16_t code, std::optional<std::int32_t> extra,
               std::source_location where)
    : class_(errClass),
      code_(code),
      extra_(extra),
      file_(BaseName(where.file_name())),
      line_(where.line()) {}

std::string UError::Description() const {
  auto& table = TextTable();
  // Pairs missing from the table fall back by class. For example, (4, 999) gives the file-system
  // text and (2, 5) the unexpected-error text.
  if (auto it = table.find({class_, code_}); it != table.end()) return it->second;
  switch (class_) {
    case kErrClassFileSys: return "A file system error occurred.";
    case kErrClassNet: return "A network error occurred.";
    case kErrClassMemory: return "Not enough memory.";
    default: return "An unexpected error occurred.";
  }
}

std::string UError::IdentityText() const {
  // 160 bytes is enough, because %.100s cuts the file name to 100 characters.
  char buf[160];
  int n = std::snprintf(buf, sizeof buf, "ID %hi/%hi", static_cast<short>(class_),
                        static_cast<short>(code_));
  std::string out(buf, static_cast<std::size_t>(n));
  if (extra_) {
    n = std::snprintf(buf, sizeof buf, " [%li]", static_cast<long>(*extra_));
    out.append(buf, static_cast<std::size_t>(n));
  }
  if (!file_.empty()) {
    n = std::snprintf(buf, sizeof buf, " @ %.100s #%lu", file_.c_str(),
                      static_cast<unsigned long>(line_));
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

const char* UError::what() const noexcept {
  try {
    // The text is built on the first call and kept in the mutable what_. Description is never
    // empty, so later calls reuse the stored text.
    if (what_.empty()) what_ = Description() + " (" + IdentityText() + ")";
  } catch (...) {
    return "framework error";
  }
  return what_.c_str();
}

void ThrowError(std::uint16_t errClass, std::uint16_t code, std::optional<std::int32_t> extra,
                std::source_location where) {
  throw UError(errClass, code, extra, where);
}

}  // namespace cvs

// core/UError.h
// The framework error: every failure the server raises is a UError carrying an error class and
// code (16-bit each), an optional 32-bit extra value (usually the operating system's error
// number) and the source position where it was raised. Raise it through ThrowError so that the
// position is captured.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <source_location>
#include <string>

namespace cvs {

// Error classes used throughout the server.
inline constexpr std::uint16_t kErrClassProgram = 1;  // programming or data error
inline constexpr std::uint16_t kErrClassMemory = 3;   // (3, 101): memory exhausted
inline constexpr std::uint16_t kErrClassFileSys = 4;  // file system (files/ has the codes)
inline constexpr std::uint16_t kErrClassNet = 8;      // network (net/ has the codes)

// Codes of class 1.
inline constexpr std::uint16_t kErrUnknown = 1;        // (1, 1): an unmapped system error
inline constexpr std::uint16_t kErrMissingObject = 2;  // (1, 2): missing object or wrong state
inline constexpr std::uint16_t kErrFieldTooLarge = 10;  // (1, 10): a field above 65535 bytes
// Code of class 3.
inline constexpr std::uint16_t kErrOutOfMemory = 101;

class UError : public std::exception {
 public:
  UError(std::uint16_t errClass, std::uint16_t code, std::optional<std::int32_t> extra = {},
         std::source_location where = std::source_location::current());

  std::uint16_t Class() const { return class_; }
  std::uint16_t Code() const { return code_; }
  const std::optional<std::int32_t>& Extra() const { return extra_; }
  // The source file name (without folders) and line, or empty/0 when none is known.
  const std::string& SourceFile() const { return file_; }
  std::uint32_t SourceLine() const { return line_; }

  // A short human-readable text for the error's class and code, from the message table.
  std::string Description() const;
  // The identity text: "ID %hi/%hi", then " [%li]" with an extra value and " @ %s #%lu" with a
  // source position.
  std::string IdentityText() const;

  const char* what() const noexcept override;

 private:
  std::uint16_t class_;
  std::uint16_t code_;
  std::optional<std::int32_t> extra_;
  std::string file_;
  std::uint32_t line_;
  mutable std::string what_;
};

// Raises UError(errClass, code, extra) with the caller's source position.
[[noreturn]] void ThrowError(std::uint16_t errClass, std::uint16_t code,
                             std::optional<std::int32_t> extra = {},
                             std::source_location where = std::source_location::current());

}  // namespace cvs

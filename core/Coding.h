// core/Coding.h
// Big-endian integer encoding over byte buffers, as every protocol and file integer is stored.
// REQUIRES for every Get/Put: the buffer holds at least the integer's size at `p`.
#pragma once

#include <cstdint>
#include <string>

namespace cvs {

inline std::uint16_t GetUInt16BE(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t GetUInt32BE(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}
inline void PutUInt16BE(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
inline void PutUInt32BE(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// Appending forms for building records in a std::string of bytes.
inline void AppendUInt16BE(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}
inline void AppendUInt32BE(std::string& out, std::uint32_t v) {
  AppendUInt16BE(out, static_cast<std::uint16_t>(v >> 16));
  AppendUInt16BE(out, static_cast<std::uint16_t>(v));
}

inline const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

}  // namespace cvs

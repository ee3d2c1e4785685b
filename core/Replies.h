// core/Replies.h
// The replies every transaction handler sends: an error text, an error text with the details of
// a framework error, or an empty success.
#pragma once

#include <initializer_list>
#include <string_view>

#include "core/UFormat.h"

namespace cvs {

class UError;
class URequestHandle;

inline constexpr std::size_t kErrorTextLimit = 255;
inline constexpr std::size_t kErrorDetailsLimit = 1024;

// Formats `format` with `args` (at most 255 bytes), puts it in field 100, sets error code 1 and
// sends the reply.
void ReplyErrorText(URequestHandle& request, std::string_view format,
                    std::initializer_list<UFormatArg> args = {});

// As ReplyErrorText, with a carriage return, the error's description, a carriage return and its
// identity text appended; at most 1024 bytes in all.
void ReplyErrorDetails(URequestHandle& request, const UError& error, std::string_view format,
                       std::initializer_list<UFormatArg> args = {});

// Sends the reply with an empty field list and error code 0.
void ReplyEmpty(URequestHandle& request);

}  // namespace cvs

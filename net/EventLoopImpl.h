// net/EventLoopImpl.h
// The Asio side of UEventLoop, shared by the net/ sources only.
#pragma once

#include <boost/asio/io_context.hpp>

#include "net/UEventLoop.h"

namespace cvs {

struct UEventLoop::Impl {
  boost::asio::io_context io{1};
};

}  // namespace cvs

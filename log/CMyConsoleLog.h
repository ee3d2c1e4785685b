// log/CMyConsoleLog.h
// The console log: one line per event, "%#-22.22s %#-20.20s %#s" (log-style date-time, actor
// column, message of at most 255 bytes). The log keeps the text of its view as the console
// shows it (lines separated by a carriage return at their start, none before the first line;
// when the view holds more than 16,384 characters it is emptied before the next line) and hands
// every line to a sink, such as standard output.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace cvs {

class UClock;

inline constexpr std::size_t kConsoleViewLimit = 16384;
inline constexpr std::size_t kConsoleMessageLimit = 255;

class CMyConsoleLog {
 public:
  // Receives each line without its carriage return, as Mac OS Roman bytes.
  using Sink = std::function<void(std::string_view line)>;

  // REQUIRES: `clock` outlives the log.
  explicit CMyConsoleLog(const UClock& clock, Sink sink = {});

  // Appends a line for `actor` (may be empty) with the already formatted `message`.
  void Append(std::string_view actor, std::string_view message);

  // The view's text.
  const std::string& Text() const { return view_; }
  void Clear() { view_.clear(); }

 private:
  const UClock& clock_;
  Sink sink_;
  std::string view_;
};

// A sink that prints each line to standard output in UTF-8.
CMyConsoleLog::Sink StandardOutputSink();

}  // namespace cvs

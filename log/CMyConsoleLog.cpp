/*
 * Builds console lines from the clock's wall time, an actor column and a message. It keeps them in
 * a view string and passes each one to the optional sink, which StandardOutputSink prints in
 * UTF-8.
 */
#include "log/CMyConsoleLog.h"

#include <cstdio>

#include "core/MacRoman.h"
#include "core/UClock.h"
#include "core/UFormat.h"
#include "log/DateTimeText.h"

namespace cvs {

CMyConsoleLog::CMyConsoleLog(const UClock& clock, Sink sink)
    : clock_(clock), sink_(std::move(sink)) {}

void CMyConsoleLog::Append(std::string_view actor, std::string_view message) {
  // The limit is checked before appending, so the view can exceed it by one line.
  if (view_.size() > kConsoleViewLimit) view_.clear();
  std::string when = LogDateTimeText(clock_.WallNow());
  std::string line = UFormat(255, "%#-22.22s %#-20.20s %#s",
                             {when, actor, message.substr(0, kConsoleMessageLimit)});
  if (!view_.empty()) view_.push_back('\r');
  view_ += line;
  if (sink_) sink_(line);
}

CMyConsoleLog::Sink StandardOutputSink() {
  return [](std::string_view line) {
    std::string text = MacRomanToUtf8(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  };
}

}  // namespace cvs

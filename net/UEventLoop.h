// net/UEventLoop.h
// The one event loop of the process. Everything the server does runs in handlers of this loop,
// on the thread that calls Run (or Poll/RunFor in tests).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace cvs {

class UEventLoop {
 public:
  UEventLoop();
  ~UEventLoop();
  UEventLoop(const UEventLoop&) = delete;
  UEventLoop& operator=(const UEventLoop&) = delete;

  // Runs handlers until Stop is called.
  void Run();
  // Makes Run return after the handler that is running now.
  void Stop();
  bool IsStopped() const;

  // Runs the handlers that are ready, without waiting. Returns how many ran.
  std::size_t Poll();
  // Waits at most `limit` for one handler and runs it. Returns how many ran (0 or 1).
  std::size_t RunOneFor(std::chrono::milliseconds limit);

  // Queues `fn` to run later on the loop's thread, never inside the caller.
  void Post(std::function<void()> fn);

  struct Impl;  // net/ internals only
  Impl& GetImpl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// A repeating or one-shot timer on the loop. Destroying it cancels it.
class UTimer {
 public:
  explicit UTimer(UEventLoop& loop);
  ~UTimer();
  UTimer(const UTimer&) = delete;
  UTimer& operator=(const UTimer&) = delete;

  // (Re)starts the timer: `fn` runs after `interval`, and again every `interval` when
  // `repeating`.
  void Start(std::chrono::milliseconds interval, bool repeating, std::function<void()> fn);
  void Stop();
  bool IsRunning() const;

  struct State;  // net/ internals

 private:
  std::shared_ptr<State> state_;
};

// Calls `fn` with the signal number whenever SIGINT or SIGTERM arrives, on the loop's thread.
class USignalWatch {
 public:
  USignalWatch(UEventLoop& loop, std::function<void(int)> fn);
  ~USignalWatch();
  USignalWatch(const USignalWatch&) = delete;
  USignalWatch& operator=(const USignalWatch&) = delete;

  struct State;  // net/ internals

 private:
  std::shared_ptr<State> state_;
};

}  // namespace cvs

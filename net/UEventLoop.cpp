/*
 * Wraps one asio io_context in a loop object and builds timers and SIGINT/SIGTERM watches on it.
 * Timers and signal watches keep their asio objects in a shared State that each pending completion
 * handler also holds. A handler that fires after its owner is gone therefore still finds valid
 * memory, and it returns early on the cleared running or active flag.
 */
#include "net/UEventLoop.h"

#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <csignal>

#include "net/EventLoopImpl.h"

namespace cvs {

namespace asio = boost::asio;

UEventLoop::UEventLoop() : impl_(std::make_unique<Impl>()) {}
UEventLoop::~UEventLoop() = default;

void UEventLoop::Run() {
  // The work guard keeps run from returning when no handler is queued, so Run ends only through
  // Stop.
  auto guard = asio::make_work_guard(impl_->io);
  impl_->io.run();
}

void UEventLoop::Stop() { impl_->io.stop(); }

bool UEventLoop::IsStopped() const { return impl_->io.stopped(); }

std::size_t UEventLoop::Poll() {
  // restart clears the stopped state left by an earlier run or Stop; without it poll would run
  // nothing.
  impl_->io.restart();
  return impl_->io.poll();
}

std::size_t UEventLoop::RunOneFor(std::chrono::milliseconds limit) {
  impl_->io.restart();
  return impl_->io.run_one_for(limit);
}

void UEventLoop::Post(std::function<void()> fn) { asio::post(impl_->io, std::move(fn)); }

// ---- UTimer

struct UTimer::State {
  explicit State(asio::io_context& io) : timer(io) {}
  asio::steady_timer timer;
  std::chrono::milliseconds interval{0};
  bool repeating = false;
  bool running = false;
  std::function<void()> fn;
  // Stop increments this, and each wait captures it when armed. A completion from an earlier Start
  // that was already queued, which cancel cannot withdraw, then sees a mismatch and is ignored.
  unsigned generation = 0;
};

namespace {
void ArmTimer(const std::shared_ptr<UTimer::State>& state);
}

UTimer::UTimer(UEventLoop& loop) : state_(std::make_shared<State>(loop.GetImpl().io)) {}

UTimer::~UTimer() { Stop(); }

void UTimer::Start(std::chrono::milliseconds interval, bool repeating, std::function<void()> fn) {
  Stop();
  state_->interval = interval;
  state_->repeating = repeating;
  state_->fn = std::move(fn);
  state_->running = true;
  ArmTimer(state_);
}

void UTimer::Stop() {
  state_->running = false;
  ++state_->generation;
  state_->timer.cancel();
}

bool UTimer::IsRunning() const { return state_->running; }

namespace {
void ArmTimer(const std::shared_ptr<UTimer::State>& state) {
  state->timer.expires_after(state->interval);
  unsigned generation = state->generation;
  state->timer.async_wait([state, generation](const boost::system::error_code& ec) {
    if (ec || !state->running || state->generation != generation) return;
    if (state->repeating) {
      // The timer is rearmed before fn runs, so a Stop or Start inside fn overrides the new wait.
      // The next interval counts from this handler, not from the previous expiry.
      ArmTimer(state);
    } else {
      state->running = false;
    }
    if (state->fn) state->fn();
  });
}
}  // namespace

// ---- USignalWatch

struct USignalWatch::State {
  State(asio::io_context& io, std::function<void(int)> f)
      : signals(io, SIGINT, SIGTERM), fn(std::move(f)) {}
  asio::signal_set signals;
  std::function<void(int)> fn;
  bool active = true;
};

namespace {
void WaitForSignal(const std::shared_ptr<USignalWatch::State>& state) {
  state->signals.async_wait([state](const boost::system::error_code& ec, int signo) {
    if (ec || !state->active) return;
    // The watch is rearmed before fn runs, so a signal that arrives during fn is still caught.
    WaitForSignal(state);
    state->fn(signo);
  });
}
}  // namespace

USignalWatch::USignalWatch(UEventLoop& loop, std::function<void(int)> fn)
    : state_(std::make_shared<State>(loop.GetImpl().io, std::move(fn))) {
  WaitForSignal(state_);
}

USignalWatch::~USignalWatch() {
  state_->active = false;
  boost::system::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  state_->signals.cancel(ec);
}

}  // namespace cvs

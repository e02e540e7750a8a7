#pragma once
// Stopping a long computation from outside it, on the thread that runs it.
//
// A caller that can be asked to stop (the Python layer, for a pending
// Ctrl-C) lends the computations it runs an InterruptCheck for as long as an
// InterruptScope lives. Long loops call poll_interrupt() once per unit of
// work (a walk, a row, a span, a text read); it costs a decrement, and a
// look at the clock some 200 microseconds of work apart: the check itself is
// asked once per 2 milliseconds of work. When it says stop, poll_interrupt() throws
// Interrupted, which unwinds the computation (everything it holds is owned
// and released on the way) to the caller's catch. Without a check on the
// thread, polls never throw.
#include <chrono>
#include <cstdint>
#include <exception>

namespace orvel {

struct Interrupted : std::exception {
  const char* what() const noexcept override { return "computation interrupted"; }
};

class InterruptCheck {
 public:
  // True to stop the computation; asked on the thread that runs it.
  virtual bool stop_now() = 0;

 protected:
  ~InterruptCheck() = default;
};

namespace detail {

struct InterruptPoll {
  static constexpr std::chrono::microseconds kInterval{2000};
  static constexpr std::chrono::microseconds kLooksApart{200};
  static constexpr std::int32_t kMaxStride = 1 << 14;

  InterruptCheck* check = nullptr;
  std::int32_t countdown = kMaxStride;
  std::int32_t stride = 1;  // polls between looks at the clock
  std::chrono::steady_clock::time_point last_look{};
  std::chrono::steady_clock::time_point last_check{};

  // The stride adapts so that looks at the clock come about kLooksApart
  // apart, whatever a unit of work costs; the check is asked once
  // kInterval has passed since it was last asked.
  void slow() {
    if (check == nullptr) {
      countdown = kMaxStride;
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    const auto between = now - last_look;
    last_look = now;
    if (between < kLooksApart / 2 && stride < kMaxStride) stride *= 2;
    if (between > kLooksApart * 2 && stride > 1) stride /= 2;
    countdown = stride;
    if (now - last_check < kInterval) return;
    last_check = now;
    if (check->stop_now()) throw Interrupted();
  }
};

inline thread_local InterruptPoll interrupt_poll;

}  // namespace detail

// Lends `check` to the computations run on this thread while it lives
// (scopes nest; the innermost check is asked).
class InterruptScope {
 public:
  explicit InterruptScope(InterruptCheck* check) : previous_(detail::interrupt_poll.check) {
    detail::InterruptPoll& poll = detail::interrupt_poll;
    poll.check = check;
    poll.countdown = 1;
    poll.stride = 1;
    poll.last_look = poll.last_check = std::chrono::steady_clock::now();
  }
  ~InterruptScope() { detail::interrupt_poll.check = previous_; }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  InterruptCheck* previous_;
};

// Called once per unit of work in long loops; throws Interrupted when the
// thread's check says stop.
inline void poll_interrupt() {
  detail::InterruptPoll& poll = detail::interrupt_poll;
  if (--poll.countdown <= 0) poll.slow();
}

}  // namespace orvel

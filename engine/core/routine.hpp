#pragma once
// Routines: C++20 coroutines that wait and resume, started on a component.
//
//   Routine fade() { co_await wait(1.5f); ...; co_await nextFrame(); }
//   RoutineId id = startRoutine(fade());   stopRoutine(id);   stopAllRoutines();
//
//   co_await wait(s)          s seconds of game time (stands still at time scale 0)
//   co_await waitRealtime(s)  s seconds of real time
//   co_await nextFrame()      resume in the next frame, after its updates
//   co_await endOfFrame()     resume at the end of this frame (after drawing)
//   co_await waitUntil(pred)  resume in the first frame (after updates) in which pred() is true
//
// A routine runs at once up to its first wait. It ends with its component's destruction and
// with its object's deactivation.

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/coro.hpp"

namespace ef {

enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, Until };

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  double seconds = 0;
  std::function<bool()> until;
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }  // game code raises nothing
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return bool(h_); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
  void await_resume() const noexcept {}
};

inline WaitAwaiter wait(double seconds) { return {{WaitKind::GameTime, seconds, {}}}; }
inline WaitAwaiter waitRealtime(double seconds) { return {{WaitKind::RealTime, seconds, {}}}; }
inline WaitAwaiter nextFrame() { return {{WaitKind::NextFrame, 0, {}}}; }
inline WaitAwaiter endOfFrame() { return {{WaitKind::EndOfFrame, 0, {}}}; }
inline WaitAwaiter waitUntil(std::function<bool()> pred) { return {{WaitKind::Until, 0, std::move(pred)}}; }

using RoutineId = uint64_t;

}  // namespace ef

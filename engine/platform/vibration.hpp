#pragma once
// Vibration: device vibration requests. Every request is journaled; a front end that can shake
// the device hooks `device`.
//
//   auto& v = world.service<ef::Vibration>();
//   v.vibrate()            one vibration of the default length
//   v.vibrate(ms)          one of `ms` milliseconds (negative counts as 0)
//   v.count()              vibrations made so far;  v.journal()  the recent ones' lengths in
//                          order (journal.hpp)
//   v.device = fn          called with the length of each one
//   v.allowed = fn         asked at each request (none: always): while it says no, the request
//                          makes no vibration and is not journaled, only counted in declined()

#include <functional>
#include <vector>

#include "engine/core/subsystem.hpp"
#include "engine/platform/journal.hpp"

namespace ef {

class Vibration : public Subsystem {
 public:
  static constexpr int kDefaultMilliseconds = 400;

  void vibrate() { vibrate(kDefaultMilliseconds); }
  void vibrate(int milliseconds);

  [[nodiscard]] int count() const { return journal_.total(); }
  [[nodiscard]] const std::vector<int>& journal() const { return journal_.recent(); }

  [[nodiscard]] int declined() const { return declined_; }

  std::function<void(int milliseconds)> device;
  std::function<bool()> allowed;

 private:
  Journal<int> journal_;
  int declined_ = 0;
};

}  // namespace ef

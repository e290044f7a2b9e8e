/*
 * Asks allowed first, then journals the length, raised to at least 0, before calling device.
 */
#include "engine/platform/vibration.hpp"

#include <algorithm>

namespace ef {

void Vibration::vibrate(int milliseconds) {
  if (allowed && !allowed()) {
    ++declined_;
    return;
  }
  milliseconds = std::max(milliseconds, 0);
  journal_.add(milliseconds);
  if (device) device(milliseconds);
}

}  // namespace ef

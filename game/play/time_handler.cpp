#include "game/play/time_handler.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/fields.hpp"
#include "engine/core/world.hpp"

namespace {
// "00" custom format: at least two digits, the sign in front of the padded digits.
std::string twoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%02d", v < 0 ? "-" : "", v < 0 ? -v : v);
  return buf;
}
}  // namespace

std::string formatCountdown(float count) {
  int minutes = int(std::floor(count / 60.0f));
  // The remainder keeps the sign of the count, like the countdown's own arithmetic.
  int seconds = int(std::floor(std::fmod(count, 60.0f)));
  return twoDigits(minutes) + ":" + twoDigits(seconds);
}

void TimeHandler::start() {
  startTime = false;
  timeover = false;
  count = 59;
}

void TimeHandler::update() {
  float a = count;
  if (a < 1 && !timeover) {
    startTime = false;
    timeover = true;
  }
  if (!startTime) return;
  count = a - world().time().deltaTime();
  if (timer) timer->text = formatCountdown(count);
}

const ef::FieldTable* TimeHandler::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<TimeHandler>()
          .add("timerPopup", &TimeHandler::timerPopup)
          .add("timer", &TimeHandler::timer)
          .add("startTime", &TimeHandler::startTime)
          .add("timeover", &TimeHandler::timeover)
          .add("count", &TimeHandler::count)
          .add("Static", [](const TimeHandler& t) { return TimeHandler::Static.in(t.world()); });
  return &table;
}

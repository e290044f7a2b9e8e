#pragma once
// TimeHandler: a countdown label. Once started (startTime set) it counts down from 59 seconds of
// game time, shows minutes and seconds as "{0:00}:{1:00}", and stops itself once less than one
// second is left, raising its own timeover flag (not the game state record's).
//
//   fields for scripts: timerPopup, timer (by name), startTime, timeover, count, Static

#include "engine/core/component.hpp"
#include "engine/core/singleton.hpp"
#include "engine/ui/graphic.hpp"

class TimeHandler : public ef::Singleton<TimeHandler> {
 public:
  ef::Ref<ef::GameObject> timerPopup;
  ef::Ref<ef::Text> timer;
  bool startTime = false;
  bool timeover = false;

  void start() override;
  void update() override;
  const ef::FieldTable* fields() const override;

  float countForTests() const { return count; }
  void setCountForTests(float c) { count = c; }

 private:
  float count = 59;
};

// The label text for a count of seconds: "{0:00}:{1:00}" of whole minutes and seconds.
std::string formatCountdown(float count);

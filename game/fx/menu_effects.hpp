#pragma once
// Small self-contained animations for menu and hint objects. Each works alone on its own
// object; the tweens loop forever in ping-pong (there and back, again and again) on game time.
//
// ArrowEffect      local x scale toward 0.98 and back, 0.1 scale units a second, linear
// BlinkEffect      shows lightObject for 0.5 s, hides it for 0.5 s, forever (lightObject must not
//                  be the effect's own object, whose routines end when it is hidden)
// ButtonEffect     turns +5 degrees about its own z at once, then swings to world z -5 and back
//                  at 45 degrees a second, linear
// DownArrowEffect  world position (x, y, z) toward (x, y - 0.2, 0) and back, 0.5 s, out-sine
// LeftArrowEffect  world position (x, y, z) toward (x + 0.2, y, 0) and back, 0.5 s, out-sine
// ScaleBtnEffect   local x and y scale toward 1.1 and back, 0.5 s, out-elastic
// ScrollScript     every frame moves along its own axes by speed * direction * frame time
// bgScrollling     scrolls the "_MainTex" offset of its renderer's shared material by `speed`
//                  texture widths a second (wrapped into [0, 1)); at start it sets the particle
//                  objects "collision" and "partical1" to sorting order 50 and plays them; once
//                  disabled it puts the offset back as it found it, for every object sharing it
//
//   fields for scripts: BlinkEffect lightObject (its name); bgScrollling speed

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

class ArrowEffect : public ef::Component {
 public:
  void start() override;
};

class BlinkEffect : public ef::Component {
 public:
  ef::Ref<ef::GameObject> lightObject;
  void start() override;
  const ef::FieldTable* fields() const override;

 private:
  ef::Routine blink();
};

class ButtonEffect : public ef::Component {
 public:
  void start() override;
};

class DownArrowEffect : public ef::Component {
 public:
  void start() override;
};

class LeftArrowEffect : public ef::Component {
 public:
  void start() override;
};

class ScaleBtnEffect : public ef::Component {
 public:
  void start() override;
};

class ScrollScript : public ef::Component {
 public:
  ef::Vec2 speed{3, 0};
  ef::Vec2 direction{-1, 0};
  void update() override;
};

class bgScrollling : public ef::Component {
 public:
  float speed = 0;
  void start() override;
  void update() override;
  void onDisable() override;
  const ef::FieldTable* fields() const override;

 private:
  ef::Vec2 savedOffset{0};
  bool saved = false;
};

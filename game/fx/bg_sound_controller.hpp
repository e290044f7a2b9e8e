#pragma once
// BgSoundController: keeps exactly one background-music object alive across scene loads. The
// first keeper to wake stays for the rest of the process; every later copy removes its object.
//
//   BgSoundController::Instance()   the surviving keeper, or null before any woke

#include "engine/core/engine.hpp"

class BgSoundController : public ef::Component {
 public:
  static BgSoundController* Instance() { return instance.get(); }

  void wake() override;

 private:
  // A destroyed keeper reads empty, so a new one can take over.
  static ef::Ref<BgSoundController> instance;
};

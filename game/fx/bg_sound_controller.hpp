#pragma once
// BgSoundController: keeps exactly one background-music object alive across scene loads. The
// first keeper to wake in a world stays for the rest of that world; every later copy removes
// its object.
//
//   BgSoundController::Instance()   the running world's surviving keeper, or null before any woke
//
//   fields for scripts: instance (the surviving keeper of this keeper's world, by its object's name)

#include "engine/core/component.hpp"

class BgSoundController : public ef::Component {
 public:
  static BgSoundController* Instance();

  void wake() override;
  void onDestroy() override;
  const ef::FieldTable* fields() const override;
};

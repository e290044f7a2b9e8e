#pragma once
// MeltingProcess: the crucible. Once the grade is decided (GameManager::startMelting), holding
// the crucible melts the minerals: they take the glowing material `mat`, glow after 0.7 s, and
// after 1.2 s of holding shrink away while `liquid` fills (from then on there is no way back);
// a release before that ends the melt and the next hold starts it over. Molten, the tools go,
// the crucible and the forge camera move to the pouring view. Holding it again tilts it to
// (-45, 0, 0) in 1 s; still held at the end of the tilt, the stream starts, and after 1 s more of
// holding the liquid drains and the sword grows in the mould; then a chain of tweens lifts the
// sword out, sets the mould aside, brings the camera to the hammering view of the stored mould
// and lays the sword on the anvil, where SwordObjects::EnableColliders hands over to hammering.
// Every release stops the stream and turns the crucible back to (270, 0, 0) in 1 s.
//
// A melt whose tweens are running, and a pour already under way, are not started a second time.
//
//   molten(), filled(), held()     the crucible's state, for tests and scripts

#include <memory>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"

class MeltingProcess : public ef::Component {
 public:
  ef::Ref<ef::GameObject> liquid;       // grows to (1, 1, 1) when melting, drains when pouring
  ef::Ref<ef::GameObject> indication1;  // "hold to melt", hidden when melting starts
  ef::Ref<ef::GameObject> indication2;  // "hold to pour", shown at the pouring view
  std::shared_ptr<ef::Material> mat;    // the glowing metal ("_EMISSION" switches its glow)
  ef::Ref<ef::ParticleSystem> part;     // the pouring stream
  ef::Ref<ef::ParticleSystem> steamPar;

  void start() override;
  void onPointerDown() override;
  void onPointerUp() override;

  [[nodiscard]] bool molten() const { return isMelting; }
  [[nodiscard]] bool filled() const { return isFilled; }
  [[nodiscard]] bool held() const { return isDown; }
  const ef::FieldTable* fields() const override;

 private:
  ef::Routine melting();
  ef::Routine filling();
  void pourCheck();
  void moltenStep();
  void filledStep();
  void setMouldAside();
  void goToAnvil();

  bool isMelting = false;
  bool isFilled = false;
  bool isDown = false;
  bool meltCommitted = false;  // the minerals are shrinking: the molten step will follow
  bool pouring = false;        // a pour is waiting out its second or running
  bool pourCommitted = false;  // the liquid is draining: the filled step will follow
};

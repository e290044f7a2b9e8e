/*
 * Gives an animator its limb goals and switches a body between physics and frozen. The animator is
 * looked up once in wake() and receives all weights and goals, while onAnimatorIK() looks at
 * player's present animator only to decide whether to act. DisableRagdoll() touches none of that
 * state and can also be called by name through the operation table.
 */
#include "game/training/ik_control.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

// If player is set only after this, animator stays null and onAnimatorIK() does nothing.
void IKControl::wake() { animator = player ? player->getComponent<ef::Animator>() : nullptr; }

void IKControl::onAnimatorIK(ef::Animator& /*a*/) {
  // Looked up again on each call, so removing or switching off the component takes effect at once.
  // The animator passed in is not used.
  ef::Animator* own = player ? player->getComponent<ef::Animator>() : nullptr;
  ef::Animator* a = animator.get();
  if (!a || !own || !own->enabled()) return;
  using ef::IKGoal;
  if (!ikActive) {
    a->setIKPositionWeight(IKGoal::RightHand, 0);
    a->setIKRotationWeight(IKGoal::RightHand, 0);
    return;
  }
  for (IKGoal g : {IKGoal::RightHand, IKGoal::LeftHand, IKGoal::RightFoot, IKGoal::LeftFoot}) {
    a->setIKPositionWeight(g, 1);
    a->setIKRotationWeight(g, 1);
  }
  struct Pin {
    IKGoal goal;
    // Refers to the member of IKPoints without copying it; the pins live only for the loop, so the
    // reference stays valid.
    const ef::Ref<ef::GameObject>& point;
  };
  for (const Pin& p : {Pin{IKGoal::LeftHand, IKPoints.leftHand}, Pin{IKGoal::RightHand, IKPoints.rightHand},
                       Pin{IKGoal::RightFoot, IKPoints.rightFoot}, Pin{IKGoal::LeftFoot, IKPoints.leftFoot}}) {
    ef::GameObject* point = p.point.get();
    if (!point) continue;
    a->setIKPosition(p.goal, point->transform().position());
    a->setIKRotation(p.goal, point->transform().rotation());
  }
}

// The flag runs against the name: true turns the ragdoll on, and false freezes the bodies and
// switches their colliders off.
void IKControl::DisableRagdoll(bool active) {
  if (!player) return;
  for (ef::Rigidbody* rb : player->getComponentsInChildren<ef::Rigidbody>()) rb->setKinematic(!active);
  for (ef::Collider* c : player->getComponentsInChildren<ef::Collider>()) c->setEnabled(active);
}

const ef::OperationTable* IKControl::operations() const {
  // The one operation that takes a flag: "true" or any number but 0 hands the body to physics.
  static const ef::OperationTable table = [] {
    ef::OperationTable t;
    t.addEntry({"DisableRagdoll", true, [](ef::Component& c, std::string_view arg) {
                  // The words are tested before any number is parsed, so "false" never reaches
                  // parseIntArg; "2" means on and "0" off.
                  bool on = arg == "true" || (arg != "false" && ef::OperationTable::parseIntArg(arg) != 0);
                  // The cast depends on this table being given out only by IKControl's
                  // operations(), so the component is an IKControl.
                  static_cast<IKControl&>(c).DisableRagdoll(on);
                }});
    return t;
  }();
  return &table;
}

// The four points sit inside IKPoints, where a plain member pointer of IKControl does not reach,
// so small functions read them.
const ef::FieldTable* IKControl::fields() const {
  // The target record's points read as "IKPoints.rightHand" and so on.
  static const ef::FieldTable table =
      ef::FieldTable::of<IKControl>()
          .add("animator", &IKControl::animator)
          .add("ikActive", &IKControl::ikActive)
          .add("IKPoints.rightHand", [](const IKControl& k) { return k.IKPoints.rightHand.get(); })
          .add("IKPoints.leftHand", [](const IKControl& k) { return k.IKPoints.leftHand.get(); })
          .add("IKPoints.rightFoot", [](const IKControl& k) { return k.IKPoints.rightFoot.get(); })
          .add("IKPoints.leftFoot", [](const IKControl& k) { return k.IKPoints.leftFoot.get(); })
          .add("player", &IKControl::player);
  return &table;
}

/*
 * Builds a jointed figure from primitive shapes, gives it computed Idle, Run and Die poses, and
 * can make a camera that follows it. buildHumanoid sets up a tree of empty joints, hangs scaled
 * shapes below them, and puts the physics, animation and control components on the root. The poses
 * reach the joints by name, so the strings in addHumanoidStates, humanoidBones and buildHumanoid
 * have to agree. Lengths are written for a 1.8 m figure and multiplied by s, the wanted height
 * over 1.8; angles need no scaling.
 */
#include "engine/character/humanoid.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/anim/animator.hpp"
#include "engine/character/character_health.hpp"
#include "engine/character/character_input.hpp"
#include "engine/character/character_motor.hpp"
#include "engine/character/follow_camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"

namespace ef {

namespace {

// Proportions of the 1.8 m build, in metres.
constexpr float kRefHeight = 1.8f;
constexpr float kHipHeight = 0.95f;  // above the floor, standing
constexpr float kLyingHipHeight = 0.14f;

GameObject* joint(World& w, std::string name, GameObject* parent, Vec3 localPos) {
  GameObject* o = w.createObject(std::move(name), &parent->transform());
  o->transform().setLocalPosition(localPos);
  return o;
}

// The size goes on a child object, not on the bone: a scale on the bone would pass to the joints
// below it and distort the rest of the limb.
void shape(World& w, GameObject* bone, const std::string& name, Primitive p, Vec3 localPos, Vec3 size,
           const std::shared_ptr<Material>& m) {
  GameObject* o = w.createObject(name, &bone->transform());
  o->transform().setLocalPosition(localPos);
  o->transform().setLocalScale(size);
  o->addComponent<MeshRenderer>(p, m);
}

std::shared_ptr<Material> lit(const std::string& name, Color c) { return Material::create(name, ShaderKind::Lit, c); }

}  // namespace

// Parents come before their children. The array is built on the first call, and the reference
// stays valid until the program ends.
const std::array<const char*, 15>& humanoidBones() {
  static const std::array<const char*, 15> names = {"Hips",          "Spine",         "Head",          "LeftUpperArm",
                                                    "LeftLowerArm",  "LeftHand",      "RightUpperArm", "RightLowerArm",
                                                    "RightHand",     "LeftUpperLeg",  "LeftLowerLeg",  "LeftFoot",
                                                    "RightUpperLeg", "RightLowerLeg", "RightFoot"};
  return names;
}

// Each pose lambda captures s by value, because the animator calls it long after this function has
// returned.
void addHumanoidStates(Animator& a, float height) {
  const float s = height / kRefHeight;

  AnimState idle;
  idle.name = "Idle";
  idle.length = 2.6f;
  idle.pose = [s](AnimPose& p) {
    // One full sine per loop, so the end meets the beginning. b runs from -1 to 1: at 1.8 m the
    // hips move 6 mm either way, and the spine's pitch sways between 0.3 and 2.7 degrees.
    float b = std::sin(p.normalizedTime * 2.0f * kPi);
    p.offset("Hips", Vec3(0, 0.006f * s * b, 0));
    p.rotate("Spine", Vec3(1.5f + 1.2f * b, 0, 0));
    p.rotate("Head", Vec3(-1.0f - 0.8f * b, 0, 0));
    p.rotate("LeftUpperArm", Vec3(2, 0, -5.0f - 1.5f * b));
    p.rotate("RightUpperArm", Vec3(2, 0, 5.0f + 1.5f * b));
    p.rotate("LeftLowerArm", Vec3(-10, 0, 0));
    p.rotate("RightLowerArm", Vec3(-10, 0, 0));
  };
  a.addState(std::move(idle));

  AnimState run;
  run.name = "Run";
  run.length = 0.66f;
  run.pose = [s](AnimPose& p) {
    // One loop is a whole stride, a step with each leg. A quarter of the way in, sw is 1: the left
    // thigh is at -35 degrees (forward) and the right at 35 (back). At three quarters they have
    // changed places.
    float phase = p.normalizedTime * 2.0f * kPi;
    float sw = std::sin(phase);
    // Its size is greatest as the thighs pass each other. The hip bob uses the absolute value:
    // 0.045 - 0.03 = 0.015 m up at that moment, 0.03 m down when the legs are spread.
    float cw = std::cos(phase);
    // A leg swung forward turns by a negative x; a knee bends by a positive one, most while its
    // leg comes forward again.
    p.rotate("LeftUpperLeg", Vec3(-35.0f * sw, 0, 0));
    p.rotate("RightUpperLeg", Vec3(35.0f * sw, 0, 0));
    // cw is positive while sw rises, which is when the left thigh moves forward. The knee then
    // bends from 10 up to 70 degrees and stays at 10 for the other half; the right leg does the
    // same half a stride later.
    p.rotate("LeftLowerLeg", Vec3(10.0f + 60.0f * std::max(0.0f, cw), 0, 0));
    p.rotate("RightLowerLeg", Vec3(10.0f + 60.0f * std::max(0.0f, -cw), 0, 0));
    p.rotate("LeftFoot", Vec3(-8.0f * sw, 0, 0));
    p.rotate("RightFoot", Vec3(8.0f * sw, 0, 0));
    // Arms swing against the legs, elbows bent.
    p.rotate("LeftUpperArm", Vec3(40.0f * sw, 0, -7));
    p.rotate("RightUpperArm", Vec3(-40.0f * sw, 0, 7));
    p.rotate("LeftLowerArm", Vec3(-75.0f + 12.0f * sw, 0, 0));
    p.rotate("RightLowerArm", Vec3(-75.0f - 12.0f * sw, 0, 0));
    // Two bobs a stride; a forward lean with a little twist.
    p.offset("Hips", Vec3(0, s * (0.045f * std::abs(cw) - 0.03f), 0));
    // The turns about y add up to zero over hips, spine and head (6 - 10 + 4), so the shoulders
    // twist against the hips while the head keeps facing about straight ahead.
    p.rotate("Hips", Vec3(0, 6.0f * sw, 0));
    p.rotate("Spine", Vec3(9, -10.0f * sw, 0));
    p.rotate("Head", Vec3(-6, 4.0f * sw, 0));
  };
  a.addState(std::move(run));

  AnimState die;
  die.name = "Die";
  die.length = 0.9f;
  die.loop = false;
  die.pose = [s](AnimPose& p) {
    // e is the share of the fall that is done: 0.25 at t = 0.4, 1 at 0.8, back to 0.95 at 0.9 and
    // 1 at the end. Both formulas give 1 at t = 0.8, so the pose doesn't jump there.
    float t = p.normalizedTime;
    // Falls faster and faster, then settles with a small bounce.
    float e = t < 0.8f ? (t / 0.8f) * (t / 0.8f) : 1.0f - 0.05f * std::sin((t - 0.8f) / 0.2f * kPi);
    // The root does not sink, so the hips do it: at 1.8 m they drop 0.95 - 0.14 = 0.81 m.
    p.offset("Hips", Vec3(0, -(kHipHeight - kLyingHipHeight) * s * e, 0));
    p.rotate("Hips", Vec3(-86.0f * e, 0, 0));
    p.rotate("Head", Vec3(12.0f * e, 0, 0));
    p.rotate("LeftUpperArm", Vec3(-20.0f * e, 0, -65.0f * e));
    p.rotate("RightUpperArm", Vec3(-20.0f * e, 0, 65.0f * e));
    p.rotate("LeftLowerArm", Vec3(-25.0f * e, 0, 0));
    p.rotate("RightLowerArm", Vec3(-15.0f * e, 0, 0));
    p.rotate("LeftUpperLeg", Vec3(-10.0f * e, 0, -6.0f * e));
    p.rotate("RightUpperLeg", Vec3(-4.0f * e, 0, 8.0f * e));
    p.rotate("LeftLowerLeg", Vec3(25.0f * e, 0, 0));
    p.rotate("RightLowerLeg", Vec3(8.0f * e, 0, 0));
  };
  a.addState(std::move(die));

  // None of these transitions leads out of Die, so clearing "Dead" does not by itself bring the
  // figure back.
  a.addTransition({"Idle", "Moving", true, "Run", 0.15f});
  a.addTransition({"Run", "Moving", false, "Idle", 0.2f});
  a.addTransition({"", "Dead", true, "Die", 0.1f});
}

GameObject* buildHumanoid(World& w, const HumanoidLook& look) {
  const float s = std::max(look.height, 0.1f) / kRefHeight;
  auto skin = lit(look.name + " Skin", look.skin);
  auto shirt = lit(look.name + " Shirt", look.shirt);
  auto pants = lit(look.name + " Pants", look.pants);
  auto shoes = lit(look.name + " Shoes", look.shoes);
  auto hair = lit(look.name + " Hair", look.hair);
  auto eyes = lit(look.name + " Eyes", look.eyes);

  // Nothing up to endBuild returns early. Keep it that way, or the build stays open.
  w.beginBuild();
  GameObject* root = w.createObject(look.name);

  // kHipHeight counts from the soles, so the clearance comes off: 0.95 - 0.03 = 0.92 above the
  // pivot. Down the leg, 0.92 - 0.06 - 0.42 - 0.41 puts the foot joint at 0.03, and the shoe box
  // reaches 0.06 below that, to -0.03. A change to one of these lengths needs a matching change in
  // another.
  GameObject* hips = joint(w, "Hips", root, Vec3(0, kHipHeight - kHumanoidGroundClearance, 0) * s);
  shape(w, hips, "PelvisShape", Primitive::Box, Vec3(0, 0, 0), Vec3(0.34f, 0.16f, 0.2f) * s, pants);

  GameObject* spine = joint(w, "Spine", hips, Vec3(0, 0.08f, 0) * s);
  shape(w, spine, "TorsoShape", Primitive::Box, Vec3(0, 0.26f, 0) * s, Vec3(0.38f, 0.5f, 0.22f) * s, shirt);

  GameObject* head = joint(w, "Head", spine, Vec3(0, 0.55f, 0) * s);
  shape(w, head, "NeckShape", Primitive::Cylinder, Vec3(0, -0.01f, 0) * s, Vec3(0.1f, 0.07f, 0.1f) * s, skin);
  shape(w, head, "HeadShape", Primitive::Sphere, Vec3(0, 0.11f, 0) * s, Vec3(0.22f) * s, skin);
  shape(w, head, "HairShape", Primitive::Sphere, Vec3(0, 0.15f, -0.012f) * s, Vec3(0.232f, 0.15f, 0.232f) * s, hair);
  shape(w, head, "LeftEyeShape", Primitive::Sphere, Vec3(-0.045f, 0.12f, 0.098f) * s, Vec3(0.035f) * s, eyes);
  shape(w, head, "RightEyeShape", Primitive::Sphere, Vec3(0.045f, 0.12f, 0.098f) * s, Vec3(0.035f) * s, eyes);

  // Arms hang from the spine and legs from the hips, so the lean of the torso carries the arms but
  // leaves the legs alone.
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -1.0f : 1.0f;
    const std::string p = side == 0 ? "Left" : "Right";
    GameObject* upper = joint(w, p + "UpperArm", spine, Vec3(0.25f * x, 0.48f, 0) * s);
    shape(w, upper, p + "UpperArmShape", Primitive::Box, Vec3(0, -0.15f, 0) * s, Vec3(0.1f, 0.3f, 0.11f) * s, shirt);
    GameObject* lower = joint(w, p + "LowerArm", upper, Vec3(0, -0.3f, 0) * s);
    shape(w, lower, p + "LowerArmShape", Primitive::Box, Vec3(0, -0.135f, 0) * s, Vec3(0.085f, 0.27f, 0.095f) * s,
          skin);
    GameObject* hand = joint(w, p + "Hand", lower, Vec3(0, -0.27f, 0) * s);
    shape(w, hand, p + "HandShape", Primitive::Box, Vec3(0, -0.05f, 0) * s, Vec3(0.08f, 0.1f, 0.05f) * s, skin);

    GameObject* thigh = joint(w, p + "UpperLeg", hips, Vec3(0.1f * x, -0.06f, 0) * s);
    shape(w, thigh, p + "UpperLegShape", Primitive::Box, Vec3(0, -0.21f, 0) * s, Vec3(0.14f, 0.42f, 0.15f) * s, pants);
    GameObject* shin = joint(w, p + "LowerLeg", thigh, Vec3(0, -0.42f, 0) * s);
    shape(w, shin, p + "LowerLegShape", Primitive::Box, Vec3(0, -0.2f, 0) * s, Vec3(0.12f, 0.4f, 0.13f) * s, pants);
    GameObject* foot = joint(w, p + "Foot", shin, Vec3(0, -0.41f, 0) * s);
    // The soles are kHumanoidGroundClearance below the pivot at the rest pose.
    shape(w, foot, p + "FootShape", Primitive::Box, Vec3(0, -0.025f, 0.05f) * s, Vec3(0.12f, 0.07f, 0.24f) * s, shoes);
  }

  if (look.body) {
    // The limbs get no colliders, so animation does not change what the figure bumps into. At 1.8
    // m the capsule's centre is at 0.9 - 0.03 = 0.87, and it spans -0.03 to 1.77.
    auto* rb = root->addComponent<Rigidbody>();
    rb->setMass(look.mass);
    // The capsule stands on a round end; free to rotate, it would tip over.
    rb->freezeRotation(true);
    // Soles and capsule end together, below the pivot (see kHumanoidGroundClearance).
    root->addComponent<CapsuleCollider>(0.28f * s, kRefHeight * s, 1,
                                        Vec3(0, (0.5f * kRefHeight - kHumanoidGroundClearance) * s, 0));
  }
  auto* anim = root->addComponent<Animator>();
  addHumanoidStates(*anim, look.height);
  if (look.controls) {
    root->addComponent<CharacterMotor>();
    root->addComponent<CharacterInput>();
    root->addComponent<CharacterHealth>();
  }
  w.endBuild();
  return root;
}

// With a null target the camera is still made, but it is neither placed nor linked to a motor.
GameObject* buildFollowCamera(World& w, GameObject* target) {
  w.beginBuild();
  GameObject* cam = w.createObject("Camera");
  cam->addComponent<Camera>()->isMain = true;
  auto* follow = cam->addComponent<FollowCamera>();
  follow->target = target;
  if (target) {
    if (auto* motor = target->getComponent<CharacterMotor>()) motor->camera = cam;
    // For a target at the origin facing +z, the default distance and height give (0, 1.6, -4.5).
    Vec3 back = target->transform().position() - target->transform().forward() * follow->distance;
    cam->transform().setPosition(back + kUp * follow->height);
  }
  w.endBuild();
  return cam;
}

}  // namespace ef

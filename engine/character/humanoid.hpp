#pragma once
// The generic humanoid: a walking character built of primitives, and its follow camera.
//
// buildHumanoid(world, look) makes, at the origin facing +z, with its pivot at its feet:
//   root (look.name): with look.body a Rigidbody (look.mass, rotation frozen) and a
//     CapsuleCollider around the body; an Animator; and with look.controls: CharacterMotor,
//     CharacterInput, CharacterHealth
//   bones (empty joints; the visible boxes and spheres hang below them as "...Shape" objects):
//     Hips > Spine > Head
//          > Spine > LeftUpperArm > LeftLowerArm > LeftHand   (and the same on the right)
//     Hips > LeftUpperLeg > LeftLowerLeg > LeftFoot           (and the same on the right)
//   Animator states: "Idle" (breathing, looping), "Run" (arm and leg swing with a bob,
//   looping), "Die" (falls on its back and stays); bools "Moving" (Idle <-> Run) and "Dead"
//   (any -> Die). Left is -x.
// The colours come from the look (the game passes its palette); height scales the whole build.
// The pivot is in the feet, kHumanoidGroundClearance above the soles, where the capsule ends
// too: a standing character's pivot rides that much above the floor, so a ray cast forward from
// its position sees what stands on the floor ahead instead of grazing the floor's face. Placed
// at a marker on the ground, it settles that little bit up within a few physics steps.
//
//   buildHumanoid(world, look)           the root
//   addHumanoidStates(animator, height)  the three states and their transitions, on any rig
//                                        with the humanoid's bone names
//   humanoidBones()                      the bone names, root to tips
//   buildFollowCamera(world, target)     "Camera" (the main camera) with a Camera and a
//                                        FollowCamera on target, placed behind it

#include <array>
#include <string>

#include "engine/render/color.hpp"

namespace ef {

class Animator;
class GameObject;
class World;

inline constexpr float kHumanoidGroundClearance = 0.03f;  // metres, for the 1.8 m build

struct HumanoidLook {
  std::string name = "Character";
  Color skin = Color::hex(0xe0ac84);
  Color shirt = Color::hex(0x3a6ea5);
  Color pants = Color::hex(0x3b3b46);
  Color shoes = Color::hex(0x2a1d14);
  Color hair = Color::hex(0x4a2e1a);
  Color eyes = Color::hex(0x1a1a1a);
  float height = 1.8f;  // metres, feet to crown
  float mass = 60.0f;
  bool controls = true;  // motor, input and health
  bool body = true;      // rigid body and capsule; false: a figure nothing collides with
};

[[nodiscard]] const std::array<const char*, 15>& humanoidBones();
GameObject* buildHumanoid(World& world, const HumanoidLook& look = {});
void addHumanoidStates(Animator& animator, float height = 1.8f);
GameObject* buildFollowCamera(World& world, GameObject* target);

}  // namespace ef

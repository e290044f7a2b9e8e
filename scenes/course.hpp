#pragma once
// The training course: ten layouts (one per level, each inactive until chosen), their start
// markers, and the water they stand in. Each layout is data: a table of rows (one per object:
// kind, position, turn, size, component fields, tag) and a route of waypoints that the
// self-playing runner follows, with the places where it waits for moving obstacles.
//
// Coordinates are local to the level's root "LevelN" (at x = (N - 1) * kLevelSpacing, y = 0):
// the track runs along +z from the start marker at the origin, its walking surface at y = 0.
// Objects are named by kind and number within the level: "Track1", "Hurdle1", "Mud1",
// "Pendulum1", "Spinner1" (Rotator or LoopRotate), "Bobber1" (Mover), "Whirl1" (Rotation),
// "Turret1" (CheckDistance), "Finish" (the "Finish" trigger), "WinLine" (WinCollider).
//
//   buildCourse(world, runner, chosen)   the ten layouts (the chosen level's filled in, the others
//                                 empty roots; 0 fills in all ten), the start markers and the water
//   courseLayout(level)           the table of level 1..10
//   courseLevelCount()            10

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace scenes {

inline constexpr float kLevelSpacing = 40;  // metres between the level roots along x
inline constexpr float kWaterHeight = -2.2f;

enum class Piece {
  Track,     // size: width, thickness, length; pos: centre of the top face. f0: 0 planks, 1 stone, 2 grass
  Hurdle,    // a striped barrier standing on pos; size as given
  Mud,       // a mud pool on the track at pos; size: width, -, depth
  Pendulum,  // pos: the pivot; size: arm length, ball radius, frame half-width. f: angle, speed, startDelay
  Spinner,   // pos: the hub; size: the bar. f: 0 Rotator / 1 LoopRotate, the rotation value, speed
  Bobber,    // pos: the block's centre at rest; size: the block. f: motion value, speed, value
  Whirl,     // pos: the hub; size: bar length, bar thickness, post height
  Turret,    // pos: the base on its pillar; f: range, damage, fire interval
  Crate,     // a wooden crate standing on pos (cover; touching it does no harm)
  Finish,    // pos: the middle of the line on the track; size: the trigger volume
  WinLine,   // the same, with a WinCollider that knows the level's turrets
};

struct Row {
  Piece kind;
  ef::Vec3 pos{0};
  ef::Vec3 turn{0};  // Euler degrees
  ef::Vec3 size{1};
  std::array<float, 3> f{0, 0, 0};  // component fields, by kind (see Piece)
  const char* tag = nullptr;        // null: the kind's own tag
};

// A point of the runner's route (x, z on the track). With `waitFor` set (obstacle names,
// separated by blanks), the runner stops here and dashes on only once those obstacles leave
// the way to the next waiting point clear.
struct Waypoint {
  float x = 0;
  float z = 0;
  const char* waitFor = nullptr;
};

struct CourseLayout {
  const char* title;
  float par;  // seconds: three stars at or under it, two at or under 1.35 times it
  std::vector<Row> rows;
  std::vector<Waypoint> route;
};

struct CourseRig {
  std::vector<ef::Ref<ef::GameObject>> layouts;  // "Level1" .. "Level10"
  std::vector<ef::Ref<ef::GameObject>> starts;   // "StartPosition1" .. "StartPosition10"
};

[[nodiscard]] int courseLevelCount();
[[nodiscard]] const CourseLayout& courseLayout(int level);
// The level root's position in the world.
[[nodiscard]] ef::Vec3 courseOrigin(int level);
CourseRig buildCourse(ef::World& w, ef::GameObject* runner, int chosen);

}  // namespace scenes

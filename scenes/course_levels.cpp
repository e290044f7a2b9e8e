// The ten training courses, one table each, easiest first. Every course can be run inside the
// countdown; each adds something the one before did not have, or more of it, faster.
//
// Units are metres and degrees; the track's walking surface is y = 0, the runner starts at the
// origin facing +z. A standard track is 5 m wide (x from -2.5 to 2.5).
#include "scenes/course.hpp"

namespace scenes {

namespace {

using ef::Vec3;

// Row makers, so that each table reads as one line per object.
Row track(float z0, float z1, int surface = 0, float flagsEvery = 6, float width = 5, float x = 0) {
  return {Piece::Track, {x, 0, (z0 + z1) * 0.5f}, {}, {width, 0.4f, z1 - z0}, {float(surface), flagsEvery, 0}};
}
Row startPad() { return track(-5, 1, 2, 0, 5.6f); }
Row endPad(float z) { return track(z, z + 6, 2, 0, 5.6f); }
Row hurdle(float x, float z, float width = 3.0f, float height = 0.9f) {
  return {Piece::Hurdle, {x, 0, z}, {}, {width, height, 0.35f}};
}
Row mud(float x, float z, float width, float depth) { return {Piece::Mud, {x, 0, z}, {}, {width, 0, depth}}; }
// A wrecking ball on a 3.7 m chain from a pivot 4.6 m up: it swings across the track.
Row pendulum(float z, float angle, float speed, float delay = 0, float frameHalf = 0) {
  return {Piece::Pendulum, {0, 4.6f, z}, {}, {3.7f, 0.55f, frameHalf}, {angle, speed, delay}};
}
// A bar sweeping round a hub on the boards (spin value 1 or 4: about y).
Row sweeper(float x, float z, int component, int value, float speed, float length = 4.6f) {
  return {Piece::Spinner, {x, 0.55f, z}, {}, {length, 0.32f, 0.32f}, {float(component), float(value), speed}};
}
// A bar turning across the track on an axle 2.5 m up (spin value 2 or 5: about z).
Row windmill(float z, int component, int value, float speed, float length = 4.6f, float turn = 0) {
  return {Piece::Spinner, {0, 2.5f, z}, {0, 0, turn}, {length, 0.34f, 0.3f}, {float(component), float(value), speed}};
}
// A block that rises and falls over the track: motion 1 starts down and climbs `value`, motion 4
// starts up and drops `value`.
Row crusher(float z, int motion, float speed, float value, float width = 4.6f, float depth = 1.2f) {
  float rest = motion == 1 ? 0.65f : 0.65f + value;
  return {Piece::Bobber, {0, rest, z}, {}, {width, 1.2f, depth}, {float(motion), speed, value}};
}
// A fast spinning blade on a post at the side of the track.
Row whirl(float x, float z, float length) { return {Piece::Whirl, {x, 0.9f, z}, {}, {length, 0.22f, 0}}; }
// A turret on a tower standing in the water beside the track, a metre above the boards.
Row turret(float x, float z, float range, float damage, float interval) {
  return {Piece::Turret, {x, 1.0f, z}, {}, {1.3f, 1.3f, 1.3f}, {range, damage, interval}};
}
Row crate(float x, float z, float size = 1.1f) { return {Piece::Crate, {x, 0, z}, {}, {size, size * 1.15f, size}}; }
Row finish(float z) { return {Piece::Finish, {0, 0, z}, {}, {5, 3, 1}}; }
Row winLine(float z) { return {Piece::WinLine, {0, 0, z}, {}, {5, 3, 1}}; }

// Rotator = 0, LoopRotate = 1 (the Spinner's component).
constexpr int kRotator = 0, kLoop = 1;
// Spin values of the enumerations.
constexpr int kY = 1, kZ = 2, kYBack = 4, kZBack = 5;
// Bob values of Mover.
constexpr int kUp = 1, kDown = 4;

const std::vector<CourseLayout>& layouts() {
  static const std::vector<CourseLayout> all = {
      // 1: barriers to weave round and mud to step past.
      {"Warm-up",
       {startPad(), track(1, 33), endPad(33), hurdle(-1.0f, 7), hurdle(1.0f, 12), mud(-1.1f, 18, 2.8f, 4),
        hurdle(0, 24, 2.2f), mud(1.3f, 28.5f, 2.4f, 2), finish(33)},
       {{0, 1},
        {1.5f, 4},
        {1.5f, 8.5f},
        {-1.5f, 10.5f},
        {-1.5f, 13.5f},
        {1.4f, 15.5f},
        {1.4f, 21},
        {1.8f, 25},
        {-1.0f, 26.8f},
        {-1.3f, 30},
        {0, 35}}},

      // 2: two wrecking balls, and a strip of mud to cross quickly.
      {"Swing Time",
       {startPad(), track(1, 41), endPad(41), hurdle(1.0f, 6), pendulum(12, 55, 1.7f), mud(0, 17, 5, 2.5f),
        pendulum(23, 60, 1.9f, 0.8f), hurdle(-1.0f, 29), hurdle(1.0f, 33), mud(-1.5f, 36.5f, 2, 2.5f), finish(39)},
       {{0, 1},
        {-1.5f, 3.5f},
        {-1.5f, 9.8f, "Pendulum1"},
        {-0.5f, 14.5f},
        {0, 20.8f, "Pendulum2"},
        {1.4f, 26},
        {1.5f, 30},
        {-1.4f, 32},
        {-1.2f, 34.5f},
        {1.0f, 36.5f},
        {0.5f, 42}}},

      // 3: sweeping bars that go round both ways, then a ball.
      {"Spin Cycle",
       {startPad(), track(1, 45), endPad(45), sweeper(0, 9, kRotator, kY, 45, 4.4f), hurdle(0, 15, 2.0f),
        sweeper(0, 21, kLoop, kYBack, 55, 4.4f), mud(1.2f, 26, 2.6f, 3), pendulum(31, 60, 1.8f), hurdle(-1.1f, 36),
        hurdle(1.1f, 39.5f), finish(43)},
       {{0, 1},
        {-1.9f, 5.6f, "Spinner1"},
        {-1.9f, 12.5f},
        {-1.9f, 17.6f, "Spinner2"},
        {-1.4f, 25},
        {-1.4f, 28.6f, "Pendulum1"},
        {1.5f, 34},
        {1.5f, 37},
        {-1.4f, 38.5f},
        {-1.2f, 41},
        {0, 45}}},

      // 4: the first turret, a crusher and a windmill; crates give cover.
      {"Watchtower",
       {startPad(), track(1, 47), endPad(47), crusher(8, kUp, 2.2f, 3.0f), windmill(14, kRotator, kZ, 90),
        hurdle(1.1f, 19, 2.8f), crate(2.0f, 25), turret(3.2f, 28, 9, 8, 1.3f), crate(-1.9f, 30.5f),
        mud(-1.0f, 33, 3, 2.5f), pendulum(40, 55, 1.8f), winLine(44)},
       {{0, 1},
        {0, 5.8f, "Bobber1"},
        {-1.5f, 11.5f, "Spinner1"},
        {-1.5f, 16},
        {-1.5f, 21},
        {0.6f, 26.5f},
        {0.6f, 29.5f},
        {1.5f, 31.5f},
        {1.5f, 38, "Pendulum1"},
        {0, 46}}},

      // 5: crushers in a row, out of step, and a turret over the mud.
      {"Crusher Alley",
       {startPad(), track(1, 56), endPad(56), crusher(7, kUp, 2.4f, 3.0f), crusher(11, kDown, 2.4f, 3.0f),
        hurdle(-1.2f, 16.5f, 2.6f), crusher(21, kUp, 2.8f, 3.2f), mud(0, 26, 5, 2.2f), turret(-3.2f, 29.5f, 9, 9, 1.2f),
        crate(-2.0f, 31), windmill(41, kLoop, kZBack, 100), whirl(1.7f, 46, 2.0f), pendulum(50, 60, 2.0f), winLine(53)},
       {{0, 1},
        {0, 4.8f, "Bobber1 Bobber2"},
        {1.2f, 14.6f},
        {1.2f, 18.8f, "Bobber3"},
        {0, 24},
        {0.3f, 28},
        {0.5f, 39, "Spinner1"},
        {-1.2f, 44},
        {-1.2f, 48, "Pendulum1"},
        {0, 56}}},

      // 6: blades whirling at both edges, two turrets, two balls.
      {"Whirlwind",
       {startPad(), track(1, 62), endPad(62), whirl(-1.6f, 8, 2.0f), whirl(1.6f, 13, 2.0f), pendulum(18, 60, 2.0f),
        sweeper(0, 27, kLoop, kY, 60, 4.4f), mud(-1.2f, 33, 2.6f, 3), turret(3.2f, 36, 9, 9, 1.2f),
        whirl(1.5f, 38, 2.2f), crate(2.0f, 42), pendulum(47, 65, 2.2f, 0.5f), hurdle(1.0f, 51),
        turret(-3.2f, 55, 9, 9, 1.1f), crate(-2.0f, 56), winLine(59)},
       {{0, 1},
        {1.3f, 4.5f},
        {1.3f, 8},
        {-1.2f, 12.5f},
        {-1.2f, 16, "Pendulum1"},
        {-1.9f, 20},
        {-1.9f, 23.6f, "Spinner1"},
        {-1.9f, 30},
        {1.4f, 31.2f},
        {1.4f, 35},
        {-1.2f, 36.5f},
        {-1.2f, 40},
        {-1.0f, 45, "Pendulum2"},
        {-1.5f, 49},
        {-1.5f, 53},
        {0.5f, 55},
        {0.5f, 61}}},

      // 7: the boards narrow to a bridge over the water, with balls and a windmill on it.
      {"Narrow Bridge",
       {startPad(), track(1, 14), track(14, 40, 1, 5, 2.6f), track(40, 63), endPad(63), whirl(-1.6f, 5, 2.0f),
        hurdle(1.0f, 8), crusher(12, kUp, 2.6f, 3.0f), pendulum(19, 55, 2.0f, 0, 1.75f),
        windmill(25, kLoop, kZBack, 95, 3.2f), pendulum(30, 60, 2.2f, 0.7f, 1.75f), turret(-3.2f, 37.5f, 8, 8, 1.3f),
        mud(1.0f, 44, 3, 2.5f), sweeper(0, 50, kRotator, kYBack, 70, 4.4f), crate(1.8f, 55),
        turret(3.2f, 57, 8, 9, 1.2f), winLine(60)},
       {{0, 1},
        {1.3f, 5},
        {1.3f, 6.2f},
        {-1.5f, 7.2f},
        {-1.5f, 9.6f, "Bobber1"},
        {0, 15.5f},
        {0, 17, "Pendulum1"},
        {0, 23, "Spinner1"},
        {0, 28, "Pendulum2"},
        {0, 40.5f},
        {-1.5f, 42.5f},
        {-1.9f, 46.6f, "Spinner2"},
        {-1.9f, 53},
        {-0.5f, 56},
        {0, 63}}},

      // 8: a gauntlet: something moving every few metres, two turrets.
      {"Gauntlet",
       {startPad(), track(1, 71), endPad(71), sweeper(0, 7, kLoop, kY, 65, 4.4f), crusher(13, kDown, 2.6f, 3.0f),
        pendulum(18, 60, 2.1f), whirl(-1.6f, 22, 2.2f), windmill(26, kRotator, kZ, 110), turret(3.2f, 34, 9, 10, 1.1f),
        crate(1.9f, 31.5f), mud(0, 36, 5, 2.5f), sweeper(0, 46, kRotator, kYBack, 75, 4.4f),
        crusher(52, kUp, 3.0f, 3.2f), pendulum(57, 65, 2.3f, 0.4f), whirl(1.6f, 61.5f, 2.2f), hurdle(-1.0f, 65),
        turret(-3.2f, 65, 9, 10, 1.1f), crate(-1.9f, 67.5f), winLine(68)},
       {{0, 1},
        {-1.9f, 3.6f, "Spinner1"},
        {-1.9f, 10},
        {0, 10.8f, "Bobber1"},
        {0.5f, 16, "Pendulum1"},
        {1.4f, 20},
        {1.4f, 24, "Spinner2"},
        {1.4f, 28},
        {0.5f, 31},
        {0.3f, 38},
        {-1.9f, 41},
        {-1.9f, 42.6f, "Spinner3"},
        {-1.9f, 49},
        {0, 49.8f, "Bobber2"},
        {0, 55, "Pendulum2"},
        {-1.2f, 59},
        {-1.2f, 63},
        {1.4f, 64.3f},
        {1.4f, 66},
        {0.5f, 71}}},

      // 9: a marsh: mud after mud between crushers, sweepers and balls, under two turrets.
      {"Mud Marsh",
       {startPad(), track(1, 79), endPad(79), mud(0, 7, 5, 3), crusher(12, kUp, 2.8f, 3.0f), mud(-1.3f, 16, 2.4f, 4),
        hurdle(1.1f, 20.5f, 2.8f), sweeper(0, 26, kLoop, kYBack, 80, 4.4f), mud(1.2f, 32, 2.6f, 3),
        turret(-3.2f, 33, 8, 7, 1.1f), crate(0.8f, 37), mud(1.3f, 40, 2.4f, 3), pendulum(44, 65, 2.3f),
        crusher(49, kDown, 3.0f, 3.2f), mud(0, 53, 5, 2.5f), whirl(-1.6f, 57, 2.2f), turret(3.2f, 62, 8, 7, 1.1f),
        windmill(73, kRotator, kZBack, 120), winLine(76)},
       {{0, 1},
        {0, 9.8f, "Bobber1"},
        {1.3f, 15},
        {1.3f, 18.6f},
        {-1.5f, 19.8f},
        {-1.9f, 22.6f, "Spinner1"},
        {-1.9f, 29},
        {-1.3f, 30.5f},
        {-1.4f, 42, "Pendulum1"},
        {0, 46.8f, "Bobber2"},
        {1.3f, 55},
        {1.3f, 59},
        {0, 65},
        {0, 71, "Spinner2"},
        {0, 79}}},

      // 10: the champion's run: everything, faster, under three turrets, with a bridge.
      {"Champion's Run",
       {startPad(),
        track(1, 32),
        track(32, 50, 1, 5, 2.8f),
        track(50, 87),
        endPad(87),
        hurdle(-1.0f, 6),
        whirl(1.6f, 10, 2.2f),
        sweeper(0, 15.5f, kLoop, kY, 70, 4.4f),
        crusher(21.5f, kUp, 3.0f, 3.2f),
        pendulum(27, 65, 2.4f),
        crate(1.9f, 30.5f),
        turret(3.2f, 33, 7, 9, 1.0f),
        mud(0, 36, 2.8f, 2),
        windmill(43, kLoop, kZBack, 120, 3.4f),
        pendulum(47.5f, 60, 2.2f, 0.6f, 1.85f),
        mud(0, 53, 5, 2.5f),
        turret(-3.2f, 56, 7, 9, 1.0f),
        whirl(-1.6f, 58.5f, 2.2f),
        crusher(65, kDown, 3.2f, 3.2f),
        sweeper(0, 70, kRotator, kYBack, 80, 4.4f),
        crate(1.9f, 77.5f),
        turret(3.2f, 79, 7, 9, 1.0f),
        hurdle(1.0f, 81),
        winLine(84)},
       {{0, 1},
        {1.3f, 4},
        {1.3f, 6.8f},
        {-1.3f, 8.3f},
        {-1.9f, 12.1f, "Spinner1"},
        {-1.9f, 18.3f},
        {0, 19.3f, "Bobber1"},
        {0.5f, 25, "Pendulum1"},
        {0.3f, 29},
        {0, 32.5f},
        {0, 41, "Spinner2"},
        {0, 45.5f, "Pendulum2"},
        {0, 50},
        {1.3f, 56},
        {1.4f, 60},
        {0.8f, 62.8f, "Bobber2"},
        {-1.9f, 66.6f, "Spinner3"},
        {-1.9f, 73},
        {-1.4f, 79},
        {-1.4f, 83},
        {0, 87}}},
  };
  return all;
}

}  // namespace

int courseLevelCount() { return int(layouts().size()); }

const CourseLayout& courseLayout(int level) {
  const auto& all = layouts();
  int i = level < 1 ? 0 : level > int(all.size()) ? int(all.size()) - 1 : level - 1;
  return all[size_t(i)];
}

}  // namespace scenes

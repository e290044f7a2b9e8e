// The ten training courses, one table each, easiest first. Every course can be run inside the
// countdown; each adds something the one before did not have, or more of it, faster. A good run
// takes from about 15 s (the first) to about 45 s (the last), so on the last courses the clock
// matters. Sections: rows of balls or crushers out of step (a rhythm to catch), forks with a
// fast lane past a sweeper beside a slow, safe one round the mud, turrets beside long stretches.
//
// Each course's par (three stars) is about 1.1 times the self-playing runner's time on it
// (`--autopilot all-levels` prints the times): retune the par when a course changes.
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
constexpr float kForkWidth = 9.5f;  // a stretch of two lanes

Row startPad() { return track(-5, 1, 2, 0, 5.6f); }
// A broad lawn beyond the line, for the winner's stand.
Row endPad(float z) { return track(z, z + 9, 2, 0, 8.0f); }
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

// A row of crates down the middle of a widened stretch: two lanes, side by side.
void divider(std::vector<Row>& rows, float z0, float z1) {
  for (float z = z0; z <= z1 + 0.01f; z += 1.2f) rows.push_back(crate(0, z, 1.1f));
}

// Rows joined into one table (sections of a course written apart).
std::vector<Row> join(std::initializer_list<std::vector<Row>> parts) {
  std::vector<Row> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A widened stretch split in two lanes by crates: on the left a fast lane past a sweeper, on the
// right a slower, safe one that winds round two mud pools. The stretch runs z0 .. z0 + 20.
std::vector<Row> fork(float z0, int spinComponent, int spinValue, float spinSpeed) {
  std::vector<Row> rows{track(z0, z0 + 20, 1, 4, kForkWidth),
                        sweeper(-2.15f, z0 + 10, spinComponent, spinValue, spinSpeed, 3.0f),
                        mud(1.75f, z0 + 5.5f, 2.4f, 3), mud(3.55f, z0 + 13.5f, 2.4f, 3)};
  divider(rows, z0 + 2, z0 + 18);
  return rows;
}

// The runner's way through a fork's fast lane, from the standard track to the standard track.
std::vector<Waypoint> fastLane(float z0, const char* sweeper) {
  return {
      {-1.6f, z0 + 1.5f}, {-3.4f, z0 + 4.0f}, {-3.4f, z0 + 6.6f, sweeper}, {-3.4f, z0 + 14.5f}, {-1.6f, z0 + 19.0f}};
}

std::vector<Waypoint> route(std::initializer_list<std::vector<Waypoint>> parts) {
  std::vector<Waypoint> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::vector<CourseLayout>& layouts() {
  static const std::vector<CourseLayout> all = {
      // 1: barriers to weave round, mud to step past or dash through, a gate and a slalom.
      {"Warm-up",
       16.5f,
       {startPad(), track(1, 57), endPad(57), hurdle(-1.0f, 7), hurdle(1.0f, 12), mud(-1.1f, 18, 2.8f, 4),
        hurdle(0, 24, 2.2f), mud(1.3f, 28.5f, 2.4f, 2), hurdle(-1.55f, 34, 1.9f), hurdle(1.55f, 34, 1.9f),
        mud(0, 39, 5, 1.4f), hurdle(-1.2f, 44, 2.4f), hurdle(1.2f, 48, 2.4f), hurdle(-1.2f, 52, 2.4f), finish(56)},
       {{0, 1},
        {1.5f, 4},
        {1.5f, 8.5f},
        {-1.5f, 10.5f},
        {-1.5f, 13.5f},
        {1.4f, 15.5f},
        {1.4f, 21},
        {1.8f, 25},
        {-1.0f, 26.8f},
        {-1.2f, 30},
        {0, 32.4f},
        {0, 35.6f},
        {1.3f, 42.2f},
        {1.3f, 45.6f},
        {-1.3f, 46.4f},
        {-1.3f, 49.6f},
        {1.3f, 50.4f},
        {1.3f, 53.6f},
        {0, 58}}},

      // 2: two wrecking balls, a strip of mud to cross quickly, then three balls in a row, out of
      // step.
      {"Swing Time",
       21.5f,
       {startPad(), track(1, 67), endPad(67), hurdle(1.0f, 6), pendulum(12, 55, 1.7f), mud(0, 17, 5, 2.5f),
        pendulum(23, 60, 1.9f, 0.8f), hurdle(-1.0f, 29), hurdle(1.0f, 33), mud(-1.5f, 36.5f, 2, 2.5f),
        pendulum(42, 60, 2.0f), pendulum(45.4f, 60, 2.0f, 0.7f), pendulum(48.8f, 60, 2.0f, 1.4f), hurdle(0, 54, 2.0f),
        mud(1.2f, 58.5f, 2.4f, 2.5f), hurdle(-1.1f, 62.5f, 2.6f), finish(66)},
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
        {0.5f, 39.8f, "Pendulum3"},
        {0.3f, 43.7f, "Pendulum4"},
        {0.3f, 47.1f, "Pendulum5"},
        {1.6f, 52},
        {1.6f, 56},
        {-1.3f, 57.5f},
        {-1.3f, 59.5f},
        {1.4f, 61.5f},
        {1.4f, 64},
        {0, 68}}},

      // 3: sweeping bars that go round both ways, a ball, and a fork: a fast lane past a sweeper
      // or the slow one round the mud.
      {"Spin Cycle", 25.5f,
       join({{startPad(), track(1, 43), track(63, 72), endPad(72), hurdle(1.4f, 5.5f, 2.0f),
              sweeper(0, 9, kRotator, kY, 45, 4.4f), mud(1.6f, 12.5f, 1.8f, 2.4f), hurdle(0, 15, 2.0f),
              sweeper(0, 21, kLoop, kYBack, 55, 4.4f), mud(1.2f, 26, 2.6f, 3), pendulum(31, 60, 1.8f),
              hurdle(-1.1f, 36), hurdle(1.1f, 39.5f)},
             fork(43, kRotator, kY, 60),
             {hurdle(1.0f, 66.5f, 2.6f), finish(70)}}),
       route({{{0, 1},
               {-1.9f, 5.6f, "Spinner1"},
               {-1.9f, 12.5f},
               {-1.9f, 17.6f, "Spinner2"},
               {-1.4f, 25},
               {-1.4f, 28.6f, "Pendulum1"},
               {1.5f, 34},
               {1.5f, 37},
               {-1.4f, 38.5f},
               {-1.2f, 41}},
              fastLane(43, "Spinner3"),
              {{-1.4f, 67.5f}, {0, 73}}})},

      // 4: the first turret, a crusher and a windmill, crates for cover; two crushers out of
      // step, a slalom and a last ball before the win line.
      {"Watchtower",
       28,
       {startPad(),
        track(1, 86),
        endPad(86),
        crusher(8, kUp, 2.2f, 3.0f),
        windmill(14, kRotator, kZ, 90),
        hurdle(1.1f, 19, 2.8f),
        crate(2.0f, 25),
        turret(3.2f, 28, 9, 8, 1.3f),
        crate(-1.9f, 30.5f),
        mud(-1.0f, 33, 3, 2.5f),
        pendulum(40, 55, 1.8f),
        crusher(46, kDown, 2.4f, 3.0f),
        crusher(50, kUp, 2.4f, 3.0f),
        hurdle(-1.2f, 55, 2.4f),
        hurdle(1.2f, 59, 2.4f),
        pendulum(64, 60, 2.0f),
        whirl(-1.6f, 70, 2.0f),
        mud(1.0f, 74.5f, 3, 2),
        crate(-2.0f, 77.5f),
        hurdle(-1.0f, 79.5f, 2.4f),
        turret(-3.3f, 80, 9, 6, 1.3f),
        winLine(84)},
       {{0, 1},
        {0, 5.8f, "Bobber1"},
        {-1.5f, 11.5f, "Spinner1"},
        {-1.5f, 16},
        {-1.5f, 21},
        {0.6f, 26.5f},
        {0.6f, 29.5f},
        {1.5f, 31.5f},
        {1.5f, 38, "Pendulum1"},
        {0, 43.8f, "Bobber2"},
        {0, 48, "Bobber3"},
        {1.3f, 53},
        {1.3f, 56.4f},
        {-1.3f, 57.6f},
        {-1.3f, 61.8f, "Pendulum2"},
        {0.6f, 67},
        {0.6f, 72},
        {-1.1f, 73},
        {-0.8f, 76.5f},
        {1.3f, 78.3f},
        {1.3f, 81},
        {0, 87}}},

      // 5: crushers in a row, then four more over a narrow bridge, out of step; a turret covers
      // the long stretch after it.
      {"Crusher Alley",
       32,
       {startPad(),
        track(1, 19),
        track(19, 41, 1, 5, 2.6f),
        track(41, 103),
        endPad(103),
        crusher(7, kUp, 2.4f, 3.0f),
        crusher(11, kDown, 2.4f, 3.0f),
        hurdle(-1.2f, 16.5f, 2.6f),
        crusher(23, kUp, 2.6f, 3.0f, 3.0f),
        crusher(27, kDown, 2.6f, 3.0f, 3.0f),
        crusher(31, kUp, 3.0f, 3.2f, 3.0f),
        crusher(35, kDown, 3.0f, 3.2f, 3.0f),
        mud(0, 44, 5, 2.2f),
        turret(-3.3f, 54, 12, 6, 1.2f),
        crate(-2.0f, 50),
        whirl(1.7f, 52, 2.0f),
        crate(-2.0f, 57),
        hurdle(-1.0f, 60.5f, 2.2f),
        windmill(71, kLoop, kZBack, 100),
        pendulum(76, 60, 2.0f),
        crusher(81, kUp, 3.0f, 3.2f),
        crusher(85, kDown, 3.0f, 3.2f),
        hurdle(-1.2f, 90, 2.4f),
        hurdle(1.2f, 94, 2.4f),
        winLine(100)},
       {{0, 1},
        {0, 4.8f, "Bobber1 Bobber2"},
        {1.2f, 14.6f},
        {1.2f, 17.5f},
        {0, 20.5f, "Bobber3"},
        {0, 25, "Bobber4"},
        {0, 29, "Bobber5"},
        {0, 33, "Bobber6"},
        {0, 40},
        {-0.4f, 48},
        {-0.4f, 54},
        {1.3f, 58.5f},
        {1.3f, 63},
        {0.5f, 67, "Spinner1"},
        {0, 73.6f, "Pendulum1"},
        {0, 78.8f, "Bobber7"},
        {0, 83, "Bobber8"},
        {1.3f, 88},
        {1.3f, 91.2f},
        {-1.3f, 92.4f},
        {-1.3f, 96},
        {0, 102}}},

      // 6: blades whirling at both edges, two turrets, two balls; a fork, then three balls in a
      // row.
      {"Whirlwind", 36.5f,
       join({{startPad(), track(1, 62), track(82, 118), endPad(118), whirl(-1.6f, 8, 2.0f), whirl(1.6f, 13, 2.0f),
              pendulum(18, 60, 2.0f), sweeper(0, 27, kLoop, kY, 60, 4.4f), mud(-1.2f, 33, 2.6f, 3),
              turret(3.2f, 36, 9, 9, 1.2f), whirl(1.5f, 38, 2.2f), crate(2.0f, 42), pendulum(47, 65, 2.2f, 0.5f),
              hurdle(1.0f, 51), turret(-3.2f, 55, 9, 9, 1.1f), crate(-2.0f, 56)},
             fork(62, kRotator, kYBack, 70),
             {pendulum(86, 60, 2.2f), pendulum(89.4f, 60, 2.2f, 0.6f), pendulum(92.8f, 60, 2.2f, 1.2f),
              whirl(-1.6f, 99, 2.0f), whirl(1.6f, 103.5f, 2.0f), mud(0, 108, 5, 1.6f), whirl(-1.6f, 112, 2.0f),
              winLine(116)}}),
       route({{{0, 1},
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
               {0.5f, 60}},
              fastLane(62, "Spinner2"),
              {{0, 83.8f, "Pendulum3"},
               {0, 87.7f, "Pendulum4"},
               {0, 91.1f, "Pendulum5"},
               {0.9f, 96},
               {0.9f, 101},
               {-0.9f, 102},
               {-0.9f, 106},
               {0.9f, 110},
               {0.9f, 114},
               {0, 117}}})},

      // 7: the boards narrow to a bridge over the water, with balls and a windmill on it; a second
      // bridge of crushers; a turret covers the last stretch.
      {"Narrow Bridge",
       38.5f,
       {startPad(),
        track(1, 14),
        track(14, 40, 1, 5, 2.6f),
        track(40, 66),
        track(66, 86, 1, 5, 2.6f),
        track(86, 113),
        endPad(113),
        whirl(-1.6f, 5, 2.0f),
        hurdle(1.0f, 8),
        crusher(12, kUp, 2.6f, 3.0f),
        pendulum(19, 55, 2.0f, 0, 1.75f),
        windmill(25, kLoop, kZBack, 95, 3.2f),
        pendulum(30, 60, 2.2f, 0.7f, 1.75f),
        turret(-3.2f, 37.5f, 8, 8, 1.3f),
        mud(1.0f, 44, 3, 2.5f),
        sweeper(0, 50, kRotator, kYBack, 70, 4.4f),
        crate(1.8f, 55),
        turret(3.2f, 57, 8, 9, 1.2f),
        whirl(1.7f, 61, 2.0f),
        crusher(70, kDown, 2.6f, 3.0f, 3.0f),
        crusher(74, kUp, 2.8f, 3.0f, 3.0f),
        crusher(78, kDown, 3.0f, 3.2f, 3.0f),
        crusher(82, kUp, 3.0f, 3.2f, 3.0f),
        hurdle(1.0f, 90, 2.4f),
        crate(-2.0f, 93),
        whirl(1.7f, 96.5f, 2.0f),
        turret(-3.4f, 97, 12, 6, 1.1f),
        crate(-2.0f, 100),
        hurdle(-1.0f, 104, 2.2f),
        mud(-1.3f, 108, 2.4f, 2.5f),
        winLine(110)},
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
        {0, 62},
        {0, 68, "Bobber2"},
        {0, 72, "Bobber3"},
        {0, 76, "Bobber4"},
        {0, 80, "Bobber5"},
        {0, 86},
        {-1.0f, 90},
        {-0.5f, 93},
        {-0.5f, 100},
        {1.3f, 102},
        {1.3f, 106},
        {0, 112}}},

      // 8: a gauntlet: something moving every few metres and two turrets; a fork, three balls in
      // a row, two crushers and a turret over the win line.
      {"Gauntlet", 45.5f,
       join({{startPad(), track(1, 72), track(92, 136), endPad(136), sweeper(0, 7, kLoop, kY, 65, 4.4f),
              crusher(13, kDown, 2.6f, 3.0f), pendulum(18, 60, 2.1f), whirl(-1.6f, 22, 2.2f),
              windmill(26, kRotator, kZ, 110), turret(3.2f, 34, 9, 8, 1.1f), crate(1.9f, 31.5f), mud(0, 36, 5, 2.5f),
              sweeper(0, 46, kRotator, kYBack, 75, 4.4f), crusher(52, kUp, 3.0f, 3.2f), pendulum(57, 65, 2.3f, 0.4f),
              whirl(1.6f, 61.5f, 2.2f), hurdle(-1.0f, 65), turret(-3.2f, 65, 9, 7, 1.3f), crate(-1.9f, 67.5f)},
             fork(72, kLoop, kYBack, 75),
             {pendulum(96, 60, 2.3f), pendulum(99.4f, 60, 2.3f, 0.6f), pendulum(102.8f, 60, 2.3f, 1.2f),
              crusher(108, kUp, 3.0f, 3.2f), crusher(112, kDown, 3.0f, 3.2f), hurdle(-1.0f, 118, 2.2f),
              crate(2.0f, 121), turret(3.4f, 124, 10, 6, 1.1f), hurdle(1.0f, 128.5f, 2.2f), winLine(134)}}),
       route({{{0, 1},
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
               {0.5f, 70}},
              fastLane(72, "Spinner4"),
              {{0, 93.8f, "Pendulum3"},
               {0, 97.7f, "Pendulum4"},
               {0, 101.1f, "Pendulum5"},
               {0, 105.8f, "Bobber3"},
               {0, 110, "Bobber4"},
               {1.3f, 116},
               {1.3f, 119},
               {0, 123},
               {-1.2f, 126},
               {-1.2f, 130},
               {0, 135}}})},

      // 9: a marsh: mud after mud between crushers, sweepers and balls, under two turrets; then a
      // bridge of crushers and three balls in a row.
      {"Mud Marsh",
       48,
       join({{startPad(),
              track(1, 80),
              track(80, 100, 1, 5, 2.6f),
              track(100, 124),
              track(144, 152),
              endPad(152),
              mud(0, 7, 5, 3),
              crusher(12, kUp, 2.8f, 3.0f),
              mud(-1.3f, 16, 2.4f, 4),
              hurdle(1.1f, 20.5f, 2.8f),
              sweeper(0, 26, kLoop, kYBack, 80, 4.4f),
              mud(1.2f, 32, 2.6f, 3),
              turret(-3.2f, 33, 8, 7, 1.1f),
              crate(0.8f, 37),
              mud(1.3f, 40, 2.4f, 3),
              pendulum(44, 65, 2.3f),
              crusher(49, kDown, 3.0f, 3.2f),
              mud(0, 53, 5, 2.5f),
              whirl(-1.6f, 57, 2.2f),
              turret(3.2f, 62, 8, 7, 1.1f),
              windmill(73, kRotator, kZBack, 120),
              crusher(83, kUp, 2.8f, 3.0f, 3.0f),
              crusher(87, kDown, 3.0f, 3.2f, 3.0f),
              crusher(91, kUp, 3.0f, 3.2f, 3.0f),
              crusher(95, kDown, 3.2f, 3.2f, 3.0f),
              pendulum(104, 65, 2.4f),
              pendulum(107.4f, 65, 2.4f, 0.6f),
              pendulum(110.8f, 65, 2.4f, 1.2f),
              hurdle(1.5f, 116, 2.0f),
              whirl(1.8f, 121, 2.0f),
              winLine(149)},
             fork(124, kRotator, kYBack, 70)}),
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
        {0, 81, "Bobber3"},
        {0, 85, "Bobber4"},
        {0, 89, "Bobber5"},
        {0, 93, "Bobber6"},
        {0, 101.8f, "Pendulum2"},
        {0, 105.7f, "Pendulum3"},
        {0, 109.1f, "Pendulum4"},
        {-1.0f, 118},
        {-1.6f, 125.5f},
        {-3.4f, 128},
        {-3.4f, 130.6f, "Spinner3"},
        {-3.4f, 138.5f},
        {-1.6f, 143},
        {-1.4f, 146},
        {0, 151}}},

      // 10: the champion's run: everything, faster, under four turrets, with a bridge, a fork, a
      // row of balls and a last stretch under fire.
      {"Champion's Run", 50,
       join({{startPad(),
              track(1, 32),
              track(32, 50, 1, 5, 2.8f),
              track(50, 88),
              track(108, 154),
              endPad(154),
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
              hurdle(1.0f, 81)},
             fork(88, kLoop, kYBack, 85),
             {pendulum(112, 65, 2.4f), pendulum(115.4f, 65, 2.4f, 0.6f), pendulum(118.8f, 65, 2.4f, 1.2f),
              crusher(124, kUp, 3.2f, 3.2f), hurdle(1.0f, 129, 2.4f), crate(-2.0f, 132), whirl(1.7f, 134.5f, 2.0f),
              turret(-3.4f, 136, 9, 6, 1.0f), crate(-2.0f, 139.5f), hurdle(1.0f, 143, 2.4f), mud(-1.2f, 147, 2.4f, 2),
              winLine(152)}}),
       route({{{0, 1},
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
               {-1.4f, 84}},
              fastLane(88, "Spinner4"),
              {{0, 109.8f, "Pendulum3"},
               {0, 113.7f, "Pendulum4"},
               {0, 117.1f, "Pendulum5"},
               {0, 121.8f, "Bobber3"},
               {-1.0f, 127},
               {-0.5f, 130},
               {-0.5f, 137},
               {-0.6f, 140.5f},
               {-1.3f, 142},
               {-1.3f, 144.5f},
               {1.3f, 146},
               {1.3f, 149},
               {0, 153}}})},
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

// The ten course tables: every route is one a runner can follow, and the scene builds what the
// tables say, under the names scripts use.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "scenes/course.hpp"

namespace {

using scenes::Piece;
using scenes::Row;

constexpr float kRunner = 0.28f;   // the runner's radius
constexpr float kKeepOff = 0.15f;  // what a route keeps between the runner and a static obstacle

struct Seg {
  ef::Vec2 a, b;
};

// Least distance from a route segment to an axis-aligned rectangle (x0..x1, z0..z1), sampled.
float segmentRect(const Seg& s, float x0, float x1, float z0, float z1) {
  float best = 1e9f;
  for (int i = 0; i <= 200; ++i) {
    ef::Vec2 p = s.a + (s.b - s.a) * (float(i) / 200.0f);
    float dx = std::max({x0 - p.x, 0.0f, p.x - x1});
    float dz = std::max({z0 - p.y, 0.0f, p.y - z1});
    best = std::min(best, std::sqrt(dx * dx + dz * dz));
  }
  return best;
}

std::string rowName(const scenes::CourseLayout& c, size_t index) {
  static const char* kinds[] = {"Track", "Hurdle", "Mud",   "Pendulum", "Spinner", "Bobber",
                                "Whirl", "Turret", "Crate", "Finish",   "WinLine"};
  int n = 0;
  for (size_t i = 0; i <= index; ++i)
    if (c.rows[i].kind == c.rows[index].kind) ++n;
  Piece k = c.rows[index].kind;
  if (k == Piece::Finish || k == Piece::WinLine) return kinds[int(k)];
  return kinds[int(k)] + std::to_string(n);
}

std::set<std::string> waitNames(const char* s) {
  std::set<std::string> out;
  std::istringstream in(s ? s : "");
  for (std::string w; in >> w;) out.insert(w);
  return out;
}

// How far a moving obstacle reaches in the track plane, as a rectangle around it.
bool reach(const Row& r, float& x0, float& x1, float& z0, float& z1) {
  switch (r.kind) {
    case Piece::Pendulum: {
      float ball = r.size.y;
      x0 = -2.6f, x1 = 2.6f, z0 = r.pos.z - ball, z1 = r.pos.z + ball;
      return true;
    }
    case Piece::Spinner: {
      int axis = int(r.f[1]) % 3;
      float half = r.size.x * 0.5f;
      if (axis == 1) {
        x0 = r.pos.x - half, x1 = r.pos.x + half, z0 = r.pos.z - half, z1 = r.pos.z + half;
      } else {
        x0 = -2.6f, x1 = 2.6f, z0 = r.pos.z - 0.25f, z1 = r.pos.z + 0.25f;
      }
      return true;
    }
    case Piece::Bobber:
      x0 = r.pos.x - r.size.x * 0.5f, x1 = r.pos.x + r.size.x * 0.5f;
      z0 = r.pos.z - r.size.z * 0.5f, z1 = r.pos.z + r.size.z * 0.5f;
      return true;
    default: return false;
  }
}

class CourseTable : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(CourseTable, ItsRouteKeepsOffEveryObstacleAndWaitsForEveryMovingOne) {
  const int level = GetParam();
  const scenes::CourseLayout& c = scenes::courseLayout(level);
  ASSERT_GE(c.route.size(), 2u);
  std::vector<Seg> segs;
  std::vector<std::set<std::string>> leg;  // the obstacles the leg of each segment waits for
  std::set<std::string> watching;
  for (size_t i = 0; i + 1 < c.route.size(); ++i) {
    if (c.route[i].waitFor) watching = waitNames(c.route[i].waitFor);
    segs.push_back({{c.route[i].x, c.route[i].z}, {c.route[i + 1].x, c.route[i + 1].z}});
    leg.push_back(watching);
  }
  float finishZ = 0;
  for (size_t r = 0; r < c.rows.size(); ++r) {
    const Row& row = c.rows[r];
    std::string name = rowName(c, r);
    if (row.kind == Piece::Finish || row.kind == Piece::WinLine) finishZ = row.pos.z;
    // Static obstacles: never touched.
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    bool fixed = true;
    if (row.kind == Piece::Hurdle || row.kind == Piece::Crate) {
      x0 = row.pos.x - row.size.x * 0.5f, x1 = row.pos.x + row.size.x * 0.5f;
      z0 = row.pos.z - row.size.z * 0.5f, z1 = row.pos.z + row.size.z * 0.5f;
    } else if (row.kind == Piece::Whirl) {
      float half = row.size.x * 0.5f;
      x0 = row.pos.x - half, x1 = row.pos.x + half, z0 = row.pos.z - half, z1 = row.pos.z + half;
    } else {
      fixed = false;
    }
    if (fixed) {
      for (size_t s = 0; s < segs.size(); ++s)
        EXPECT_GE(segmentRect(segs[s], x0, x1, z0, z1), kRunner + kKeepOff)
            << "level " << level << ": the route's leg " << s << " runs into " << name;
      continue;
    }
    // Moving obstacles: every leg that comes within their reach waits for them first, and no
    // waiting point stands within it.
    if (reach(row, x0, x1, z0, z1)) {
      for (size_t s = 0; s < segs.size(); ++s) {
        if (segmentRect(segs[s], x0, x1, z0, z1) >= kRunner + 0.1f) continue;
        EXPECT_TRUE(leg[s].count(name)) << "level " << level << ": the leg " << s << " crosses " << name
                                        << " without waiting for it";
      }
      for (const scenes::Waypoint& p : c.route) {
        if (!p.waitFor) continue;
        EXPECT_GE(segmentRect({{p.x, p.z}, {p.x, p.z}}, x0, x1, z0, z1), kRunner + 0.3f)
            << "level " << level << ": the waiting point at z " << p.z << " stands within " << name << "'s reach";
      }
    }
    // Turrets: nobody stands and waits in their range.
    if (row.kind == Piece::Turret) {
      for (const scenes::Waypoint& p : c.route) {
        if (!p.waitFor) continue;
        float d = glm::length(ef::Vec3(p.x, 0, p.z) - row.pos);
        EXPECT_GT(d, row.f[0] + 0.5f) << "level " << level << ": the waiting point at z " << p.z << " is in " << name
                                      << "'s range";
      }
    }
  }
  // On the boards all the way (2.5 m either side on a standard track), and over the line.
  for (const scenes::Waypoint& p : c.route) {
    float half = 0;
    for (const Row& row : c.rows)
      if (row.kind == Piece::Track && std::abs(p.z - row.pos.z) <= row.size.z * 0.5f)
        half = std::max(half, row.size.x * 0.5f - std::abs(p.x - row.pos.x));
    EXPECT_GE(half, kRunner + 0.2f) << "level " << level << ": the waypoint at (" << p.x << ", " << p.z
                                    << ") is off the boards";
  }
  EXPECT_GT(c.route.back().z, finishZ + 0.5f) << "level " << level << ": the route stops short of the line";
  for (const scenes::Waypoint& p : c.route)
    for (const std::string& n : waitNames(p.waitFor)) {
      bool known = false;
      for (size_t r = 0; r < c.rows.size(); ++r) known = known || rowName(c, r) == n;
      EXPECT_TRUE(known) << "level " << level << " waits for " << n << ", which it does not have";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, CourseTable, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

TEST(CourseTables, EachIsHarderThanTheOneBefore) {
  // More that can hurt (a turret counts twice), or as much on a longer course; turrets from the
  // fourth on, and the turret levels finish on a win line.
  int lastHazards = -1;
  float lastLength = 0;
  for (int level = 1; level <= scenes::courseLevelCount(); ++level) {
    const scenes::CourseLayout& c = scenes::courseLayout(level);
    int hazards = 0, turrets = 0;
    bool winLine = false, finish = false;
    float length = 0;
    for (const Row& r : c.rows) {
      hazards += r.kind == Piece::Hurdle || r.kind == Piece::Mud || r.kind == Piece::Pendulum ||
                 r.kind == Piece::Spinner || r.kind == Piece::Bobber || r.kind == Piece::Whirl;
      turrets += r.kind == Piece::Turret;
      winLine = winLine || r.kind == Piece::WinLine;
      finish = finish || r.kind == Piece::Finish;
      if (r.kind == Piece::Track) length = std::max(length, r.pos.z + r.size.z * 0.5f);
    }
    hazards += 2 * turrets;
    EXPECT_TRUE(hazards > lastHazards || (hazards == lastHazards && length > lastLength))
        << "level " << level << ": " << hazards << " hazards on " << length << " m";
    EXPECT_EQ(turrets > 0, level >= 4) << "level " << level;
    EXPECT_EQ(winLine, turrets > 0) << "level " << level;
    EXPECT_EQ(finish, turrets == 0) << "level " << level;
    lastHazards = hazards;
    lastLength = length;
  }
}

TEST(CourseTables, ParsGrowWithTheCoursesAndStayInsideTheCountdown) {
  // Three stars at the par, two up to 1.35 times it; the par of the last course leaves the
  // countdown (59 s) some slack even for three stars.
  float last = 0;
  for (int level = 1; level <= scenes::courseLevelCount(); ++level) {
    float par = scenes::courseLayout(level).par;
    EXPECT_GT(par, last) << "level " << level;
    EXPECT_LT(par, 59.0f) << "level " << level;
    last = par;
  }
  EXPECT_NEAR(scenes::courseLayout(1).par, 16.5f, 2.0f) << "about 1.1 x a 15 s run";
  EXPECT_NEAR(scenes::courseLayout(10).par, 49.5f, 3.0f) << "about 1.1 x a 45 s run";
}

#include "scenes/course.hpp"

#include "engine/physics/collider.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace {
struct LevelTable {
  ef::Vec3 start;
  float heading;  // start marker's turn about y, degrees
  float length;   // metres of track
};
// One row per level: where the runner starts and how long its track is.
const LevelTable kLevels[10] = {
    {{0, 0, 0}, 0, 30},   {{30, 0, 0}, 0, 34},  {{60, 0, 0}, 0, 38},  {{90, 0, 0}, 0, 42},  {{120, 0, 0}, 0, 46},
    {{150, 0, 0}, 0, 50}, {{180, 0, 0}, 0, 54}, {{210, 0, 0}, 0, 58}, {{240, 0, 0}, 0, 62}, {{270, 0, 0}, 0, 66},
};
}  // namespace

CourseRig buildCourse(ef::World& w) {
  CourseRig rig;
  auto grass = mat::lit("Grass", Palette::grass, "grass");
  auto track = mat::lit("Track", Palette::sand, "sand");
  prop::box(w, "Ground", nullptr, {135, -0.05f, 30}, {320, 0.1f, 120}, grass)->addComponent<ef::BoxCollider>();
  for (int i = 0; i < 10; ++i) {
    const LevelTable& t = kLevels[i];
    std::string n = std::to_string(i + 1);
    ef::GameObject* layout = prop::empty(w, "Level" + n, nullptr, t.start);
    prop::box(w, "Track", &layout->transform(), {0, -0.04f, t.length * 0.5f - 2}, {5, 0.1f, t.length}, track)
        ->addComponent<ef::BoxCollider>();
    layout->setActive(false);
    rig.layouts.emplace_back(layout);
    ef::GameObject* marker = prop::empty(w, "StartPosition" + n, nullptr, t.start, {0, t.heading, 0});
    rig.starts.emplace_back(marker);
  }
  return rig;
}

}  // namespace scenes

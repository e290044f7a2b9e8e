#include "scenes/backdrops.hpp"

#include "engine/render/particle_system.hpp"
#include "engine/render/render_world.hpp"
#include "scenes/kit.hpp"

namespace scenes {

void backdropForge(ef::World& w) {
  camera(w, "Camera", {0, 2.2f, -6.5f}, {12, 0, 0}, 55);
  warmLighting(w, {45, -35, 0});
  auto floor = mat::lit("Floor", Palette::stone, "stone");
  auto wall = mat::lit("Wall", Palette::woodDark, "wood");
  auto iron = mat::lit("Iron", Palette::iron, "metal", 0.9f, 0.6f);
  auto fire = mat::emissive("Fire", Palette::fire, Color::hex(0xff7a18));
  auto brick = mat::lit("Brick", Color::hex(0xa2523a), "brick");
  prop::box(w, "Floor", nullptr, {0, -0.05f, 2}, {16, 0.1f, 16}, floor);
  prop::box(w, "BackWall", nullptr, {0, 3, 6}, {16, 6, 0.3f}, wall);
  prop::box(w, "Furnace", nullptr, {-2.2f, 1.2f, 4.5f}, {2.4f, 2.4f, 1.6f}, brick);
  prop::box(w, "FurnaceMouth", nullptr, {-2.2f, 1.0f, 3.68f}, {1.2f, 0.8f, 0.05f}, fire);
  prop::mesh(w, "Chimney", nullptr, ef::Primitive::Cylinder, {-2.2f, 3.6f, 4.6f}, {0.9f, 2.6f, 0.9f}, brick);
  prop::box(w, "AnvilBase", nullptr, {1.2f, 0.35f, 2.2f}, {0.6f, 0.7f, 0.5f}, iron);
  prop::box(w, "AnvilTop", nullptr, {1.2f, 0.8f, 2.2f}, {1.5f, 0.25f, 0.6f}, iron);
  prop::mesh(w, "AnvilHorn", nullptr, ef::Primitive::Cone, {0.25f, 0.8f, 2.2f}, {0.3f, 0.5f, 0.3f}, iron, {0, 0, 90});
  auto blade = mat::lit("Blade", Palette::steel, "metal", 1.0f, 0.8f);
  auto grip = mat::lit("Grip", Palette::woodDark, "wood");
  prop::box(w, "Blade", nullptr, {1.2f, 1.0f, 2.2f}, {1.1f, 0.04f, 0.16f}, blade);
  prop::box(w, "Guard", nullptr, {1.8f, 1.0f, 2.2f}, {0.06f, 0.06f, 0.4f},
            mat::lit("Guard", Palette::gold, "metal", 1, 0.7f));
  prop::box(w, "Grip", nullptr, {2.0f, 1.0f, 2.2f}, {0.34f, 0.07f, 0.07f}, grip);

  ef::GameObject* sparks = prop::empty(w, "Sparks", nullptr, {-2.2f, 1.3f, 3.6f}, {-60, 0, 0});
  auto* ps = sparks->addComponent<ef::ParticleSystem>();
  ps->emitRate = 14;
  ps->startLifetime = 1.4f;
  ps->startSpeed = 1.6f;
  ps->startSize = 0.07f;
  ps->startColor = Color::hex(0xffc25a);
  ps->gravityScale = 0.06f;
  ps->simulationSpace = ef::SimulationSpace::World;
  ps->material = ef::Material::create("Spark", ef::ShaderKind::Particle, Color::hex(0xffb040));
  ps->material->setBlend(ef::BlendMode::Additive);
  ps->playWhenEnabled = true;
  ps->looping = true;
}

void backdropCourse(ef::World& w) {
  camera(w, "Camera", {0, 3.5f, -8}, {18, 0, 0}, 55);
  warmLighting(w, {50, 25, 0});
  outdoorSky(w);
  auto grass = mat::lit("Grass", Palette::grass, "grass");
  auto track = mat::lit("Track", Palette::sand, "sand");
  auto red = mat::lit("Hurdle", Palette::brick, "stripes");
  auto post = mat::lit("Post", Palette::iron, "metal", 0.8f, 0.5f);
  prop::box(w, "Ground", nullptr, {0, -0.05f, 10}, {40, 0.1f, 40}, grass);
  prop::box(w, "Track", nullptr, {0, 0.01f, 10}, {4, 0.02f, 40}, track);
  for (int i = 0; i < 4; ++i) {
    float z = 2.0f + float(i) * 5.0f;
    prop::box(w, "Hurdle" + std::to_string(i), nullptr, {0, 0.45f, z}, {3.2f, 0.15f, 0.15f}, red);
    prop::box(w, "PostL" + std::to_string(i), nullptr, {-1.6f, 0.25f, z}, {0.12f, 0.5f, 0.12f}, post);
    prop::box(w, "PostR" + std::to_string(i), nullptr, {1.6f, 0.25f, z}, {0.12f, 0.5f, 0.12f}, post);
  }
  prop::mesh(w, "Pendulum", nullptr, ef::Primitive::Sphere, {2.5f, 1.2f, 8}, {1.0f, 1.0f, 1.0f},
             mat::lit("Ball", Palette::slate, "metal", 0.7f, 0.6f));
}

}  // namespace scenes

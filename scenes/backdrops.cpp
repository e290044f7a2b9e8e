/*
 * Builds two small 3D sets for the menus, each with a camera, lighting, props made from primitives
 * and a few moving accents. Everything goes straight into the world that is passed in, and nothing
 * is returned, so later code has to find objects by name. The forge's particle systems play as
 * soon as they are enabled. Those of the course come from particles(), which leaves them idle
 * until something plays them.
 */
#include "scenes/backdrops.hpp"

#include "engine/render/light.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_world.hpp"
#include "game/fx/facing.hpp"
#include "game/fx/menu_effects.hpp"
#include "game/names.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace {

// A particle object that waits to be played.
ef::ParticleSystem* particles(ef::World& w, std::string_view name, const Vec3& pos, const Vec3& euler, Color c) {
  ef::GameObject* g = prop::empty(w, std::string(name), nullptr, pos, euler);
  auto* ps = g->addComponent<ef::ParticleSystem>();
  ps->startColor = c;
  // Particles stay where they were born even if the emitter moves.
  ps->simulationSpace = ef::SimulationSpace::World;
  ps->looping = true;
  ps->playWhenEnabled = false;
  ps->material = ef::Material::create(std::string(name), ef::ShaderKind::Particle, c);
  // A starting choice that callers may replace, as the motes do with additive blending.
  ps->material->setBlend(ef::BlendMode::Transparent);
  return ps;
}

}  // namespace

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
  // The furnace's front face is at z = 4.5 - 0.8 = 3.7. This plate spans 3.655 to 3.705, so it
  // shows in front of the brick without a gap. It is kept because the wisp below needs it as its
  // target.
  ef::GameObject* mouth = prop::box(w, "FurnaceMouth", nullptr, {-2.2f, 1.0f, 3.68f}, {1.2f, 0.8f, 0.05f}, fire);
  prop::mesh(w, "Chimney", nullptr, ef::Primitive::Cylinder, {-2.2f, 3.6f, 4.6f}, {0.9f, 2.6f, 0.9f}, brick);
  // The base reaches from the floor to 0.7 and the top starts at 0.675, so the two overlap
  // slightly and show no seam.
  prop::box(w, "AnvilBase", nullptr, {1.2f, 0.35f, 2.2f}, {0.6f, 0.7f, 0.5f}, iron);
  prop::box(w, "AnvilTop", nullptr, {1.2f, 0.8f, 2.2f}, {1.5f, 0.25f, 0.6f}, iron);
  // The quarter turn about z lays the cone's height along x. It then covers x from 0 to 0.5 and
  // meets the anvil top, which begins at 0.45.
  prop::mesh(w, "AnvilHorn", nullptr, ef::Primitive::Cone, {0.25f, 0.8f, 2.2f}, {0.3f, 0.5f, 0.3f}, iron, {0, 0, 90});
  auto blade = mat::lit("Blade", Palette::steel, "metal", 1.0f, 0.8f);
  auto grip = mat::lit("Grip", Palette::woodDark, "wood");
  prop::box(w, "Blade", nullptr, {1.2f, 1.0f, 2.2f}, {1.1f, 0.04f, 0.16f}, blade);
  prop::box(w, "Guard", nullptr, {1.8f, 1.0f, 2.2f}, {0.06f, 0.06f, 0.4f},
            mat::lit("Guard", Palette::gold, "metal", 1, 0.7f));
  prop::box(w, "Grip", nullptr, {2.0f, 1.0f, 2.2f}, {0.34f, 0.07f, 0.07f}, grip);

  ef::GameObject* sparks = prop::empty(w, "Sparks", nullptr, {-2.2f, 1.3f, 3.6f}, {-60, 0, 0});
  auto* ps = sparks->addComponent<ef::ParticleSystem>();
  // At 14 a second, each living 1.4 s, about 20 sparks are in the air at a time.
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

  // A spark that circles the furnace's mouth, always turned toward it.
  ef::GameObject* wisp = prop::mesh(w, "Wisp", nullptr, ef::Primitive::Sphere, {-2.2f, 1.0f, 2.6f}, ef::Vec3(0.09f),
                                    mat::emissive("Wisp", Color::hex(0xffd080), Color::hex(0xffa040)));
  // It stands for a point of light, so a shadow under it would give the sphere away.
  wisp->getComponent<ef::MeshRenderer>()->castShadows = false;
  auto* circle = wisp->addComponent<Look_At>();
  circle->target = mouth;
  circle->speed = 0.8f;
  ef::GameObject* trail = prop::empty(w, "WispTrail", &wisp->transform(), {0, 0, 0}, {0, 180, 0});
  auto* tp = trail->addComponent<ef::ParticleSystem>();
  tp->emitRate = 24;
  tp->startLifetime = 0.6f;
  tp->startSpeed = 0.1f;
  tp->startSize = 0.05f;
  tp->startColor = Color::hex(0xffc060);
  // Alpha reaches 0 at the end of life, so particles fade out and do not pop.
  tp->colorAtEnd = Color{1, 0.5f, 0.1f, 0};
  // World space is what makes this a trail: in local space the particles would travel along with
  // the wisp.
  tp->simulationSpace = ef::SimulationSpace::World;
  tp->material = ef::Material::create("Wisp trail", ef::ShaderKind::Particle, Color::hex(0xffb040));
  tp->material->setBlend(ef::BlendMode::Additive);
  tp->playWhenEnabled = true;
}

void backdropCourse(ef::World& w) {
  // The camera values come from the header because menu code places things by them; changing them
  // there moves both together.
  camera(w, "Camera", kCourseEye, {kCoursePitch, 0, 0}, kCourseFov);
  warmLighting(w, {50, 25, 0});
  outdoorSky(w);
  auto grass = mat::lit("Grass", Palette::grass, "grass");
  // Broad diagonal bands: they repeat every texture width, so the running scroll never jumps.
  auto track = mat::lit("Track", Palette::sand, "stripes");
  track->setTextureScale(ef::Material::kMainTex, {0.3f, 0.3f});
  auto red = mat::lit("Hurdle", Palette::brick, "stripes");
  auto post = mat::lit("Post", Palette::iron, "metal", 0.8f, 0.5f);
  // The grass tops out at y = 0 and the track at 0.02, so the two surfaces do not flicker through
  // each other.
  prop::box(w, "Ground", nullptr, {0, -0.05f, 10}, {40, 0.1f, 40}, grass);
  // Turned so the texture's width runs along the track: the scroll then rolls it toward the
  // camera like a running course.
  ef::GameObject* strip = prop::box(w, "Track", nullptr, {0, 0.01f, 10}, {40, 0.02f, 4}, track, {0, 90, 0});
  // The sign belongs with the quarter turn above: changing one without the other would run the
  // bands away from the camera.
  strip->addComponent<bgScrollling>()->speed = -0.12f;
  // Hurdles stand at z = 2, 7, 12 and 17 and do not move; only the track's texture does. The posts
  // at x = -1.6 and 1.6 meet the ends of the 3.2 wide bar.
  for (int i = 0; i < 4; ++i) {
    float z = 2.0f + float(i) * 5.0f;
    prop::box(w, "Hurdle" + std::to_string(i), nullptr, {0, 0.45f, z}, {3.2f, 0.15f, 0.15f}, red);
    prop::box(w, "PostL" + std::to_string(i), nullptr, {-1.6f, 0.25f, z}, {0.12f, 0.5f, 0.12f}, post);
    prop::box(w, "PostR" + std::to_string(i), nullptr, {1.6f, 0.25f, z}, {0.12f, 0.5f, 0.12f}, post);
  }
  prop::mesh(w, "Pendulum", nullptr, ef::Primitive::Sphere, {2.5f, 1.2f, 8}, {1.0f, 1.0f, 1.0f},
             mat::lit("Ball", Palette::slate, "metal", 0.7f, 0.6f));

  // Dust kicked up along the track and motes over the course; the scrolling track plays them.
  ef::ParticleSystem* dust = particles(w, game::object::Collision, {0, 0.05f, 1.5f}, {-90, 0, 0}, Palette::sand);
  dust->shape = ef::ParticleShape::Box;
  dust->shapeBox = {3.2f, 0.1f, 4};
  dust->emitRate = 9;
  dust->startSpeed = 0.5f;
  dust->startSize = ef::MinMax(0.12f, 0.3f);
  dust->startLifetime = 1.4f;
  dust->colorAtEnd = Color{1, 1, 1, 0};
  ef::ParticleSystem* motes = particles(w, game::object::Partical1, {0, 2.2f, 8}, {0, 0, 0}, Color::hex(0xfff2b0));
  motes->shape = ef::ParticleShape::Sphere;
  motes->shapeRadius = 5;
  // 7 a second over 3 s keeps about 21 motes alive.
  motes->emitRate = 7;
  motes->startSpeed = 0.15f;
  motes->startSize = ef::MinMax(0.05f, 0.1f);
  motes->startLifetime = 3;
  // Negative gravity lets the motes rise slowly.
  motes->gravityScale = -0.01f;
  motes->colorAtEnd = Color{1, 1, 1, 0};
  // Replaces the transparent blend set by particles(), so the motes brighten what is behind them.
  motes->material->setBlend(ef::BlendMode::Additive);

  // Clouds drifting over the course.
  auto cloud = mat::unlit("Cloud", Color::hex(0xf4f8fc));
  const Vec3 clouds[3] = {{-9, 11, 34}, {4, 13, 40}, {14, 10, 30}};
  // Widths grow 6, 7, 8 and speeds 0.35, 0.45, 0.55, so the clouds drift apart and do not move as
  // one block.
  for (int i = 0; i < 3; ++i) {
    ef::GameObject* c = prop::mesh(w, "Cloud" + std::to_string(i), nullptr, ef::Primitive::Sphere, clouds[i],
                                   {6.0f + float(i), 1.6f, 2.5f}, cloud);
    c->getComponent<ef::MeshRenderer>()->castShadows = false;
    auto* drift = c->addComponent<ScrollScript>();
    drift->speed = {0.35f + 0.1f * float(i), 0};
  }

  // A beacon at the far end of the track, blinking.
  ef::GameObject* beacon = prop::box(w, "BeaconPost", nullptr, {2.4f, 1.0f, 26}, {0.14f, 2.0f, 0.14f}, post);
  // The post ends at 2.0 and the ball spans 1.975 to 2.325, so it rests on the post's tip.
  ef::GameObject* light = prop::mesh(w, "BeaconLight", nullptr, ef::Primitive::Sphere, {2.4f, 2.15f, 26},
                                     ef::Vec3(0.35f), mat::emissive("Beacon", Palette::brick, Color::hex(0xff3020)));
  // The point light hangs under the ball, so switching the ball's object off takes the glow with
  // it.
  auto* glow = prop::empty(w, "BeaconGlow", &light->transform(), {0, 0, 0})->addComponent<ef::Light>();
  glow->type = ef::LightType::Point;
  glow->color = Color::hex(0xff5030);
  glow->intensity = 1.2f;
  glow->range = 6;
  // The blinker sits on the post and not on the object it is given, so switching that object off
  // cannot stop the blinker itself.
  beacon->addComponent<BlinkEffect>()->lightObject = light;
}

}  // namespace scenes

// The stones of the smithy: the eight mineral kinds, the twenty kinds of stone that fall on the
// grate (each a shell and three minerals), and the burst a broken one leaves; and the particle
// effects the forge's builders share.
#include <array>
#include <string>
#include <string_view>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/particle_system.hpp"
#include "game/forge/forge_shake.hpp"
#include "game/forge/minerals.hpp"
#include "game/forge/stones.hpp"
#include "game/fx/lifetime.hpp"
#include "game/names.hpp"
#include "scenes/forge_parts.hpp"
#include "scenes/kit.hpp"

namespace scenes {

using ef::Primitive;

ef::ParticleSystem* particles(ef::GameObject* g, Color c, float rate, float life, float speed, float size,
                              float gravity, bool additive, bool playWhenEnabled) {
  auto* ps = g->addComponent<ef::ParticleSystem>();
  ps->emitRate = rate;
  ps->startLifetime = life;
  ps->startSpeed = speed;
  ps->startSize = size;
  ps->startColor = c;
  ps->gravityScale = gravity;
  ps->shapeRadius = 0.05f;  // from a small source; an effect that spreads wider says so
  ps->simulationSpace = ef::SimulationSpace::World;
  ps->playWhenEnabled = playWhenEnabled;
  ps->looping = true;
  ps->material = ef::Material::create("Particle", ef::ShaderKind::Particle, c);
  ps->material->setBlend(additive ? ef::BlendMode::Additive : ef::BlendMode::Transparent);
  // A seed of its own, handed out by the world's generator without drawing from its numbers,
  // which decide the stones.
  ps->randomSeed = g->world().random().nextSideSeed(0x5eed0000u);
  return ps;
}

ef::ParticleSystem* oneShot(ef::ParticleSystem* ps, int count) {
  ps->looping = false;
  ps->duration = 0.2f;
  ps->emitRate = 0;
  ps->bursts = {ef::ParticleBurst{0, count, 1, 0.1f}};
  return ps;
}

namespace {

// Rare kinds are worth the most, common the least (the first three decide the sword's price).
const std::array<MineralKind, 8> kMinerals = {{
    {game::mineral::Daimond, Color::hex(0xd8f4ff), Primitive::Cone, 50, 0.2f},
    {game::mineral::Gold, Color::hex(0xf4c430), Primitive::Box, 45, 1.0f},
    {game::mineral::Glass, Color::hex(0x8fd6e8), Primitive::Sphere, 40, 0.1f},
    {game::mineral::Silver, Color::hex(0xcfd6dc), Primitive::Box, 25, 1.0f},
    {game::mineral::Steel, Color::hex(0x8ea2b4), Primitive::Cylinder, 22, 0.9f},
    {game::mineral::Copper, Color::hex(0xc8703a), Primitive::Box, 12, 0.9f},
    {game::mineral::Tin, Color::hex(0xb8b4aa), Primitive::Sphere, 10, 0.6f},
    {game::mineral::Iron, Color::hex(0x6d5048), Primitive::Cylinder, 8, 0.7f},
}};

const MineralKind& kind(std::string_view name) {
  for (const auto& k : kMinerals)
    if (k.name == name) return k;
  return kMinerals.back();
}

struct StoneRecipe {
  const char* name;
  Color shell;
  std::array<std::string_view, 3> minerals;
};

// Twenty kinds of stone, picked at random: the first stone broken mostly decides the grade (its
// three minerals are usually the first three in the bowl), so ten kinds make a Common sword,
// six an Uncommon, three a Rare and one an Epic: about 50 / 30 / 15 / 5 in play.
const std::array<StoneRecipe, 20> kStones = {{
    {"Granite", Color::hex(0x8d8a86), {game::mineral::Gold, game::mineral::Iron, game::mineral::Copper}},
    {"Basalt", Color::hex(0x5f5d5b), {game::mineral::Daimond, game::mineral::Tin, game::mineral::Silver}},
    {"Sandstone", Color::hex(0xb99a72), {game::mineral::Glass, game::mineral::Steel, game::mineral::Iron}},
    {"Slate", Color::hex(0x6b7480), {game::mineral::Silver, game::mineral::Copper, game::mineral::Tin}},
    {"Flint", Color::hex(0x9a8f82), {game::mineral::Steel, game::mineral::Iron, game::mineral::Tin}},
    {"Limestone", Color::hex(0xc9c0a8), {game::mineral::Iron, game::mineral::Copper, game::mineral::Tin}},
    {"Shale", Color::hex(0x74685e), {game::mineral::Copper, game::mineral::Iron, game::mineral::Silver}},
    {"Chalk", Color::hex(0xe0dccf), {game::mineral::Tin, game::mineral::Copper, game::mineral::Gold}},
    {"Marl", Color::hex(0xa08a6a), {game::mineral::Iron, game::mineral::Tin, game::mineral::Steel}},
    {"Gneiss", Color::hex(0x857a70), {game::mineral::Copper, game::mineral::Glass, game::mineral::Tin}},
    {"Silver vein", Color::hex(0x9aa3ab), {game::mineral::Silver, game::mineral::Silver, game::mineral::Iron}},
    {"Ironstone", Color::hex(0x7a5444), {game::mineral::Steel, game::mineral::Steel, game::mineral::Copper}},
    {"Quartz", Color::hex(0xd8d4dc), {game::mineral::Silver, game::mineral::Steel, game::mineral::Tin}},
    {"Mica", Color::hex(0xa6a08c), {game::mineral::Steel, game::mineral::Silver, game::mineral::Copper}},
    {"Galena", Color::hex(0x6e7278), {game::mineral::Silver, game::mineral::Steel, game::mineral::Gold}},
    {"Pyrite", Color::hex(0xb8a05a), {game::mineral::Steel, game::mineral::Iron, game::mineral::Silver}},
    {"Obsidian", Color::hex(0x2e2a33), {game::mineral::Glass, game::mineral::Glass, game::mineral::Iron}},
    {"Goldstone", Color::hex(0xb0782e), {game::mineral::Gold, game::mineral::Gold, game::mineral::Silver}},
    {"Kimberlite", Color::hex(0x4a5a52), {game::mineral::Daimond, game::mineral::Gold, game::mineral::Tin}},
    {"Geode", Color::hex(0x7a6a8a), {game::mineral::Gold, game::mineral::Daimond, game::mineral::Glass}},
}};

constexpr float kShellRadius = 0.13f;

// A stone: a falling root with a sphere collider, a shell tagged "Stone" and three minerals
// sitting on top of the shell, so their downward probes see the shell until it breaks.
ef::Prefab stonePrefab(const StoneRecipe& r) {
  return {r.name, [r](ef::World& w) {
            ef::GameObject* root = w.createObject(std::string("Stone ") + r.name);
            root->addComponent<StoneTrigger>();
            root->addComponent<ef::Rigidbody>()->setMass(2);
            root->addComponent<ef::SphereCollider>(kShellRadius + 0.02f);
            auto shellMat = mat::lit(std::string(r.name) + " shell", r.shell, "stone");
            ef::GameObject* shell = prop::mesh(w, "Shell", &root->transform(), Primitive::Sphere, {0, 0, 0},
                                               ef::Vec3(kShellRadius * 2), shellMat);
            shell->setTag(game::tag::Stone);
            shell->addComponent<ef::SphereCollider>(0.5f);
            const ef::Vec3 spots[3] = {{0, 0.145f, 0}, {0.09f, 0.115f, 0.04f}, {-0.08f, 0.11f, -0.06f}};
            for (int i = 0; i < 3; ++i) {
              const MineralKind& k = kind(r.minerals[size_t(i)]);
              auto m = mat::lit(std::string(k.name) + " ore", k.color, "", k.metallic, 0.7f);
              ef::GameObject* min =
                  prop::mesh(w, std::string(k.name), &root->transform(), k.shape, spots[i], ef::Vec3(0.06f), m);
              min->setTag(game::tag::Mineral);
              min->addComponent<ef::BoxCollider>(ef::Vec3(1));
              min->addComponent<MineralPrice>()->price = k.price;
              min->addComponent<RayCast>();
              min->addComponent<UpdateRotation>();
            }
            return root;
          }};
}

}  // namespace

const std::array<MineralKind, 8>& mineralKinds() { return kMinerals; }

ef::Prefab burstPrefab() {
  return {"Stone burst", [](ef::World& w) {
            ef::GameObject* g = w.createObject("Stone burst");
            // Chips of the shell flung out and falling, and a puff of dust that spreads and fades.
            auto* chips = oneShot(particles(g, Color::hex(0xa89a84), 0, 0.8f, 2.2f, 0.08f, 1.2f, false, true), 30);
            chips->shape = ef::ParticleShape::Hemisphere;
            chips->shapeRadius = 0.08f;
            chips->colorAtEnd = Color{0.7f, 0.7f, 0.7f, 0.6f};
            ef::GameObject* dustObj = prop::empty(w, "Dust", &g->transform(), {0, 0, 0}, {-90, 0, 0});
            auto* dust = oneShot(
                particles(dustObj, Color{0.85f, 0.8f, 0.7f, 0.7f}, 0, 1.1f, 0.45f, 0.22f, -0.02f, false, true), 14);
            dust->shape = ef::ParticleShape::Sphere;
            dust->shapeRadius = 0.1f;
            dust->sizeAtEnd = 3.0f;
            dust->colorAtEnd = Color{1, 1, 1, 0};
            ef::GameObject* sparkObj = prop::empty(w, "Sparks", &g->transform(), {0, 0, 0}, {-90, 0, 0});
            auto* sparks =
                oneShot(particles(sparkObj, Color::hex(0xffd070), 0, 0.45f, 2.6f, 0.035f, 0.8f, true, true), 18);
            sparks->shapeAngle = 50;
            g->addComponent<DestroyObject>()->time = 1.5f;
            g->addComponent<ShakeWhenMade>();
            return g;
          }};
}

std::vector<ef::Prefab> stonePrefabs() {
  std::vector<ef::Prefab> out;
  for (const auto& r : kStones) out.push_back(stonePrefab(r));
  return out;
}

}  // namespace scenes

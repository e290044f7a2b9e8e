// The smithy of forge mode. The walking area (room, furnace, mould display, rack wall) surrounds
// the forge station, which stays switched off until a forge run starts. All station positions
// are world values the forge's tweens and bounds are written for: the grate the stones land on
// spans x -0.7..0.7 and z -2..-0.4 at height 0.45, the bowl lies under it, the mould sits at
// z 0.09 in front of the crucible's pouring spot, and the anvil carries the blade at z 0.9.
#include "scenes/forge_scene.hpp"
#include "game/names.hpp"

#include <array>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/on_screen_controls.hpp"
#include "game/forge/bend_sword.hpp"
#include "game/forge/drag3d.hpp"
#include "game/forge/dye_selection.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/hammer_effect.hpp"
#include "game/forge/melting.hpp"
#include "game/forge/minerals.hpp"
#include "game/forge/player_raycaster.hpp"
#include "game/forge/stones.hpp"
#include "game/fx/lifetime.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/game_play_script.hpp"
#include "scenes/forge_parts.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace {

using ef::Primitive;

// ---------------------------------------------------------------- materials

struct ForgeLook {
  std::shared_ptr<ef::Material> floor = mat::lit("Flagstones", Palette::stone, "stone");
  std::shared_ptr<ef::Material> wall = mat::lit("Plank wall", Palette::wood, "wood");
  std::shared_ptr<ef::Material> beam = mat::lit("Beam", Palette::woodDark, "wood");
  std::shared_ptr<ef::Material> brick = mat::lit("Brick", Color::hex(0xa2523a), "brick");
  std::shared_ptr<ef::Material> iron = mat::lit("Iron", Palette::iron, "metal", 0.9f, 0.55f);
  std::shared_ptr<ef::Material> darkIron = mat::lit("Dark iron", Color::hex(0x4a4f55), "metal", 0.9f, 0.4f);
  std::shared_ptr<ef::Material> steel = mat::lit("Steel", Palette::steel, "metal", 1.0f, 0.8f);
  std::shared_ptr<ef::Material> gold = mat::lit("Brass", Palette::gold, "metal", 1.0f, 0.7f);
  std::shared_ptr<ef::Material> leather = mat::lit("Leather", Color::hex(0x5a3220), "");
  std::shared_ptr<ef::Material> fire = mat::emissive("Fire", Palette::fire, Color::hex(0xff7a18));
  std::shared_ptr<ef::Material> coal = mat::emissive("Coals", Color::hex(0x80301a), Color::hex(0xff5010));
  std::shared_ptr<ef::Material> cloth = mat::lit("Cloth", Color::hex(0x3d5d7a), "");
  std::shared_ptr<ef::Material> stand = mat::lit("Stand", Palette::woodDark, "wood");
  std::shared_ptr<ef::Material> plaque = mat::lit("Plaque", Palette::parchment, "");
  std::shared_ptr<ef::Material> grate = mat::lit("Grate", Color::hex(0x3b3f44), "checker", 0.8f, 0.4f);
  // The bowl is wide on screen: plain iron, not polished metal, keeps the frame cheap.
  std::shared_ptr<ef::Material> bowl = mat::lit("Bowl iron", Color::hex(0x5d646c), "", 0.0f, 0.35f);
  std::shared_ptr<ef::Material> hotBlade = mat::emissive("Hot blade", Color::hex(0xd06a2a), Color::hex(0xff7020));
};

// ---------------------------------------------------------------- small helpers

ef::GameObject* trigger(ef::World& w, const std::string& name, ef::Transform* parent, const ef::Vec3& pos,
                        const ef::Vec3& size, const std::string& tag = "Untagged") {
  ef::GameObject* g = prop::empty(w, name, parent, pos);
  g->setTag(tag);
  g->addComponent<ef::BoxCollider>(size)->setTrigger(true);
  return g;
}

void solid(ef::GameObject* g, const ef::Vec3& size = ef::Vec3(1)) { g->addComponent<ef::BoxCollider>(size); }

ef::ParticleSystem* particles(ef::GameObject* g, Color c, float rate, float life, float speed, float size,
                              float gravity, bool additive, bool playWhenEnabled) {
  auto* ps = g->addComponent<ef::ParticleSystem>();
  ps->emitRate = rate;
  ps->startLifetime = life;
  ps->startSpeed = speed;
  ps->startSize = size;
  ps->startColor = c;
  ps->gravityScale = gravity;
  ps->simulationSpace = ef::SimulationSpace::World;
  ps->playWhenEnabled = playWhenEnabled;
  ps->looping = true;
  ps->material = ef::Material::create("Particle", ef::ShaderKind::Particle, c);
  ps->material->setBlend(additive ? ef::BlendMode::Additive : ef::BlendMode::Transparent);
  return ps;
}

// A hull that matches a box of the given size and centre (for mesh colliders). Colliders keep
// a pointer, so hulls live for the whole process; one per shape, however often the scene loads.
const ef::Mesh* boxHull(const ef::Vec3& size, const ef::Vec3& centre) {
  struct Hull {
    ef::Vec3 size, centre;
    std::unique_ptr<ef::Mesh> mesh;
  };
  static std::vector<Hull> made;
  for (const Hull& h : made)
    if (h.size == size && h.centre == centre) return h.mesh.get();
  auto m = std::make_unique<ef::Mesh>(ef::primitiveMesh(Primitive::Box));
  for (ef::Vec3& p : m->positions) p = p * size + centre;
  m->computeBounds();
  made.push_back({size, centre, std::move(m)});
  return made.back().mesh.get();
}

// ---------------------------------------------------------------- minerals and stones

struct MineralKind {
  std::string_view name;
  Color color;
  Primitive shape;
  int price;
  float metallic;
};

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

ef::Prefab burstPrefab() {
  return {"Stone burst", [](ef::World& w) {
            ef::GameObject* g = w.createObject("Stone burst");
            auto* ps = particles(g, Color::hex(0xb0a590), 0, 0.7f, 1.6f, 0.05f, 0.8f, false, true);
            ps->looping = false;
            ps->duration = 0.3f;
            ps->shape = ef::ParticleShape::Sphere;
            ps->shapeRadius = 0.08f;
            ps->bursts = {ef::ParticleBurst{0, 24, 1, 0.1f}};
            g->addComponent<DestroyObject>()->time = 1.5f;
            return g;
          }};
}

}  // namespace

// ---------------------------------------------------------------- the room

void buildSmithyRoom(ef::World& w, ForgeParts& parts) {
  ForgeLook look;
  ef::GameObject* room = prop::empty(w, "Smithy", nullptr, {0, 0, 0});
  ef::Transform* r = &room->transform();
  solid(prop::box(w, "Floor", r, {0, -0.06f, 4}, {12, 0.1f, 16}, look.floor));
  solid(prop::box(w, "BackWall", r, {0, 2, -4.1f}, {12, 4, 0.2f}, look.wall));
  solid(prop::box(w, "LeftWall", r, {-6.1f, 2, 4}, {0.2f, 4, 16}, look.wall));
  solid(prop::box(w, "RightWall", r, {6.1f, 2, 4}, {0.2f, 4, 16}, look.wall));
  solid(prop::box(w, "FrontWall", r, {0, 0.6f, 12.1f}, {12, 1.2f, 0.2f}, look.wall));
  for (int i = 0; i < 4; ++i)
    prop::box(w, "Beam" + std::to_string(i), r, {0, 3.9f, -2.0f + float(i) * 4}, {12, 0.25f, 0.3f}, look.beam);

  // The furnace behind the station, glowing, with a smith's hammer working by itself beside it.
  ef::GameObject* furnace = prop::box(w, "Furnace", r, {0, 1.1f, -3.3f}, {2.6f, 2.2f, 1.4f}, look.brick);
  solid(furnace);
  prop::box(w, "FurnaceMouth", r, {0, 0.9f, -2.58f}, {1.3f, 0.7f, 0.04f},
            mat::unlit("Fire glow", Color::hex(0xffa030)));
  prop::mesh(w, "Chimney", r, Primitive::Cylinder, {0, 3.1f, -3.4f}, {0.9f, 2.0f, 0.9f}, look.brick);
  ef::GameObject* sign = prop::box(w, "ForgeSign", r, {0, 2.55f, -2.55f}, {1.6f, 0.4f, 0.06f}, look.beam);
  ef::Canvas* sc = ef::uiCreateCanvas(w, "SignCanvas", ef::CanvasSpace::World);
  sc->transform().setParent(&sign->transform(), false);
  sc->transform().setLocalPosition({0, 0, 0.6f});
  sc->transform().setLocalEulerAngles({0, 180, 0});
  sc->transform().setLocalScale({0.00125f, 0.005f, 1});
  if (auto* rt = sc->getComponent<ef::RectTransform>()) rt->sizeDelta = {780, 70};
  ui::label(sc->gameObject(), "Text", "THE FORGE", ui::fill(), 56, Palette::gold, true);
  ef::GameObject* embers = prop::empty(w, "Embers", r, {0, 1.1f, -2.5f}, {-70, 0, 0});
  particles(embers, Color::hex(0xffb040), 10, 1.6f, 0.8f, 0.05f, -0.05f, true, true);

  ef::GameObject* smithy = prop::empty(w, "WorkingHammer", r, {3.2f, 1.15f, -3.3f});
  prop::box(w, "Handle", &smithy->transform(), {0, 0.2f, 0}, {0.05f, 0.45f, 0.05f}, look.beam);
  prop::box(w, "Head", &smithy->transform(), {0, 0.45f, 0}, {0.22f, 0.12f, 0.12f}, look.darkIron);
  prop::box(w, "Block", r, {3.2f, 0.45f, -3.3f}, {0.6f, 0.9f, 0.6f}, look.iron);
  ef::GameObject* sparks = prop::empty(w, "Sparks", r, {3.2f, 0.95f, -3.3f}, {-90, 0, 0});
  ef::ParticleSystem* sp = particles(sparks, Color::hex(0xffd070), 0, 0.6f, 2.0f, 0.04f, 0.5f, true, false);
  sp->looping = false;
  sp->duration = 0.2f;
  sp->bursts = {ef::ParticleBurst{0, 12, 1, 0.1f}};
  smithy->transform().setEulerAngles({30, 0, 0});
  smithy->addComponent<Hammer>()->parti = sp;

  // Barrels and crates along the walls.
  for (int i = 0; i < 3; ++i)
    solid(prop::mesh(w, "Barrel" + std::to_string(i), r, Primitive::Cylinder, {-5.3f, 0.45f, 10.5f - float(i) * 0.9f},
                     {0.7f, 0.9f, 0.7f}, look.beam));
  solid(prop::box(w, "Crate", r, {4.8f, 0.35f, 10.6f}, {0.8f, 0.7f, 0.8f}, look.wall));
  parts.room = room;
}

// ---------------------------------------------------------------- the mould display

void buildMouldDisplay(ef::World& w, ForgeParts& parts) {
  ForgeLook look;
  ef::GameObject* display = prop::empty(w, "MouldDisplay", nullptr, {-4.9f, 0, 5.5f});
  display->addComponent<DyeObjects>();
  solid(prop::box(w, "DisplayTable", &display->transform(), {0, 0.45f, 0}, {1.2f, 0.9f, 6.2f}, look.stand));
  static const char* kNames[5] = {"Jian", "Excalibur", "Long Sword", "Claymore", "Short Sword"};
  static const float kLengths[5] = {0.75f, 0.95f, 1.0f, 1.15f, 0.6f};
  std::vector<ef::Ref<ef::GameObject>> dyes, texts, cylinders;
  for (int i = 0; i < 5; ++i) {
    float z = -2.4f + float(i) * 1.2f;
    ef::GameObject* cyl = prop::mesh(w, "MouldStand" + std::to_string(i + 1), &display->transform(),
                                     Primitive::Cylinder, {0, 1.0f, z}, {0.5f, 0.2f, 0.5f}, look.iron);
    ef::GameObject* mould = prop::box(w, "Mould" + std::to_string(i + 1), &display->transform(), {0, 1.17f, z},
                                      {0.42f, 0.1f, 0.42f}, look.darkIron, {0, 0, 0});
    // The sword's shape pressed into the mould.
    prop::box(w, "Groove", &mould->transform(), {0, 0.52f, 0}, {0.16f, 0.06f, kLengths[i] * 0.8f}, look.steel);
    mould->addComponent<ef::BoxCollider>(ef::Vec3(1, 3, 1))->setTrigger(true);
    auto* sel = mould->addComponent<DyeSelection>();
    sel->id = i + 1;
    ef::GameObject* label = prop::box(w, "MouldLabel" + std::to_string(i + 1), &display->transform(), {0.62f, 0.75f, z},
                                      {0.04f, 0.22f, 0.9f}, look.plaque);
    ef::Canvas* lc = ef::uiCreateCanvas(w, "LabelCanvas", ef::CanvasSpace::World);
    lc->transform().setParent(&label->transform(), false);
    lc->transform().setLocalPosition({0.6f, 0, 0});
    lc->transform().setLocalEulerAngles({0, 270, 0});
    lc->transform().setLocalScale({0.0011f, 0.0045f, 1});
    if (auto* rt = lc->getComponent<ef::RectTransform>()) rt->sizeDelta = {800, 50};
    ui::label(lc->gameObject(), "Text", kNames[i], ui::fill(), 36, Palette::ink, true);
    dyes.emplace_back(mould);
    texts.emplace_back(label);
    cylinders.emplace_back(cyl);
  }
  for (auto& d : dyes) {
    auto* sel = d->getComponent<DyeSelection>();
    sel->dyes = dyes;
    sel->texts = texts;
    sel->cylinders = cylinders;
  }
  parts.mouldDisplay = display;
}

// ---------------------------------------------------------------- the forge station

void buildStation(ef::World& w, ForgeParts& parts, const PlayHud& hud) {
  ForgeLook look;
  ef::GameObject* station = prop::empty(w, "ForgeStation", nullptr, {0, 0, 0});
  ef::Transform* st = &station->transform();
  auto* tools = station->addComponent<ToolsHandler>();

  // The forge camera: the main camera while the station is on.
  ef::GameObject* cam = prop::empty(w, "ForgeCamera", st, {0, 1.9f, 0.3f}, {45, 180, 0});
  auto* forgeView = cam->addComponent<ef::Camera>();
  forgeView->fieldOfView = 60;
  forgeView->isMain = true;

  // Work table with the grate the stones land on ("Plane", a trigger).
  ef::GameObject* table = prop::empty(w, "Table", st, {0, 0, 0});
  for (float x : {-0.82f, 0.82f})
    for (float z : {-2.15f, -0.25f})
      prop::box(w, "Leg", &table->transform(), {x, 0.22f, z}, {0.08f, 0.44f, 0.08f}, look.beam);
  prop::box(w, "FrameFront", &table->transform(), {0, 0.43f, -0.25f}, {1.72f, 0.05f, 0.06f}, look.beam);
  prop::box(w, "FrameBack", &table->transform(), {0, 0.43f, -2.15f}, {1.72f, 0.05f, 0.06f}, look.beam);
  prop::box(w, "FrameLeft", &table->transform(), {-0.84f, 0.43f, -1.2f}, {0.06f, 0.05f, 1.96f}, look.beam);
  prop::box(w, "FrameRight", &table->transform(), {0.84f, 0.43f, -1.2f}, {0.06f, 0.05f, 1.96f}, look.beam);
  // The grate: bars the minerals fall through into the bowl, over one landing volume.
  ef::GameObject* grate = prop::empty(w, "Grate", &table->transform(), {0, 0.43f, -1.2f});
  grate->setTag(game::tag::Plane);
  grate->addComponent<ef::BoxCollider>(ef::Vec3(1.62f, 0.03f, 1.86f))->setTrigger(true);
  for (int i = 0; i < 10; ++i)
    prop::box(w, "Bar", &grate->transform(), {0, 0, -0.9f + float(i) * 0.2f}, {1.62f, 0.03f, 0.035f}, look.grate);
  for (float x : {-0.54f, 0.0f, 0.54f})
    prop::box(w, "Rail", &grate->transform(), {x, -0.01f, 0}, {0.035f, 0.03f, 1.86f}, look.grate);

  // The mineral bowl under the grate: a trough with a solid floor and a counting volume.
  ef::GameObject* bowl = prop::empty(w, std::string(game::object::MineralsBowl), st, {0, 0, 0});
  ef::Transform* b = &bowl->transform();
  solid(prop::box(w, "BowlFloor", b, {0, 0.06f, -1.2f}, {1.6f, 0.06f, 1.8f}, look.bowl));
  solid(prop::box(w, "BowlWallL", b, {-0.8f, 0.2f, -1.2f}, {0.04f, 0.3f, 1.8f}, look.bowl));
  solid(prop::box(w, "BowlWallR", b, {0.8f, 0.2f, -1.2f}, {0.04f, 0.3f, 1.8f}, look.bowl));
  solid(prop::box(w, "BowlWallF", b, {0, 0.2f, -0.3f}, {1.6f, 0.3f, 0.04f}, look.bowl));
  solid(prop::box(w, "BowlWallB", b, {0, 0.2f, -2.1f}, {1.6f, 0.3f, 0.04f}, look.bowl));
  ef::GameObject* volume = trigger(w, "BowlVolume", b, {0, 0.22f, -1.2f}, {1.5f, 0.26f, 1.7f});
  auto* counter = volume->addComponent<CountMinerals>();

  // The stone hammer: dragged over the grate, swinging while held; its head breaks shells.
  ef::GameObject* hammer = prop::empty(w, "StoneHammer", st, {0, 0.95f, -0.9f}, {20, 0, 0});
  prop::box(w, "Handle", &hammer->transform(), {0, -0.15f, 0}, {0.035f, 0.34f, 0.035f}, look.beam);
  prop::box(w, "Head", &hammer->transform(), {0, -0.33f, 0}, {0.22f, 0.1f, 0.1f}, look.darkIron);
  auto* hull = hammer->addComponent<ef::MeshCollider>(boxHull({0.24f, 0.42f, 0.14f}, {0, -0.19f, 0}));
  hull->setTrigger(true);
  hammer->addComponent<Drag3D>();
  hammer->addComponent<HammerEffect>()->setEnabled(false);
  hammer->addComponent<StoneCrusher>()->stoneParticles = burstPrefab();

  // Burner and crucible on the grate's front corner, in view of the camera that turns to the bowl.
  ef::GameObject* burner = prop::empty(w, "Burner", st, {0.12f, 0.45f, -0.8f});
  prop::mesh(w, "Ring", &burner->transform(), Primitive::Cylinder, {0, 0.02f, 0}, {0.26f, 0.04f, 0.26f}, look.darkIron);
  ef::GameObject* flame = prop::empty(w, "Flame", &burner->transform(), {0, 0.04f, 0}, {-90, 0, 0});
  particles(flame, Color::hex(0x5aa0ff), 30, 0.35f, 0.5f, 0.06f, 0, true, true);

  ef::GameObject* crucible = prop::empty(w, "Crucible", st, {0.12f, 0.56f, -0.8f}, {270, 0, 0});
  ef::Transform* c = &crucible->transform();
  prop::mesh(w, "Cup", c, Primitive::Cylinder, {0, 0, 0.02f}, {0.2f, 0.16f, 0.2f}, look.darkIron, {90, 0, 0});
  prop::mesh(w, "Rim", c, Primitive::Cylinder, {0, 0, 0.1f}, {0.22f, 0.02f, 0.22f}, look.iron, {90, 0, 0});
  crucible->addComponent<ef::BoxCollider>(ef::Vec3(0.24f, 0.24f, 0.22f), ef::Vec3(0, 0, 0.02f))->setTrigger(true);
  ef::GameObject* liquid = prop::empty(w, "Liquid", c, {0, 0, 0.02f});
  liquid->transform().setLocalScale(ef::Vec3(0.05f));
  prop::mesh(w, "MoltenMetal", &liquid->transform(), Primitive::Cylinder, {0, 0, 0.0f}, {0.17f, 0.12f, 0.17f},
             mat::emissive("Molten metal", Color::hex(0xff9a30), Color::hex(0xff7010)), {90, 0, 0});
  ef::GameObject* steam = prop::empty(w, "Steam", c, {0, 0, 0.12f});
  ef::ParticleSystem* steamPs = particles(steam, Color{1, 1, 1, 0.35f}, 18, 1.4f, 0.4f, 0.08f, -0.03f, false, false);
  steamPs->colorAtEnd = Color{1, 1, 1, 0};
  steamPs->sizeAtEnd = 2.5f;
  ef::GameObject* stream = prop::empty(w, "Stream", c, {0, 0, 0.11f});
  ef::ParticleSystem* streamPs = particles(stream, Color::hex(0xffa040), 90, 0.5f, 0.9f, 0.035f, 1.0f, true, false);
  streamPs->shapeAngle = 4;
  auto* melt = crucible->addComponent<MeltingProcess>();
  melt->liquid = liquid;
  melt->mat = mat::emissive("Glowing metal", Color::hex(0xe07030), Color::hex(0xff6a10));
  melt->part = streamPs;
  melt->steamPar = steamPs;

  // The moulds, one per kind; the chosen one waits under the pouring spot.
  std::vector<ef::Ref<ef::GameObject>> dyes;
  static const float kLengths[5] = {0.75f, 0.95f, 1.0f, 1.15f, 0.6f};
  for (int i = 0; i < 5; ++i) {
    ef::GameObject* m = prop::box(w, "StationMould" + std::to_string(i + 1), st, {0, 0.42f, 0.09f},
                                  {0.26f, 0.08f, 1.05f}, look.darkIron);
    prop::box(w, "Groove", &m->transform(), {0, 0.5f, 0}, {0.55f, 0.1f, kLengths[i] / 1.05f}, look.iron);
    m->setActive(false);
    dyes.emplace_back(m);
  }

  // The anvil, and one anvil hammer per mould, dragged along the blade.
  ef::GameObject* anvil = prop::empty(w, "Anvil", st, {0, 0, 0.9f});
  prop::box(w, "Foot", &anvil->transform(), {0, 0.08f, 0}, {0.5f, 0.16f, 0.9f}, look.darkIron);
  prop::box(w, "Waist", &anvil->transform(), {0, 0.28f, 0}, {0.26f, 0.26f, 0.6f}, look.darkIron);
  prop::box(w, "Face", &anvil->transform(), {0, 0.44f, 0}, {0.36f, 0.08f, 1.2f}, look.iron);
  std::vector<ef::Ref<ef::GameObject>> anvilHammers;
  for (int i = 0; i < 5; ++i) {
    ef::GameObject* ah = prop::empty(w, "AnvilHammer" + std::to_string(i + 1), st, {0.35f, 0.72f, 0.9f});
    auto* drag = ah->addComponent<Drag3DZ>();
    drag->zMin = 0.55f;
    drag->zMax = 1.3f;
    ah->addComponent<ef::BoxCollider>(ef::Vec3(0.6f, 0.3f, 0.24f), ef::Vec3(-0.2f, -0.05f, 0))->setTrigger(true);
    ef::GameObject* swing = prop::empty(w, "Swing", &ah->transform(), {0, 0, 0}, {20, 270, 0});
    swing->addComponent<HammerEffect1>()->setEnabled(false);
    prop::box(w, "Handle", &swing->transform(), {0, 0, 0.2f}, {0.035f, 0.035f, 0.4f}, look.beam);
    ef::GameObject* head = prop::box(w, "Head", &swing->transform(), {0, 0, 0.36f}, {0.1f, 0.1f, 0.2f}, look.darkIron);
    head->addComponent<ef::BoxCollider>(ef::Vec3(1))->setTrigger(true);
    parts.anvilHeads.push_back(head);
    ef::GameObject* hitSparks = prop::empty(w, "HitSparks", &head->transform(), {0, -0.6f, 0}, {-90, 0, 0});
    ef::ParticleSystem* hs = particles(hitSparks, Color::hex(0xffe08a), 0, 0.4f, 1.8f, 0.03f, 0.6f, true, false);
    hs->looping = false;
    hs->duration = 0.2f;
    hs->bursts = {ef::ParticleBurst{0, 16, 1, 0.1f}};
    parts.anvilSparks.push_back(hs);
    ah->setActive(false);
    anvilHammers.emplace_back(ah);
  }

  // Hints on the interface.
  ef::GameObject& hudRoot = *hud.hudRoot;
  auto hint = [&](const std::string& name, const std::string& text) {
    ef::Image* back =
        ui::panel(hudRoot, name, {0, 380, 900, 150, 0.5f, 0.0f}, Color{0.1f, 0.07f, 0.05f, 0.7f}, "rounded");
    back->takesPresses = false;
    ui::label(back->gameObject(), "Text", text, {0, 0, 860, 130}, 52, Palette::cream, true);
    back->gameObject().setActive(false);
    return &back->gameObject();
  };
  ef::GameObject* meltHint = hint("indication1", "Hold the crucible to melt the minerals");
  ef::GameObject* pourHint = hint("indication2", "Hold the crucible again to pour");
  melt->indication1 = meltHint;
  melt->indication2 = pourHint;
  counter->indication = meltHint;
  counter->hammer = hammer;

  tools->table = table;
  tools->hammer = hammer;
  tools->burner = burner;
  tools->mineralsBowl = bowl;
  tools->anvilHammers = anvilHammers;
  tools->dyes = dyes;
  for (int i = 0; i < 5; ++i) {
    float lift = kLengths[i] * 0.35f;
    tools->midCameraPosition.push_back({0, 1.4f + lift, 1.05f + lift * 0.18f});
    tools->finalCameraPosition.push_back({0.251f, 0.9f, 2.2f + kLengths[i] * 0.5f});
  }

  parts.station = station;
  parts.forgeCamera = cam;
  parts.tools = tools;
  parts.counter = counter;
  parts.crucible = crucible;
  parts.hammer = hammer;
  parts.look_hotBlade = look.hotBlade;
  parts.look_steel = look.steel;
  parts.look_gold = look.gold;
  parts.look_leather = look.leather;
}

// The sword being forged: a plain cast blade, a bendable blade of bones, and its bend points.
void buildForgedSword(ef::World& w, ForgeParts& parts) {
  ef::GameObject* holder = prop::empty(w, "SwordHolder", &parts.station->transform(), {0, 0, 0});
  ef::GameObject* sword = prop::empty(w, "ForgedSword", &holder->transform(), {0, 0.45f, 0.088f});
  auto* reg = sword->addComponent<SwordObjects>();
  ef::Transform* s = &sword->transform();
  // Blade along +z; the hilt toward -z.
  ef::GameObject* blade = prop::box(w, "Blade", s, {0, 0, 0.1f}, {0.12f, 0.02f, 0.7f}, parts.look_hotBlade);
  ef::GameObject* hilt = prop::empty(w, "Hilt", s, {0, 0, 0});
  prop::box(w, "Guard", &hilt->transform(), {0, 0, -0.27f}, {0.3f, 0.04f, 0.04f}, parts.look_gold);
  ef::GameObject* grip =
      prop::box(w, "Grip", &hilt->transform(), {0, 0, -0.37f}, {0.045f, 0.045f, 0.16f}, parts.look_leather);
  prop::mesh(w, "Pommel", &hilt->transform(), Primitive::Sphere, {0, 0, -0.46f}, ef::Vec3(0.06f), parts.look_gold);

  // The bendable blade: a chain of bones along the blade (bone +y runs along the blade, +z points
  // up, so turning a bone about z bends the blade in its flat plane).
  ef::GameObject* rigged = prop::empty(w, "RiggedBlade", s, {0, 0, -0.25f});
  ef::GameObject* frame = prop::empty(w, "BladeFrame", &rigged->transform(), {0, 0, 0});
  frame->transform().setLocalRotation(ef::lookRotation({0, 1, 0}, {0, 0, 1}));
  auto* smr = rigged->addComponent<ef::SkinnedMeshRenderer>();
  smr->width = 0.12f;
  smr->thickness = 0.02f;
  smr->tipLength = 0.12f;
  smr->setMaterial(parts.look_hotBlade);
  ef::Transform* parent = &frame->transform();
  const float seg = 0.14f;
  std::vector<ef::GameObject*> bones;
  for (int i = 0; i < 5; ++i) {
    ef::GameObject* bone = prop::empty(w, "Bone" + std::to_string(i + 1), parent, {0, i == 0 ? 0.0f : seg, 0});
    smr->bones.emplace_back(bone);
    bones.push_back(bone);
    parent = &bone->transform();
  }
  rigged->setActive(false);

  // Bend points over bones 2 to 5, switched on when the sword reaches the anvil.
  struct Bend {
    float start, step;
  };
  const Bend bends[4] = {{24, 8}, {30, 10}, {-16, -8}, {20, 10}};
  std::vector<ef::Ref<ef::GameObject>> colliders;
  for (int i = 0; i < 4; ++i) {
    float z = -0.25f + seg * float(i + 1);
    ef::GameObject* bp = prop::empty(w, "BendPoint" + std::to_string(i + 1), s, {0, 0.04f, z});
    bp->setTag(game::tag::BendSword);
    // Tall enough for the resting head to strike it, short enough that the raised head clears it.
    bp->addComponent<ef::BoxCollider>(ef::Vec3(0.16f, 0.2f, 0.09f));
    auto* bend = bp->addComponent<BendSword>();
    bend->obj = bones[size_t(i + 1)];
    bend->startValue = bends[i].start;
    bend->decreaseValue = bends[i].step;
    bp->setActive(false);
    colliders.emplace_back(bp);
  }

  reg->sword = sword;
  reg->riggedBlade = rigged;
  reg->blade = blade;
  reg->colliders = colliders;
  parts.swordObjects = reg;
  parts.grip = grip;
  parts.riggedRenderer = smr;
}

void buildForge(ef::World& w, const PlayHud& hud, const PlayerRig& rig, Game_Controller& gc) {
  ForgeParts parts;
  parts.hud = &hud;
  parts.rig = rig;
  buildSmithyRoom(w, parts);
  buildMouldDisplay(w, parts);
  buildStation(w, parts, hud);
  buildForgedSword(w, parts);
  gc.forgeCamera = parts.forgeCamera;

  // Stones: templates, spawn points over the grate, and the spawner (off until a run starts).
  auto* maker = w.createObject("StoneMaker")->addComponent<StoneMaker>();
  maker->Enabled = false;
  maker->Tag = game::tag::StoneParent;
  for (const auto& r : kStones) maker->Objectman.push_back(stonePrefab(r));
  for (float x : {-0.42f, 0.0f, 0.42f})
    for (float z : {-1.65f, -1.25f})
      maker->positions.emplace_back(prop::empty(w, "SpawnPoint", &parts.station->transform(), {x, 1.5f, z}));

  // A warm lamp that goes about with the character (and out with it while the station is on,
  // where the forge camera needs no extra light).
  ef::GameObject* lamp = prop::empty(w, "Lamp", &rig.player->transform(), {0, 3.0f, 0});
  auto* l = lamp->addComponent<ef::Light>();
  l->type = ef::LightType::Point;
  l->color = Color::hex(0xffc98a);
  l->intensity = 0.9f;
  l->range = 9;

  // Walking: the forward probe shows the forge entry when the character faces the station.
  ef::GameObject* entry =
      trigger(w, "ForgeFront", &parts.room->transform(), {0, 0.6f, 2.3f}, {3.2f, 1.2f, 0.3f}, "Plane");
  (void)entry;
  ef::GameObject& h = *hud.hudRoot;
  ef::Image* forgePanel =
      ui::panel(h, "ForgeEntry", {0, 720, 760, 300, 0.5f, 0.0f}, Color{0.1f, 0.07f, 0.05f, 0.72f}, "rounded");
  ui::label(forgePanel->gameObject(), "Title", "The forge is hot", {0, 90, 700, 90}, 54, Palette::cream, true);
  parts.forgeEntry = &forgePanel->gameObject();
  auto* probe = rig.player->addComponent<PlayerRaycaster>();
  probe->forge = parts.forgeEntry;
  parts.forgeEntry->setActive(false);

  // On-screen stick and look pad, under one object the forge run hides.
  ef::GameObject& controls = *mobileControls(h);
  parts.joystick = &controls;

  // Props around the station's footprint, so the forge corner reads as a forge from afar.
  ForgeLook deco;
  solid(
      prop::box(w, "SideAnvilBase", &parts.room->transform(), {2.3f, 0.3f, -0.6f}, {0.45f, 0.6f, 0.4f}, deco.darkIron));
  prop::box(w, "SideAnvilTop", &parts.room->transform(), {2.3f, 0.68f, -0.6f}, {1.0f, 0.18f, 0.42f}, deco.iron);
  solid(prop::box(w, "Workbench", &parts.room->transform(), {-2.4f, 0.45f, -0.8f}, {1.4f, 0.9f, 0.8f}, deco.beam));
  prop::box(w, "Tongs", &parts.room->transform(), {-2.4f, 0.92f, -0.8f}, {0.6f, 0.04f, 0.06f}, deco.darkIron,
            {0, 20, 0});

  // Sound objects the forge plays by name.
  soundObject(w, game::sound::StoneBreaker, ef::clips::stoneBreak(), 0.9f);
  soundObject(w, game::sound::Metal, ef::clips::metalRing(), 0.7f);
  soundObject(w, game::sound::Melting, ef::clips::sizzle(), 0.8f, true);
  soundObject(w, game::sound::Pour, ef::clips::pour(), 0.8f, true);
  soundObject(w, game::sound::DyeSelection, ef::clips::thud(), 0.9f);

  buildForgeRun(w, parts);
  buildForgeGlow(w, parts);
  buildStationProgress(w, parts);
  buildForgeArrow(w, parts);
  parts.station->setActive(false);
}

}  // namespace scenes

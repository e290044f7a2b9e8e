// The smithy of forge mode. The walking area (a closed room with the furnace, the mould display
// and the rack wall) surrounds the forge station, which stays switched off until a forge run
// starts. All station positions are world values the forge's tweens and bounds are written for:
// the grate the stones land on lies at height 0.43 inside the hammer's reach (x -0.7..0.7,
// z -2..-0.4) with the bowl under it and the crucible on its burner at its front edge; the mould
// waits under the crucible's pouring spot, its far end under the spout; the anvil carries the
// blade from z 0.45 on.
//
// Each view of the forge camera is framed so that its work fills the middle of a portrait
// screen, between the band of messages under the top buttons and the band of hints at the
// bottom (scenes/forge_guide.cpp): the grate from above, the crucible from the bowl view, the
// crucible and the mould from the pouring view, the blade on the anvil, the finished sword.
#include "scenes/forge_scene.hpp"

#include <algorithm>
#include <array>

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/particle_system.hpp"
#include "game/forge/bend_sword.hpp"
#include "game/forge/drag3d.hpp"
#include "game/forge/dye_selection.hpp"
#include "game/forge/forge_tools.hpp"
#include "game/forge/forged_sword_look.hpp"
#include "game/forge/hammer_effect.hpp"
#include "game/forge/melting.hpp"
#include "game/forge/minerals.hpp"
#include "game/forge/player_raycaster.hpp"
#include "game/forge/spot_view.hpp"
#include "game/forge/stones.hpp"
#include "game/forge/sword_shapes.hpp"
#include "game/fx/sounds.hpp"
#include "game/names.hpp"
#include "game/play/game_controller.hpp"
#include "game/state/game_manager.hpp"
#include "scenes/forge_parts.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace shape = game::shape;

namespace {

using ef::Primitive;

// ---------------------------------------------------------------- materials

struct ForgeLook {
  std::shared_ptr<ef::Material> floor = flagstones();
  std::shared_ptr<ef::Material> wall = mat::lit("Plank wall", Palette::wood, "wood");
  std::shared_ptr<ef::Material> ceiling = mat::lit("Ceiling boards", Color::hex(0x7a4c2c), "wood");
  std::shared_ptr<ef::Material> beam = mat::lit("Beam", Palette::woodDark, "wood");
  std::shared_ptr<ef::Material> brick = mat::lit("Brick", Color::hex(0xa2523a), "brick");
  std::shared_ptr<ef::Material> soot = mat::lit("Soot", Color::hex(0x1c1410), "");
  std::shared_ptr<ef::Material> iron = mat::lit("Iron", Palette::iron, "metal", 0.9f, 0.55f);
  std::shared_ptr<ef::Material> darkIron = mat::lit("Dark iron", Color::hex(0x4a4f55), "metal", 0.9f, 0.4f);
  std::shared_ptr<ef::Material> steel = mat::lit("Steel", Palette::steel, "metal", 1.0f, 0.8f);
  std::shared_ptr<ef::Material> gold = mat::lit("Brass", Palette::gold, "metal", 1.0f, 0.7f);
  std::shared_ptr<ef::Material> leather = mat::lit("Leather", Color::hex(0x5a3220), "");
  std::shared_ptr<ef::Material> handle = mat::lit("Ash handle", Color::hex(0xb88a58), "wood");
  std::shared_ptr<ef::Material> coal = mat::emissive("Coals", Color::hex(0x80301a), Color::hex(0xff5010));
  std::shared_ptr<ef::Material> stand = mat::lit("Stand", Palette::woodDark, "wood");
  std::shared_ptr<ef::Material> plaque = mat::lit("Plaque", Palette::parchment, "");
  std::shared_ptr<ef::Material> grate = mat::lit("Grate", Color::hex(0x3b3f44), "", 0.8f, 0.4f);
  // The bowl is wide on screen: plain iron, not polished metal, keeps the frame cheap.
  std::shared_ptr<ef::Material> bowl = mat::lit("Bowl iron", Color::hex(0x5d646c), "", 0.0f, 0.35f);
  std::shared_ptr<ef::Material> mouldIron = mat::lit("Mould iron", Color::hex(0x3c4046), "", 0.6f, 0.35f);
  std::shared_ptr<ef::Material> mouldHollow = mat::lit("Mould hollow", Color::hex(0x17191c), "");
  std::shared_ptr<ef::Material> outlineSteel = mat::lit("Outline steel", Color::hex(0xdfe6ec), "metal", 1.0f, 0.85f);
  std::shared_ptr<ef::Material> hotBlade = mat::emissive("Hot blade", Color::hex(0xe07a2a), Color::hex(0xff8020));

  // Flagstones half a metre and more across, staggered, with light joints: drawn by the brick
  // pattern laid out large, so that it reads at a phone's size and does not break into blocks.
  static std::shared_ptr<ef::Material> flagstones() {
    auto m = mat::lit("Flagstones", Color::hex(0x9a948a), "brick");
    m->setTextureScale(ef::Material::kMainTex, {0.62f, 0.36f});
    return m;
  }
};

// ---------------------------------------------------------------- small helpers

ef::GameObject* trigger(ef::World& w, const std::string& name, ef::Transform* parent, const ef::Vec3& pos,
                        const ef::Vec3& size, std::string_view tag = game::tag::Untagged) {
  ef::GameObject* g = prop::empty(w, name, parent, pos);
  g->setTag(tag);
  g->addComponent<ef::BoxCollider>(size)->setTrigger(true);
  return g;
}

void solid(ef::GameObject* g, const ef::Vec3& size = ef::Vec3(1)) { g->addComponent<ef::BoxCollider>(size); }

void noShadows(ef::GameObject* root) {
  if (auto* r = root->getComponent<ef::Renderer>()) r->castShadows = false;
  for (ef::Transform* c : root->transform().children()) noShadows(&c->gameObject());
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

// The mould display: where it stands, and the room each mould has along it.
constexpr float kMouldSpacing = 0.66f;

// A world canvas of text on a plaque that faces +z: `size` in millimetres on the plaque.
ef::Text* plaqueText(ef::World& w, ef::Transform* plaque, const std::string& text, ef::Vec2 size, float letters,
                     Color color) {
  ef::Canvas* c = ef::uiCreateCanvas(w, "LabelCanvas", ef::CanvasSpace::World);
  c->transform().setParent(plaque, false);
  c->transform().setLocalPosition({0, 0, 0.02f});
  c->transform().setLocalEulerAngles({0, 180, 0});
  c->transform().setLocalScale(ef::Vec3(0.001f));
  if (auto* rt = c->getComponent<ef::RectTransform>()) rt->sizeOffset = size;
  return ui::label(c->gameObject(), "Text", text, ui::fill(), letters, color, true);
}

}  // namespace

// ---------------------------------------------------------------- the room

void buildSmithyRoom(ef::World& w, ForgeParts& parts) {
  ForgeLook look;
  ef::GameObject* room = prop::empty(w, "Smithy", nullptr, {0, 0, 0});
  ef::Transform* r = &room->transform();
  // A closed room: four walls up to the boarded ceiling, so no sky shows between them.
  constexpr float kHeight = 4.2f;
  solid(prop::box(w, "Floor", r, {0, -0.06f, 4}, {12.4f, 0.1f, 16.4f}, look.floor));
  solid(prop::box(w, "BackWall", r, {0, kHeight / 2, -4.1f}, {12.4f, kHeight, 0.2f}, look.wall));
  solid(prop::box(w, "LeftWall", r, {-6.1f, kHeight / 2, 4}, {0.2f, kHeight, 16.4f}, look.wall));
  solid(prop::box(w, "RightWall", r, {6.1f, kHeight / 2, 4}, {0.2f, kHeight, 16.4f}, look.wall));
  solid(prop::box(w, "FrontWall", r, {0, kHeight / 2, 12.1f}, {12.4f, kHeight, 0.2f}, look.wall));
  solid(prop::box(w, "Ceiling", r, {0, kHeight + 0.05f, 4}, {12.4f, 0.1f, 16.4f}, look.ceiling));
  for (int i = 0; i < 5; ++i)
    prop::box(w, "Beam" + std::to_string(i), r, {0, kHeight - 0.15f, -2.0f + float(i) * 3.4f}, {12, 0.25f, 0.3f},
              look.beam);
  for (float x : {-6.0f, 6.0f})
    for (int i = 0; i < 4; ++i) {
      float z = -3.9f + float(i) * 5.2f;
      if (x > 0 && z > 0.5f && z < 9.5f) continue;  // the rack's board covers that stretch of the wall
      prop::box(w, "Post", r, {x * 0.985f, kHeight / 2, z}, {0.22f, kHeight, 0.22f}, look.beam);
    }

  // The furnace against the back wall: a fire in its mouth, coals, a glow on the floor, and the
  // chimney up through the ceiling.
  ef::GameObject* furnace = prop::box(w, "Furnace", r, {0, 1.1f, -3.3f}, {2.6f, 2.2f, 1.4f}, look.brick);
  solid(furnace);
  prop::mesh(w, "Chimney", r, Primitive::Cylinder, {0, 3.2f, -3.4f}, {0.9f, 2.0f, 0.9f}, look.brick);
  prop::box(w, "MouthFrameTop", r, {0, 1.33f, -2.57f}, {1.6f, 0.14f, 0.08f}, look.darkIron);
  prop::box(w, "MouthFrameLeft", r, {-0.74f, 0.95f, -2.57f}, {0.12f, 0.9f, 0.08f}, look.darkIron);
  prop::box(w, "MouthFrameRight", r, {0.74f, 0.95f, -2.57f}, {0.12f, 0.9f, 0.08f}, look.darkIron);
  prop::box(w, "Hearth", r, {0, 0.5f, -2.45f}, {1.6f, 0.1f, 0.32f}, look.darkIron);
  // The glowing back of the fire (it pulses while the forge button shows).
  prop::box(w, "FurnaceMouth", r, {0, 0.92f, -2.61f}, {1.36f, 0.72f, 0.04f},
            mat::emissive("Fire glow", Color::hex(0xc0501a), Color::hex(0xff8a28)));
  for (int i = 0; i < 7; ++i)
    prop::box(w, "Coal", r, {-0.54f + float(i) * 0.18f, 0.6f + float(i % 2) * 0.03f, -2.52f}, {0.15f, 0.1f, 0.12f},
              look.coal, {0, float(i) * 23.0f, 0});
  ef::GameObject* fire = prop::empty(w, "Fire", r, {0, 0.62f, -2.5f}, {-90, 0, 0});
  ef::ParticleSystem* flames = particles(fire, Color::hex(0xffa030), 46, 0.55f, 0.9f, 0.2f, -0.15f, true, true);
  flames->shape = ef::ParticleShape::Box;
  flames->shapeBox = {1.1f, 0.12f, 0.05f};
  flames->colorAtEnd = Color{1.0f, 0.3f, 0.05f, 0.0f};
  flames->sizeAtEnd = 0.4f;
  ef::GameObject* embers = prop::empty(w, "Embers", r, {0, 1.1f, -2.45f}, {-70, 0, 0});
  particles(embers, Color::hex(0xffb040), 10, 1.6f, 0.8f, 0.05f, -0.05f, true, true)->shapeRadius = 0.5f;
  auto* glow = prop::empty(w, "FireLight", r, {0, 0.95f, -2.1f})->addComponent<ef::Light>();
  glow->type = ef::LightType::Point;
  glow->color = Color::hex(0xff9a40);
  glow->intensity = 1.3f;
  glow->range = 5.5f;
  // The sign is fixed to the furnace's face, above the mouth.
  ef::GameObject* sign = prop::empty(w, "ForgeSign", r, {0, 1.78f, -2.58f});
  prop::box(w, "Board", &sign->transform(), {0, 0, 0}, {1.5f, 0.34f, 0.05f}, look.beam);
  plaqueText(w, &sign->transform(), "THE FORGE", {1400, 300}, 200, Palette::gold);

  // A trip hammer by the furnace, working by itself: its helve turns on an axle between two
  // posts and drops its head on the block.
  ef::GameObject* frame = prop::empty(w, "TripHammer", r, {3.2f, 0, -3.0f});
  for (float x : {-0.22f, 0.22f})
    solid(prop::box(w, "HammerPost", &frame->transform(), {x, 0.6f, 0}, {0.12f, 1.2f, 0.16f}, look.beam));
  prop::mesh(w, "Axle", &frame->transform(), Primitive::Cylinder, {0, 1.08f, 0}, {0.08f, 0.56f, 0.08f}, look.darkIron,
             {0, 0, 90});
  solid(prop::box(w, "Block", &frame->transform(), {0, 0.36f, -0.62f}, {0.5f, 0.72f, 0.5f}, look.darkIron));
  ef::GameObject* helve = prop::empty(w, "WorkingHammer", &frame->transform(), {0, 1.08f, 0});
  prop::box(w, "Helve", &helve->transform(), {0, 0, -0.34f}, {0.09f, 0.09f, 0.8f}, look.beam);
  prop::box(w, "Head", &helve->transform(), {0, -0.1f, -0.66f}, {0.26f, 0.2f, 0.22f}, look.darkIron);
  ef::GameObject* sparks = prop::empty(w, "Sparks", &frame->transform(), {0, 0.76f, -0.62f}, {-90, 0, 0});
  ef::ParticleSystem* sp =
      oneShot(particles(sparks, Color::hex(0xffd070), 0, 0.6f, 2.0f, 0.04f, 0.5f, true, false), 12);
  helve->transform().setEulerAngles({30, 0, 0});
  helve->addComponent<Hammer>()->parti = sp;

  // Barrels, crates and a workbench along the walls, standing on the floor.
  for (int i = 0; i < 3; ++i)
    solid(prop::mesh(w, "Barrel" + std::to_string(i), r, Primitive::Cylinder, {-5.3f, 0.45f, 10.5f - float(i) * 0.9f},
                     {0.7f, 0.9f, 0.7f}, look.beam));
  solid(prop::box(w, "Crate", r, {4.8f, 0.35f, 10.6f}, {0.8f, 0.7f, 0.8f}, look.wall));
  solid(prop::box(w, "Workbench", r, {-4.6f, 0.45f, -3.3f}, {1.6f, 0.9f, 0.9f}, look.beam));
  prop::box(w, "Tongs", r, {-4.6f, 0.92f, -3.3f}, {0.6f, 0.04f, 0.06f}, look.darkIron, {0, 20, 0});
  parts.room = room;
}

// ---------------------------------------------------------------- the mould display

void buildMouldDisplay(ef::World& w, ForgeParts& parts) {
  ForgeLook look;
  // Left of the forge, facing the room. Its own view (the spot view in buildForge) frames it
  // whole across a portrait screen: from there each mould is a tap of over 44 px and each name
  // over 12 px tall on a 360 x 640 phone.
  ef::GameObject* display = prop::empty(w, "MouldDisplay", nullptr, kDisplayAt);
  ef::Transform* d = &display->transform();
  display->addComponent<DyeObjects>();
  constexpr float kLength = kMouldSpacing * 5 + 0.2f;
  solid(prop::box(w, "DisplayTable", d, {0, 0.4f, 0}, {kLength, 0.8f, 0.8f}, look.stand));
  prop::box(w, "DisplayTop", d, {0, 0.81f, 0}, {kLength + 0.06f, 0.03f, 0.86f}, look.beam);
  std::vector<ef::Ref<ef::GameObject>> dyes, texts, cylinders;
  // One scale for every hollow, the longest sword filling its plate: a short sword's mould shows
  // a short sword.
  float longest = 0;
  for (int i = 0; i < 5; ++i) longest = std::max(longest, shape::swordShape(i + 1).length());
  for (int i = 0; i < 5; ++i) {
    const shape::SwordShape& sword = shape::swordShape(i + 1);
    float x = (float(i) - 2) * kMouldSpacing;
    ef::GameObject* cyl = prop::mesh(w, "MouldStand" + std::to_string(i + 1), d, Primitive::Cylinder,
                                     {x, 0.86f, -0.02f}, {0.52f, 0.07f, 0.52f}, look.iron);
    // The mould leans toward the room on its stand; the sword it casts is its hollow, drawn in
    // bright steel so its outline reads from across the smithy.
    ef::GameObject* mould = prop::empty(w, "Mould" + std::to_string(i + 1), d, {x, 1.04f, -0.02f}, {40, 0, 0});
    prop::box(w, "Plate", &mould->transform(), {0, 0, 0}, {0.54f, 0.07f, 0.6f}, look.mouldIron);
    float fit = 0.54f / longest;
    float guardAt = (sword.blade - sword.length() * 0.5f + 0.0f) * fit;
    prop::custom(w, "Groove", &mould->transform(), shape::swordSilhouette(sword, 0.02f), {0, 0.03f, -guardAt},
                 {fit, 1, fit}, look.outlineSteel, {0, 180, 0});
    // The pick area fills its share of the display: a tap anywhere over the plate takes it.
    mould->addComponent<ef::BoxCollider>(ef::Vec3(kMouldSpacing - 0.02f, 0.34f, 0.66f));
    noShadows(mould);
    auto* sel = mould->addComponent<DyeSelection>();
    sel->id = i + 1;
    // Its name on a plaque on the table's front edge, a word a line, leaning back to face the
    // display's view above the room.
    ef::GameObject* label = prop::empty(w, "MouldLabel" + std::to_string(i + 1), d, {x, 0.6f, 0.48f}, {-25, 0, 0});
    prop::box(w, "Plaque", &label->transform(), {0, 0, 0}, {kMouldSpacing - 0.012f, 0.34f, 0.03f}, look.plaque);
    std::string name = sword.name;
    if (size_t space = name.find(' '); space != std::string::npos) name[space] = '\n';
    plaqueText(w, &label->transform(), name, {(kMouldSpacing - 0.02f) * 1000, 320}, 123, Palette::ink)->bold = false;
    dyes.emplace_back(mould);
    texts.emplace_back(label);
    cylinders.emplace_back(cyl);
  }
  for (auto& m : dyes) {
    auto* sel = m->getComponent<DyeSelection>();
    sel->dyes = dyes;
    sel->texts = texts;
    sel->cylinders = cylinders;
  }
  parts.mouldDisplay = display;
}

// ---------------------------------------------------------------- the forge station

// The station's sword is a cast (ForgedSwordLook gives its sizes).
constexpr float kCastScale = ForgedSwordLook::kCastScale;
constexpr float kPommelAt = ForgedSwordLook::kPommelAt;
// The mould: its far end under the crucible's spout, toward the pouring camera from there.
const ef::Vec3 kMouldAt{0, 0.4f, -0.26f};
constexpr float kMouldLength = 0.84f;
// The sword waits in the mould this far along z (the lift carries it to z 0.088).
constexpr float kSwordInMouldZ = -0.2f;

// The hammering and show cameras of each mould: the blade fills the middle of the screen.
void cameraPoses(ToolsHandler& tools) {
  for (int m = 1; m <= 5; ++m) {
    float len = shape::swordShape(m).length() * kCastScale;
    // On the anvil (sword at z 0.9, looked at from 80 degrees down): the whole cast in half the
    // screen's height, centred on it.
    float zMid = 0.9f + kPommelAt + len * 0.5f;
    float d = std::max(1.0f, (len + 0.12f) / (0.5f * 1.155f));
    tools.midCameraPosition.push_back({0, 0.5f + d * 0.985f, zMid + d * 0.174f});
    // The show (sword upright at (0.251, 0.5, 0.9), seen level): the same, a little closer.
    float yMid = 0.5f + kPommelAt + len * 0.5f;
    float ds = std::max(0.85f, (len + 0.1f) / (0.5f * 1.155f));
    tools.finalCameraPosition.push_back({0.251f, yMid, 0.9f + ds});
  }
}

// The station's pieces, each built under the station and handed back through `parts`.
namespace {

// The forge camera: the main camera while the station is on.
ef::GameObject* buildForgeCamera(ef::World& w, ef::Transform* st) {
  ef::GameObject* cam = prop::empty(w, "ForgeCamera", st, {0, 2.55f, -0.5f}, {65, 180, 0});
  auto* forgeView = cam->addComponent<ef::Camera>();
  forgeView->fieldOfView = 60;
  forgeView->isMain = true;

  return cam;
}

ef::GameObject* buildWorkTable(ef::World& w, ef::Transform* st, const ForgeLook& look) {
  // Work table with the grate the stones land on ("Plane", a trigger).
  ef::GameObject* table = prop::empty(w, "Table", st, {0, 0, 0});
  ef::Transform* tt = &table->transform();
  for (float x : {-0.8f, 0.8f})
    for (float z : {-2.07f, -0.83f}) prop::box(w, "Leg", tt, {x, 0.21f, z}, {0.08f, 0.42f, 0.08f}, look.beam);
  prop::box(w, "FrameFront", tt, {0, 0.43f, -0.83f}, {1.68f, 0.05f, 0.06f}, look.beam);
  prop::box(w, "FrameBack", tt, {0, 0.43f, -2.07f}, {1.68f, 0.05f, 0.06f}, look.beam);
  prop::box(w, "FrameLeft", tt, {-0.81f, 0.43f, -1.45f}, {0.06f, 0.05f, 1.3f}, look.beam);
  prop::box(w, "FrameRight", tt, {0.81f, 0.43f, -1.45f}, {0.06f, 0.05f, 1.3f}, look.beam);
  // The grate: bars the minerals fall through into the bowl, over one landing volume.
  ef::GameObject* grate = prop::empty(w, "Grate", tt, {0, 0.43f, -1.45f});
  grate->setTag(game::tag::Plane);
  grate->addComponent<ef::BoxCollider>(ef::Vec3(1.56f, 0.03f, 1.2f))->setTrigger(true);
  for (int i = 0; i < 7; ++i)
    prop::box(w, "Bar", &grate->transform(), {0, 0, -0.54f + float(i) * 0.18f}, {1.56f, 0.03f, 0.035f}, look.grate);
  for (float x : {-0.52f, 0.0f, 0.52f})
    prop::box(w, "Rail", &grate->transform(), {x, -0.01f, 0}, {0.035f, 0.03f, 1.2f}, look.grate);
  noShadows(table);

  return table;
}

CountMinerals* buildMineralBowl(ef::World& w, ef::Transform* st, const ForgeLook& look, ef::GameObject*& bowlOut) {
  // The mineral bowl under the grate: a trough with a solid floor and a counting volume.
  ef::GameObject* bowl = prop::empty(w, std::string(game::object::MineralsBowl), st, {0, 0, 0});
  ef::Transform* b = &bowl->transform();
  solid(prop::box(w, "BowlFloor", b, {0, 0.06f, -1.45f}, {1.56f, 0.06f, 1.2f}, look.bowl));
  solid(prop::box(w, "BowlWallL", b, {-0.78f, 0.2f, -1.45f}, {0.04f, 0.3f, 1.2f}, look.bowl));
  solid(prop::box(w, "BowlWallR", b, {0.78f, 0.2f, -1.45f}, {0.04f, 0.3f, 1.2f}, look.bowl));
  solid(prop::box(w, "BowlWallF", b, {0, 0.2f, -0.85f}, {1.56f, 0.3f, 0.04f}, look.bowl));
  solid(prop::box(w, "BowlWallB", b, {0, 0.2f, -2.05f}, {1.56f, 0.3f, 0.04f}, look.bowl));
  ef::GameObject* volume = trigger(w, "BowlVolume", b, {0, 0.22f, -1.45f}, {1.48f, 0.26f, 1.12f});
  auto* counter = volume->addComponent<CountMinerals>();

  bowlOut = bowl;
  return counter;
}

ef::GameObject* buildStoneHammer(ef::World& w, ef::Transform* st, const ForgeLook& look) {
  // The stone hammer, held above the grate and dragged over it; it swings while held and its
  // head breaks shells. An ash handle with a leather grip and a two-faced iron head.
  // It rests by the grate's front corner, clear of where the stones land.
  ef::GameObject* hammer = prop::empty(w, "StoneHammer", st, {0.38f, 0.95f, -0.98f}, {20, 0, 0});
  // The hammer leans back in the hand, its handle away from the camera above, so the camera
  // sees a hammer along its length rather than the end of its handle.
  ef::GameObject* model = prop::empty(w, "Model", &hammer->transform(), {0, 0, 0}, {-50, 0, 0});
  ef::Transform* ht = &model->transform();
  prop::mesh(w, "Handle", ht, Primitive::Cylinder, {0, -0.08f, 0}, {0.055f, 0.46f, 0.055f}, look.handle);
  prop::mesh(w, "Grip", ht, Primitive::Cylinder, {0, 0.08f, 0}, {0.066f, 0.16f, 0.066f}, look.leather);
  prop::box(w, "Head", ht, {0, -0.33f, 0}, {0.15f, 0.14f, 0.24f}, look.steel);
  for (float z : {-0.135f, 0.135f})
    prop::mesh(w, "Face", ht, Primitive::Cylinder, {0, -0.33f, z}, {0.15f, 0.04f, 0.15f}, look.iron, {90, 0, 0});
  // The striking volume is where the head is.
  auto* hull = hammer->addComponent<ef::MeshCollider>(boxHull({0.26f, 0.34f, 0.4f}, {0, -0.2f, 0.16f}));
  hull->setTrigger(true);
  hammer->addComponent<Drag3D>();
  hammer->addComponent<HammerEffect>()->setEnabled(false);
  hammer->addComponent<StoneCrusher>()->stoneParticles = burstPrefab();

  return hammer;
}

MeltingProcess* buildCrucible(ef::World& w, ef::Transform* st, const ForgeLook& look, ef::GameObject*& burnerOut,
                              ef::GameObject*& crucibleOut) {
  // Burner and crucible at the grate's front edge, under the camera that turns to the bowl.
  ef::GameObject* burner = prop::empty(w, "Burner", st, {0, 0.42f, -0.8f});
  prop::mesh(w, "Ring", &burner->transform(), Primitive::Cylinder, {0, 0.02f, 0}, {0.28f, 0.04f, 0.28f}, look.darkIron);
  ef::GameObject* flame = prop::empty(w, "Flame", &burner->transform(), {0, 0.05f, 0}, {-90, 0, 0});
  particles(flame, Color::hex(0x5aa0ff), 40, 0.3f, 0.45f, 0.07f, 0, true, true)->shapeAngle = 30;

  ef::GameObject* crucible = prop::empty(w, "Crucible", st, {0, 0.56f, -0.8f}, {270, 0, 0});
  ef::Transform* c = &crucible->transform();
  // A thick-walled cup, open at the top, so the metal inside shows; its axis is the crucible's z.
  auto cupMesh = shape::Builder()
                     .lathe({{0, -0.08f},
                             {0.085f, -0.08f},
                             {0.1f, 0.065f},
                             {0.112f, 0.072f},
                             {0.112f, 0.085f},
                             {0.088f, 0.085f},
                             {0.082f, -0.05f},
                             {0, -0.05f}},
                            20)
                     .done();
  prop::custom(w, "Cup", c, cupMesh, {0, 0, 0.02f}, ef::Vec3(1), look.darkIron, {90, 0, 0});
  crucible->addComponent<ef::BoxCollider>(ef::Vec3(0.26f, 0.26f, 0.24f), ef::Vec3(0, 0, 0.02f))->setTrigger(true);
  // The metal fills the cup from its floor up.
  ef::GameObject* liquid = prop::empty(w, "Liquid", c, {0, 0, -0.03f});
  liquid->transform().setLocalScale(ef::Vec3(0.05f));
  prop::mesh(w, "MoltenMetal", &liquid->transform(), Primitive::Cylinder, {0, 0, 0.045f}, {0.164f, 0.09f, 0.164f},
             mat::emissive("Molten metal", Color::hex(0xffb040), Color::hex(0xff8c1a)), {90, 0, 0});
  auto* heat = prop::empty(w, "MetalLight", &liquid->transform(), {0, 0, 0.3f})->addComponent<ef::Light>();
  heat->type = ef::LightType::Point;
  heat->color = Color::hex(0xffa040);
  heat->intensity = 1.2f;
  heat->range = 0.8f;
  ef::GameObject* steam = prop::empty(w, "Steam", c, {0, 0, 0.12f});
  ef::ParticleSystem* steamPs = particles(steam, Color{1, 1, 1, 0.35f}, 18, 1.4f, 0.4f, 0.08f, -0.03f, false, false);
  steamPs->colorAtEnd = Color{1, 1, 1, 0};
  steamPs->sizeAtEnd = 2.5f;
  // The pouring stream: a bright thread of metal from the lip, falling into the mould.
  ef::GameObject* stream = prop::empty(w, "Stream", c, {0, 0.0f, 0.1f});
  ef::ParticleSystem* streamPs = particles(stream, Color::hex(0xffc050), 160, 0.55f, 0.75f, 0.05f, 1.0f, true, false);
  streamPs->shapeAngle = 3;
  streamPs->shapeRadius = 0.01f;
  streamPs->colorAtEnd = Color::hex(0xff7018);
  auto* melt = crucible->addComponent<MeltingProcess>();
  melt->liquid = liquid;
  melt->mat = mat::emissive("Glowing metal", Color::hex(0xe07030), Color::hex(0xff6a10));
  melt->part = streamPs;
  melt->steamPar = steamPs;

  burnerOut = burner;
  crucibleOut = crucible;
  return melt;
}

void buildPouringCradle(ef::World& w, ef::Transform* st, const ForgeLook& look) {
  // The cradle the crucible is carried to for pouring (it tilts on the cradle's pins), and the
  // bench the mould lies on under it.
  ef::GameObject* cradle = prop::empty(w, "PouringCradle", st, {0, 0, -0.545f});
  for (float x : {-0.21f, 0.21f}) {
    prop::box(w, "Upright", &cradle->transform(), {x, 0.31f, 0}, {0.035f, 0.62f, 0.05f}, look.darkIron);
    prop::box(w, "Foot", &cradle->transform(), {x, 0.02f, 0}, {0.08f, 0.04f, 0.3f}, look.darkIron);
    prop::mesh(w, "Pin", &cradle->transform(), Primitive::Cylinder, {x * 0.76f, 0.6f, 0}, {0.03f, 0.05f, 0.03f},
               look.iron, {0, 0, 90});
  }
  solid(prop::box(w, "MouldBench", st, {0, 0.18f, kMouldAt.z}, {0.3f, 0.36f, kMouldLength - 0.08f}, look.beam));
}

std::vector<ef::Ref<ef::GameObject>> buildStationMoulds(ef::World& w, ef::Transform* st, const ForgeLook& look) {
  // The moulds, one per kind, each with its sword's hollow; the chosen one waits under the
  // pouring spot.
  std::vector<ef::Ref<ef::GameObject>> dyes;
  for (int i = 0; i < 5; ++i) {
    const shape::SwordShape& sword = shape::swordShape(i + 1);
    ef::GameObject* m = prop::empty(w, "StationMould" + std::to_string(i + 1), st, kMouldAt);
    prop::box(w, "Block", &m->transform(), {0, 0, 0}, {0.34f, 0.08f, kMouldLength}, look.mouldIron);
    float guardZ =
        kSwordInMouldZ - kMouldAt.z + kPommelAt + (sword.guardDepth + sword.grip + sword.pommel) * kCastScale;
    prop::custom(w, "Groove", &m->transform(), shape::swordSilhouette(sword, 0.004f), {0, 0.04f, guardZ},
                 ef::Vec3(kCastScale, 1, kCastScale), look.mouldHollow);
    m->setActive(false);
    dyes.emplace_back(m);
  }

  return dyes;
}

std::vector<ef::Ref<ef::GameObject>> buildAnvil(ef::World& w, ef::Transform* st, const ForgeLook& look,
                                                ForgeParts& parts) {
  // The anvil, and one anvil hammer per mould, dragged along the blade.
  ef::GameObject* anvil = prop::empty(w, "Anvil", st, {0, 0, 0.85f});
  ef::Transform* at = &anvil->transform();
  prop::box(w, "Foot", at, {0, 0.08f, 0}, {0.56f, 0.16f, 0.8f}, look.darkIron);
  prop::box(w, "Waist", at, {0, 0.28f, 0}, {0.3f, 0.26f, 0.5f}, look.darkIron);
  prop::box(w, "Face", at, {0, 0.45f, 0}, {0.46f, 0.08f, 0.96f}, look.iron);
  prop::mesh(w, "Horn", at, Primitive::Cone, {0, 0.45f, 0.62f}, {0.2f, 0.3f, 0.08f}, look.iron, {90, 0, 0});
  std::vector<ef::Ref<ef::GameObject>> anvilHammers;
  for (int i = 0; i < 5; ++i) {
    ef::GameObject* ah = prop::empty(w, "AnvilHammer" + std::to_string(i + 1), st, {0.35f, 0.72f, 0.9f});
    auto* drag = ah->addComponent<Drag3DZ>();
    drag->zMin = 0.45f;
    drag->zMax = 1.3f;
    ah->addComponent<ef::BoxCollider>(ef::Vec3(0.6f, 0.3f, 0.24f), ef::Vec3(-0.2f, -0.05f, 0))->setTrigger(true);
    ef::GameObject* swing = prop::empty(w, "Swing", &ah->transform(), {0, 0, 0}, {20, 270, 0});
    swing->addComponent<HammerEffect1>()->setEnabled(false);
    prop::mesh(w, "Handle", &swing->transform(), Primitive::Cylinder, {0, 0, 0.18f}, {0.035f, 0.22f, 0.035f},
               look.handle, {90, 0, 0});
    ef::GameObject* head = prop::box(w, "Head", &swing->transform(), {0, 0, 0.36f}, {0.1f, 0.1f, 0.2f}, look.darkIron);
    head->addComponent<ef::BoxCollider>(ef::Vec3(1))->setTrigger(true);
    parts.anvilHeads.push_back(head);
    ef::GameObject* hitSparks = prop::empty(w, "HitSparks", &head->transform(), {0, -0.6f, 0}, {-90, 0, 0});
    ef::ParticleSystem* hs =
        oneShot(particles(hitSparks, Color::hex(0xffe08a), 0, 0.45f, 2.2f, 0.035f, 0.7f, true, false), 28);
    hs->shapeAngle = 60;
    parts.anvilSparks.push_back(hs);
    ah->setActive(false);
    anvilHammers.emplace_back(ah);
  }

  parts.anvil = anvil;
  return anvilHammers;
}

// The melt and pour hints, in the band along the bottom of the screen.
void buildStationHints(const PlayHud& hud, MeltingProcess& melt, CountMinerals& counter) {
  ef::GameObject& hudRoot = *hud.hudRoot;
  auto hint = [&](const std::string& name, const std::string& text) {
    ef::Image* back =
        ui::panel(hudRoot, name, {0, 300, 960, 160, 0.5f, 0.0f}, Color{0.1f, 0.07f, 0.05f, 0.78f}, "rounded");
    back->takesPresses = false;
    ui::label(back->gameObject(), "Text", text, {0, 0, 910, 140}, 50, Palette::cream, true);
    back->gameObject().setActive(false);
    return &back->gameObject();
  };
  ef::GameObject* meltHint = hint("indication1", "Hold the crucible to melt the minerals");
  ef::GameObject* pourHint = hint("indication2", "Hold the crucible again to pour");
  melt.indication1 = meltHint;
  melt.indication2 = pourHint;
  counter.indication = meltHint;
}

}  // namespace

void buildStation(ef::World& w, ForgeParts& parts, const PlayHud& hud) {
  ForgeLook look;
  ef::GameObject* station = prop::empty(w, "ForgeStation", nullptr, {0, 0, 0});
  ef::Transform* st = &station->transform();
  auto* tools = station->addComponent<ToolsHandler>();

  ef::GameObject* cam = buildForgeCamera(w, st);
  ef::GameObject* table = buildWorkTable(w, st, look);
  ef::GameObject* bowl = nullptr;
  CountMinerals* counter = buildMineralBowl(w, st, look, bowl);
  ef::GameObject* hammer = buildStoneHammer(w, st, look);
  ef::GameObject* burner = nullptr;
  ef::GameObject* crucible = nullptr;
  MeltingProcess* melt = buildCrucible(w, st, look, burner, crucible);
  buildPouringCradle(w, st, look);
  std::vector<ef::Ref<ef::GameObject>> dyes = buildStationMoulds(w, st, look);
  std::vector<ef::Ref<ef::GameObject>> anvilHammers = buildAnvil(w, st, look, parts);
  buildStationHints(hud, *melt, *counter);
  counter->hammer = hammer;

  tools->table = table;
  tools->hammer = hammer;
  tools->burner = burner;
  tools->mineralsBowl = bowl;
  tools->anvilHammers = anvilHammers;
  tools->dyes = dyes;
  cameraPoses(*tools);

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
  ef::GameObject* sword = prop::empty(w, "ForgedSword", &holder->transform(), {0, 0.45f, kSwordInMouldZ});
  // Flat until the pour grows it: the mould waits empty.
  sword->transform().setLocalScale({1, 0, 1});
  auto* reg = sword->addComponent<SwordObjects>();
  auto* look = sword->addComponent<ForgedSwordLook>();
  ef::Transform* s = &sword->transform();
  // Blade along +z from the guard; the hilt toward -z. Sizes and places come from the mould.
  ef::GameObject* blade = prop::box(w, "Blade", s, {0, 0, 0}, ef::Vec3(1), parts.look_hotBlade);
  ef::GameObject* hilt = prop::empty(w, "Hilt", s, {0, 0, 0});
  ef::GameObject* guard = prop::box(w, "Guard", &hilt->transform(), {0, 0, 0}, ef::Vec3(0.1f), parts.look_gold);
  ef::GameObject* grip = prop::box(w, "Grip", &hilt->transform(), {0, 0, 0}, ef::Vec3(0.1f), parts.look_leather);
  ef::GameObject* pommel =
      prop::mesh(w, "Pommel", &hilt->transform(), Primitive::Sphere, {0, 0, 0}, ef::Vec3(0.06f), parts.look_gold);

  // The bendable blade: a chain of bones along the blade (bone +y runs along the blade, +z points
  // up, so turning a bone about z bends the blade in its flat plane, across the anvil's face).
  ef::GameObject* rigged = prop::empty(w, "RiggedBlade", s, {0, 0, 0});
  ef::GameObject* frame = prop::empty(w, "BladeFrame", &rigged->transform(), {0, 0, 0});
  frame->transform().setLocalRotation(ef::lookRotation({0, 1, 0}, {0, 0, 1}));
  auto* smr = rigged->addComponent<ef::SkinnedMeshRenderer>();
  smr->width = 0.06f;
  smr->thickness = 0.02f;
  smr->tipLength = 0.08f;
  smr->setMaterial(parts.look_hotBlade);
  ef::Transform* parent = &frame->transform();
  std::vector<ef::GameObject*> bones;
  for (int i = 0; i < 5; ++i) {
    ef::GameObject* bone = prop::empty(w, "Bone" + std::to_string(i + 1), parent, {0, i == 0 ? 0.0f : 0.1f, 0});
    smr->bones.emplace_back(bone);
    bones.push_back(bone);
    look->bones.emplace_back(bone);
    parent = &bone->transform();
  }
  rigged->setActive(false);

  // Bend points over bones 2 to 5, switched on when the sword reaches the anvil. The bends are
  // small enough that the bent blade stays on the anvil's face.
  struct Bend {
    float start, step;
  };
  const Bend bends[4] = {{12, 4}, {15, 5}, {-8, -4}, {10, 5}};
  std::vector<ef::Ref<ef::GameObject>> colliders;
  for (int i = 0; i < 4; ++i) {
    ef::GameObject* bp = prop::empty(w, "BendPoint" + std::to_string(i + 1), s, {0, 0.04f, 0});
    bp->setTag(game::tag::BendSword);
    // Tall enough for the resting head to strike it, short enough that the raised head clears it.
    bp->addComponent<ef::BoxCollider>(ef::Vec3(0.16f, 0.2f, 0.09f));
    auto* bend = bp->addComponent<BendSword>();
    bend->obj = bones[size_t(i + 1)];
    bend->startValue = bends[i].start;
    bend->decreaseValue = bends[i].step;
    bp->setActive(false);
    colliders.emplace_back(bp);
    look->bendPoints.emplace_back(bp);
  }
  look->blade = blade->getComponent<ef::MeshRenderer>();
  look->guard = guard->getComponent<ef::MeshRenderer>();
  look->grip = grip->getComponent<ef::MeshRenderer>();
  look->pommel = pommel->getComponent<ef::MeshRenderer>();
  look->rigged = rigged;
  look->skin = smr;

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
  maker->Objectman = stonePrefabs();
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

  // Walking: the forward probe shows the forge entry when the character faces the furnace, where
  // the hint and the arrow lead. Its face stands just before the furnace and reaches past it on
  // both sides: from two metres off the fire, and right up to it, the button shows, and it stays
  // while the character faces the furnace or the wall behind it. There is no walking past it.
  trigger(w, "ForgeFront", &parts.room->transform(), {0, 0.6f, kForgeFrontZ}, {4.4f, 1.2f, 0.2f}, game::tag::Plane);
  // And either side of the space before the furnace: a character turning along the fire keeps
  // its button; only turning back to the open room lets it go.
  for (float side : {-1.0f, 1.0f})
    trigger(w, side < 0 ? "ForgeSideLeft" : "ForgeSideRight", &parts.room->transform(),
            {side * 1.45f, 0.6f, kForgeFrontZ + 0.7f}, {0.1f, 1.2f, 1.6f}, game::tag::Plane);
  ef::GameObject& h = *hud.hudRoot;
  ef::Image* forgePanel =
      ui::panel(h, "ForgeEntry", {0, 740, 760, 360, 0.5f, 0.0f}, Color{0.1f, 0.07f, 0.05f, 0.78f}, "rounded");
  ui::label(forgePanel->gameObject(), "Title", "The forge is hot", {0, 125, 700, 80}, 54, Palette::cream, true);
  parts.forgeEntry = &forgePanel->gameObject();
  auto* probe = rig.player->addComponent<PlayerRaycaster>();
  probe->forge = parts.forgeEntry;
  parts.forgeEntry->setActive(false);

  // On-screen stick and look pad, under one object the forge run hides.
  ef::GameObject& controls = *mobileControls(h);
  parts.joystick = &controls;

  // The mould display's own view, while the character stands before it (where the game starts).
  // It looks over the character's head at the whole display from the room.
  auto* view = w.createObject("MouldDisplayView")->addComponent<SpotView>();
  view->camera = rig.camera;
  view->player = rig.player;
  view->station = parts.station;
  view->spot = kDisplayZone;
  view->radius = kDisplayZoneRadius;
  view->lookAt = kDisplayAt + ef::Vec3(0, 0.78f, 0);
  view->eye = view->lookAt + ef::Vec3(0, 2.45f, 4.88f);

  // Back from a forge run (the run ends by loading the smithy again, before the new scene clears
  // the run's record), the character stands by the new sword's place and a view of the rack
  // frames it, until the character walks off.
  const GameManager& gm = GameManager::Instance();
  if (gm.SwordType && gm.currentSwordNumber >= 1 && gm.currentSwordNumber <= 24) {
    auto* rackView = w.createObject("RackView")->addComponent<SpotView>();
    rackView->camera = rig.camera;
    rackView->player = rig.player;
    rackView->station = parts.station;
    rackView->spot = rackReturnSpot(gm.currentSwordNumber);
    rackView->radius = 1.0f;
    rackView->lookAt = rackPlace(gm.currentSwordNumber) + ef::Vec3(-0.1f, 0.3f, 0);
    rackView->eye = rackView->lookAt + ef::Vec3(-2.4f, 0.6f, 0.7f);
  }

  // A spare anvil by the station, so the forge corner reads as a forge from afar.
  ForgeLook deco;
  solid(
      prop::box(w, "SideAnvilBase", &parts.room->transform(), {2.1f, 0.3f, -2.0f}, {0.45f, 0.6f, 0.4f}, deco.darkIron));
  prop::box(w, "SideAnvilTop", &parts.room->transform(), {2.1f, 0.68f, -2.0f}, {1.0f, 0.18f, 0.42f}, deco.iron);

  // Sound objects the forge plays by name.
  soundObject(w, game::sound::StoneBreaker, game::sounds::stoneBreak(), 0.9f);
  soundObject(w, game::sound::Metal, game::sounds::metalRing(), 0.7f);
  soundObject(w, game::sound::Melting, game::sounds::sizzle(), 0.8f, true);
  soundObject(w, game::sound::Pour, game::sounds::pour(), 0.8f, true);
  soundObject(w, game::sound::DyeSelection, game::sounds::thud(), 0.9f);
  // The fire is heard all the time the smithy is (under the effects, under their volume), and
  // the coins of a sale.
  soundObject(w, game::sound::FireAmbience, game::sounds::fireCrackle(), 0.45f, true)->playWhenEnabled = true;
  soundObject(w, game::sound::Coin, game::sounds::coin(), 0.8f);

  buildForgeRun(w, parts);
  buildForgeGlow(w, parts);
  buildStationProgress(w, parts);
  buildForgeCameraWork(w, parts);
  buildForgeArrow(w, parts);
  buildForgeGuide(w, parts);
  buildForgeFeel(w, parts);
  buildForgeProgress(w, parts);
  parts.station->setActive(false);
}

}  // namespace scenes

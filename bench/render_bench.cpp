// One frame of a forge-like room at the 1080 x 1920 reference size, drawn offscreen: walls,
// floor, a table, a forge with a glowing mouth and a point light, an anvil, barrels, a rack
// of blades, ten stones with their minerals, a character, sparks, and a screen canvas of a
// dozen elements (about forty scene objects in all), two seconds into the run. Under Mesa's
// software driver (Xvfb) the goal is at most 8 ms a frame.
//
// BM_ForgeFrame/S      draw the frame with S-sample multisampling and wait for the driver
//                      to finish; counters: draw calls, mesh instances, particles, UI quads,
//                      and cpu_ms, the processor time of all threads per frame
//
// BM_SwordMakingFrame/S  the game's own smithy nine seconds into a forge run (stones on the
//                      grate, the station's tools, the forge camera, the in-level interface)
//
// BM_CourseFrame/S     the same for an outdoor training course with the sky over half the
//                      picture (not a goal, a reference)
//
// BM_MainMenuGameFrame, BM_SmithyGameFrame   a whole frame of the game as a player has it: the
//                      world's update (components, tweens, animators, particles) then the
//                      drawing, in the main menu and in the smithy before a forge run starts
//
// Needs a display: run under xvfb-run. EF_BENCH_PICTURE=prefix also writes both frames out
// (prefix-forge.png, prefix-course.png).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/game_setup.hpp"
#include "app/ground_probe.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/settings.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_api.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/offscreen_context.hpp"
#include "engine/render/gl/png_writer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui.hpp"
#include "game/forge/forge_handler.hpp"

namespace {

using namespace ef;

// Five worlds are prepared once and kept in a shared BenchEnv, together with the one offscreen
// context and renderer that draw them all. Two come from the build functions here, the other three
// from the game's own setup. Each benchmark asks env() for its world, skips with an error if it
// isn't there, and hands it to runFrames, which draws a world standing still, or to runGameFrames,
// which also advances it before each drawing. The context has to exist before the renderer, and
// the renderer before the worlds, since building some of them may already draw a picture.
constexpr int kWidth = 1080, kHeight = 1920;

// Each call makes a new material, so parts that should share one have to be given the same
// pointer.
std::shared_ptr<Material> lit(const char* name, uint32_t hex, const char* texture = "", float metallic = 0,
                              float gloss = 0.3f) {
  auto m = Material::create(name, ShaderKind::Lit, Color::hex(hex));
  m->setTexture(texture);
  m->setFloat("metallic", metallic);
  m->setFloat("smoothness", gloss);
  return m;
}

// Position, scale and angles are relative to the parent, and a scaled parent scales its children
// too: a 0.35 wide mineral on a 0.42 wide stone comes out 0.147 wide. Without a parent the values
// are in world space.
GameObject* part(World& w, const char* name, Primitive p, Vec3 pos, Vec3 scale, std::shared_ptr<Material> m,
                 GameObject* parent = nullptr, Vec3 euler = Vec3(0)) {
  GameObject* g = w.createObject(name, parent ? &parent->transform() : nullptr);
  g->transform().setLocalPosition(pos);
  g->transform().setLocalScale(scale);
  g->transform().setLocalEulerAngles(euler);
  g->addComponent<MeshRenderer>(p, std::move(m));
  return g;
}

// Both anchor corners are put at the same point, so the element keeps its given size whatever its
// parent's. The position is an offset from that point: {0.5, 1} with {0, -90} is 90 units below
// the middle of the parent's top edge.
RectTransform* element(GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
  RectTransform* rt = uiCreateElement(parent, name);
  rt->setAnchors(anchor, anchor);
  rt->anchoredPosition = pos;
  rt->sizeOffset = size;
  return rt;
}

Image* image(GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, uint32_t hex, const char* sprite) {
  auto* img = element(parent, name, anchor, pos, size)->gameObject().addComponent<Image>();
  img->color = Color::hex(hex);
  img->sprite = sprite;
  return img;
}

// The text stretches over its parent, so the parent sets its box. Callers pass either a button or
// an element made just to hold the text.
Text* text(GameObject& parent, const char* s, float size, uint32_t hex, TextAlign align = TextAlign::MiddleCenter) {
  RectTransform* rt = uiCreateElement(parent, "Text");
  rt->stretch();
  auto* t = rt->gameObject().addComponent<Text>(s);
  t->fontSize = size;
  t->color = Color::hex(hex);
  t->alignment = align;
  t->bold = true;
  return t;
}

// Fills an empty world with the indoor scene; makeWorld calls it between beginBuild and endBuild.
// The order of creation matters only where a part needs its parent or a shared material first.
void buildForge(World& w) {
  RenderSettings& rs = w.service<RenderWorld>().settings();
  rs.ambientColor = Color::hex(0x9a8478);

  GameObject* camObj = w.createObject("Camera");
  camObj->transform().setPosition({0, 7.5f, -6.5f});
  camObj->transform().lookAt({0, 0.6f, 1.2f});
  auto* mainCam = camObj->addComponent<Camera>();
  mainCam->fieldOfView = 55;
  mainCam->isMain = true;

  GameObject* sun = w.createObject("Sun");
  // No type is set here, so the sun relies on the default of Light, unlike the forge's glow, which
  // asks for a point light.
  sun->transform().setEulerAngles({55, 25, 0});
  auto* sunLight = sun->addComponent<Light>();
  sunLight->color = Color::hex(0xfff1dc);
  sunLight->intensity = 1.0f;

  auto wood = lit("Floor", 0xc9955b, "wood", 0, 0.25f);
  auto darkWood = lit("Beam", 0x7a4a2a, "wood");
  auto brick = lit("Brick", 0xc7784f, "brick", 0, 0.1f);
  auto stone = lit("Stone", 0xa89b8a, "stone", 0, 0.1f);
  auto iron = lit("Iron", 0x7d8894, "metal", 0.9f, 0.75f);
  auto table = lit("Table", 0xa0643a, "wood");

  GameObject* floor = part(w, "Floor", Primitive::Box, {0, -0.1f, 2}, {12, 0.2f, 12}, wood);
  // Only the floor and the table top get colliders; the other parts are just drawn. The renderer's
  // ground query, set in env(), comes from app::physicsGround().
  floor->addComponent<BoxCollider>();
  part(w, "BackWall", Primitive::Box, {0, 2, 8}, {12, 4, 0.4f}, brick);
  part(w, "LeftWall", Primitive::Box, {-6, 2, 2}, {0.4f, 4, 12}, brick);
  part(w, "RightWall", Primitive::Box, {6, 2, 2}, {0.4f, 4, 12}, brick);
  // Beams stand at x = -4, 0 and 4. Their backs are at z = 7.8, exactly where the back wall's
  // front face is.
  for (int i = 0; i < 3; ++i)
    part(w, "Beam", Primitive::Box, {-4.0f + 4.0f * float(i), 2, 7.6f}, {0.4f, 4, 0.4f}, darkWood);

  // The forge: a stone block with a glowing mouth, a chimney and a warm light.
  part(w, "Forge", Primitive::Box, {-3.5f, 0.8f, 6.3f}, {2.4f, 1.6f, 2}, stone);
  auto lava = lit("Lava", 0xff8a2a, "lava");
  lava->setEmissionColor(Color::hex(0xff6a10));
  lava->enableKeyword(Material::kEmission);
  // The block's front face is at z = 5.3 and the mouth spans 5.23 to 5.33, so it stands 0.07 proud
  // of the stone instead of being buried in it.
  part(w, "ForgeMouth", Primitive::Box, {-3.5f, 0.85f, 5.28f}, {1.4f, 0.7f, 0.1f}, lava);
  part(w, "Chimney", Primitive::Box, {-3.5f, 2.8f, 6.6f}, {1.2f, 2.4f, 1.2f}, stone);
  GameObject* glow = w.createObject("ForgeLight");
  // Placed in front of the mouth, not inside the block, so that the light reaches the faces turned
  // towards the room.
  glow->transform().setPosition({-3.5f, 1.2f, 4.6f});
  auto* pl = glow->addComponent<Light>();
  pl->type = LightType::Point;
  pl->color = Color::hex(0xff9a40);
  pl->intensity = 1.6f;
  pl->range = 6;

  // The anvil.
  GameObject* anvil = part(w, "AnvilBase", Primitive::Box, {1.8f, 0.35f, 3.2f}, {0.5f, 0.7f, 0.5f}, iron);
  (void)anvil;
  part(w, "AnvilTop", Primitive::Box, {1.8f, 0.8f, 3.2f}, {1.2f, 0.25f, 0.5f}, iron);
  // Turned a quarter about z, the cone lies on its side, so its y scale of 0.5 runs along x.
  part(w, "AnvilHorn", Primitive::Cone, {2.55f, 0.8f, 3.2f}, {0.25f, 0.5f, 0.25f}, iron, nullptr, {0, 0, -90});

  // The table with the stones on it.
  GameObject* top = part(w, "TableTop", Primitive::Box, {-0.6f, 0.9f, 1.4f}, {3, 0.15f, 1.5f}, table);
  top->addComponent<BoxCollider>();
  // The remainder picks the side and the quotient the row: leg 3 stands at x = 0.75, z = 2.0. Legs
  // end at y = 0.84, just inside the top, whose underside is at 0.825.
  for (int i = 0; i < 4; ++i)
    part(w, "TableLeg", Primitive::Box, {-1.95f + 2.7f * float(i % 2), 0.42f, 0.8f + 1.2f * float(i / 2)},
         {0.15f, 0.84f, 0.15f}, darkWood);
  const uint32_t minerals[3] = {0xd9783b, 0xc8d0d8, 0xf2c14e};
  // Two rows of five again: stone 7 is at x = -1.75 + 0.55 * 2 = -0.65 and z = 1.05 + 0.65 = 1.7.
  // The table's surface is at y = 0.975.
  for (int i = 0; i < 10; ++i) {
    Vec3 p(-1.75f + 0.55f * float(i % 5), 1.17f, 1.05f + 0.65f * float(i / 5));
    GameObject* s = part(w, "Stone", Primitive::Sphere, p, {0.42f, 0.36f, 0.4f}, stone);
    // The three colours repeat along the stones, and the second of them is the metallic one:
    // stones 1, 4 and 7 get 0.9, the rest 0.2. The material is created anew for each stone, so
    // there are ten of them for three colours.
    auto mineral = lit("Mineral", minerals[i % 3], "", i % 3 == 1 ? 0.9f : 0.2f, 0.7f);
    part(w, "Mineral", Primitive::Box, {0.18f, 0.2f, -0.1f}, {0.35f, 0.35f, 0.35f}, mineral, s, {20, 35, 10});
  }

  // Barrels and a rack of blades.
  auto band = lit("Band", 0x5d646c, "metal", 0.8f, 0.6f);
  for (int i = 0; i < 3; ++i) {
    GameObject* b = part(w, "Barrel", Primitive::Cylinder, {4.6f, 0.6f, 6.4f - 1.1f * float(i)}, {0.9f, 1.2f, 0.9f},
                         lit("Barrel", 0x9b6136, "wood"));
    // Sizes are multiplied by the barrel's scale: 1.04 * 0.9 = 0.936 wide against the barrel's
    // 0.9. The small excess keeps the band's surface from coinciding with the wood.
    part(w, "BarrelBand", Primitive::Cylinder, {0, 0.3f, 0}, {1.04f, 0.06f, 1.04f}, band, b);
  }
  // An empty, unscaled parent, so the offsets and sizes of the board, blades and hilts are plain
  // world lengths.
  GameObject* rack = w.createObject("Rack");
  rack->transform().setPosition({3.2f, 1.6f, 7.5f});
  part(w, "RackBoard", Primitive::Box, {0, 0, 0}, {3, 0.15f, 0.3f}, darkWood, rack);
  auto steel = lit("Steel", 0xd5dbe1, "metal", 0.95f, 0.85f);
  for (int i = 0; i < 4; ++i) {
    float x = -1.1f + 0.75f * float(i);
    part(w, "Blade", Primitive::Box, {x, -0.75f, -0.2f}, {0.12f, 1.2f, 0.03f}, steel, rack);
    part(w, "Hilt", Primitive::Box, {x, -0.12f, -0.2f}, {0.4f, 0.06f, 0.08f}, darkWood, rack);
  }

  // The smith.
  GameObject* smith = w.createObject("Player");
  smith->transform().setPosition({0.4f, 0, -0.4f});
  part(w, "Body", Primitive::Capsule, {0, 0.9f, 0}, {0.7f, 0.45f, 0.7f}, lit("Shirt", 0x3f7fbf), smith);
  part(w, "Head", Primitive::Sphere, {0, 1.6f, 0}, {0.5f, 0.5f, 0.5f}, lit("Skin", 0xf0c8a0), smith);
  part(w, "Apron", Primitive::Box, {0, 0.85f, 0.33f}, {0.6f, 0.6f, 0.06f}, lit("Leather", 0x6b4226), smith);

  // Sparks from the forge.
  GameObject* sparks = w.createObject("Sparks");
  sparks->transform().setPosition({-3.5f, 1.0f, 5.1f});
  sparks->transform().setEulerAngles({-70, 180, 0});
  auto* ps = sparks->addComponent<ParticleSystem>();
  // With lifetimes between 0.6 and 1.2 seconds, 45 sparks a second settle at about 40 alive. The
  // two seconds run in makeWorld are longer than the longest life, so the count is steady before
  // anything is timed.
  ps->emitRate = 45;
  ps->startLifetime = MinMax(0.6f, 1.2f);
  ps->startSpeed = MinMax(1.5f, 3.0f);
  ps->startSize = MinMax(0.06f, 0.14f);
  ps->gravityScale = 0.3f;
  ps->shapeAngle = 30;
  ps->shapeRadius = 0.3f;
  ps->startColor = MinMaxColor(Color::hex(0xffd27a), Color::hex(0xff8a2a));
  // Alpha ends at zero, so a spark fades out instead of vanishing at the end of its life.
  ps->colorAtEnd = Color(1, 0.3f, 0.1f, 0);
  ps->simulationSpace = SimulationSpace::World;
  auto sparkMat = Material::create("Spark", ShaderKind::Particle, kWhite);
  sparkMat->setBlend(BlendMode::Additive);
  ps->material = sparkMat;
  // A fixed seed keeps the sparks alike from run to run, so timings of different runs compare the
  // same picture.
  ps->randomSeed = 7;

  // The screen canvas: a top bar with money and gems, pause, a progress bar, the action
  // button, the stick and a hint.
  Canvas* c = uiCreateCanvas(w, "HUD");
  GameObject& hud = c->gameObject();
  Image* bar = image(hud, "TopBar", {0.5f, 1}, {0, -90}, {1000, 130}, 0x4a2f22, "rounded");
  // Set after image(), which overwrites the whole colour from the hex value.
  bar->color.a = 0.85f;
  image(bar->gameObject(), "Coin", {0, 0.5f}, {80, 0}, {90, 90}, 0xf2c14e, "coin");
  text(element(bar->gameObject(), "Money", {0, 0.5f}, {250, 0}, {240, 100})->gameObject(), "1 250", 56, 0xfff4e0,
       TextAlign::MiddleLeft);
  image(bar->gameObject(), "Gem", {0.5f, 0.5f}, {20, 0}, {80, 80}, 0x5ec8e6, "gem");
  text(element(bar->gameObject(), "Gems", {0.5f, 0.5f}, {160, 0}, {180, 100})->gameObject(), "36", 56, 0xfff4e0,
       TextAlign::MiddleLeft);
  Image* pause = image(bar->gameObject(), "Pause", {1, 0.5f}, {-80, 0}, {96, 96}, 0xf3e2c7, "circle");
  image(pause->gameObject(), "PauseIcon", {0.5f, 0.5f}, {0, 0}, {56, 56}, 0x4a2f22, "pause");
  pause->gameObject().addComponent<Button>();
  Image* track = image(hud, "Progress", {0.5f, 1}, {0, -210}, {700, 44}, 0x2b1c15, "bar");
  Image* fill = image(track->gameObject(), "Fill", {0.5f, 0.5f}, {0, 0}, {690, 34}, 0xff8a2a, "bar");
  // The fill amount of 0.62 shows 62 percent of the bar; its element keeps the full 690 units.
  fill->type = ImageType::Filled;
  fill->setFillAmount(0.62f);
  Image* sell = image(hud, "Sell", {0.5f, 0}, {200, 190}, {420, 150}, 0x4caf50, "rounded");
  sell->gameObject().addComponent<Button>();
  text(sell->gameObject(), "SELL", 64, 0xffffff);
  Image* stick = image(hud, "Stick", {0, 0}, {230, 230}, {300, 300}, 0xfff4e0, "stick_base");
  image(stick->gameObject(), "Knob", {0.5f, 0.5f}, {0, 0}, {130, 130}, 0xfff4e0, "stick_knob");
  text(element(hud, "Hint", {0.5f, 1}, {0, -300}, {900, 80})->gameObject(), "Break the stones on the table", 44,
       0xfff4e0);
}

// An outdoor course: grass, checkered platforms, striped hazards, a turret, the runner, fog,
// and a sky over half the picture.
void buildCourse(World& w) {
  // Fog starts 25 from the camera and ends at 90. The goal, about 41 away, lies between the two,
  // while the ground runs on to z = 120, beyond the end.
  RenderSettings& rs = w.service<RenderWorld>().settings();
  rs.ambientColor = Color::hex(0xa4b4c8);
  rs.fog = true;
  rs.fogColor = Color::hex(0xcfe3f0);
  rs.fogStart = 25;
  rs.fogEnd = 90;
  // The sky material isn't created here: the settings have to hold one already.
  rs.skybox->setFloat("_Rotation", 40);

  GameObject* camObj = w.createObject("Camera");
  camObj->transform().setPosition({0, 4.5f, -7});
  camObj->transform().lookAt({0, 1.5f, 6});
  auto* mainCam = camObj->addComponent<Camera>();
  mainCam->fieldOfView = 60;
  mainCam->isMain = true;
  GameObject* sun = w.createObject("Sun");
  sun->transform().setEulerAngles({45, -35, 0});
  sun->addComponent<Light>()->color = Color::hex(0xfff4e0);

  part(w, "Ground", Primitive::Box, {0, -0.6f, 40}, {120, 1, 160}, lit("Grass", 0x7cbf4f, "grass"));
  auto checker = lit("Platform", 0xf2e6d0, "checker");
  auto hazard = lit("Hazard", 0xf2b33d, "stripes");
  auto wall = lit("Wall", 0xd98e5a, "brick");
  // Platforms run from z = 2 to 30, 4 apart and 3 long, which leaves gaps of 1, and alternate
  // between x = -0.75 and 0.75. Barriers stand on platforms 1, 4 and 7, pillars by 2 and 5.
  for (int i = 0; i < 8; ++i) {
    float z = 2.0f + 4.0f * float(i);
    part(w, "Platform", Primitive::Box, {float(i % 2) * 1.5f - 0.75f, 0.25f, z}, {3, 0.5f, 3}, checker);
    if (i % 3 == 1) part(w, "Barrier", Primitive::Box, {0, 0.9f, z}, {2.5f, 0.8f, 0.3f}, hazard);
    if (i % 3 == 2) part(w, "Pillar", Primitive::Cylinder, {1.8f, 1.2f, z}, {0.6f, 2.4f, 0.6f}, wall);
  }
  GameObject* turret = part(w, "Turret", Primitive::Cylinder, {-2.5f, 0.8f, 14}, {1, 1.6f, 1},
                            lit("Iron", 0x7d8894, "metal", 0.9f, 0.8f));
  // A quarter turn about x lays the cylinder along z, pointing out of the turret. Its height
  // offset is scaled by the turret: 0.35 * 1.6 = 0.56 above the centre.
  part(w, "Barrel", Primitive::Cylinder, {0, 0.35f, -0.6f}, {0.25f, 0.6f, 0.25f},
       lit("Iron", 0x5d646c, "metal", 0.9f, 0.8f), turret, {90, 0, 0});
  GameObject* runner = part(w, "Player", Primitive::Capsule, {0, 1.1f, 1}, {0.7f, 0.45f, 0.7f}, lit("Shirt", 0x3f7fbf));
  (void)runner;
  part(w, "Goal", Primitive::Cylinder, {0, 0.6f, 34}, {2, 0.2f, 2}, lit("Goal", 0x4caf50));

  Canvas* c = uiCreateCanvas(w, "HUD");
  GameObject& hud = c->gameObject();
  Image* bar = image(hud, "TopBar", {0.5f, 1}, {0, -90}, {1000, 130}, 0x24405c, "rounded");
  bar->color.a = 0.8f;
  text(element(bar->gameObject(), "Level", {0, 0.5f}, {220, 0}, {400, 100})->gameObject(), "Level 4", 56, 0xffffff,
       TextAlign::MiddleLeft);
  Image* heart = image(bar->gameObject(), "Heart", {1, 0.5f}, {-90, 0}, {80, 80}, 0xe0463c, "heart");
  (void)heart;
  Image* stick = image(hud, "Stick", {0, 0}, {230, 230}, {300, 300}, 0xffffff, "stick_base");
  image(stick->gameObject(), "Knob", {0.5f, 0.5f}, {0, 0}, {130, 130}, 0xffffff, "stick_knob");
}

// A true ok covers the context, the renderer and the two worlds built here. The three game worlds
// can still be null then, with why left empty, so their benchmarks test the pointer as well.
struct BenchEnv {
  gl::OffscreenContext context;
  std::unique_ptr<gl::GlRenderer> renderer;
  std::unique_ptr<World> forge, course, game, menu, smithy;
  std::string why;
  bool ok = false;
};

// Creates the world, fills it through the given function and runs it forward, so that particles
// and the like are in full flow. With EF_BENCH_PICTURE=/tmp/out and the suffix -forge.png the
// picture goes to /tmp/out-forge.png; if the drawing fails, no file is written and the world is
// still returned.
std::unique_ptr<World> makeWorld(void (*build)(World&), const char* pictureSuffix, gl::GlRenderer& r) {
  auto w = std::make_unique<World>();
  w->beginBuild();
  build(*w);
  w->endBuild();
  for (int i = 0; i < 120; ++i) w->frame(1.0f / 60.0f);  // two seconds into the run
  if (const char* out = std::getenv("EF_BENCH_PICTURE"); out && *out) {
    std::vector<uint8_t> rgba;
    if (r.renderToPixels(*w, kWidth, kHeight, rgba))
      gl::writePng(std::string(out) + pictureSuffix, kWidth, kHeight, rgba);
  }
  return w;
}

// The real smithy, mid-run: a forge run started and nine seconds of stones falling.
std::unique_ptr<World> makeGameWorld(gl::GlRenderer& r) {
  // Returns null if the setup or the first scene fails; the error text stays local and isn't
  // passed on.
  auto w = std::make_unique<World>();
  char folder[] = "/tmp/emberforge-bench-XXXXXX";
  app::Options opts;
  opts.headless = true;
  // mkdtemp replaces the X's in place, which is why folder is a writable array and not a literal
  // pointer. Each game world gets a new data folder, so it doesn't share saved data with the
  // others.
  opts.dataDir = mkdtemp(folder) ? folder : "";
  opts.scene = "SwordMaking";
  std::string error;
  if (!app::setupGame(*w, opts, false, error) || !app::startFirstScene(*w, opts, error)) return nullptr;
  for (int i = 0; i < 40; ++i) w->frame(1.0f / 60.0f);
  // Static is a global pointer, not tied to this world, so the run is started here, before env()
  // makes any other game world. If it is null, no run starts and the world is returned all the
  // same.
  if (ForgeHandler::Static) ForgeHandler::Static->StartForge();
  for (int i = 0; i < 540; ++i) w->frame(1.0f / 60.0f);
  if (const char* out = std::getenv("EF_BENCH_PICTURE"); out && *out) {
    std::vector<uint8_t> rgba;
    if (r.renderToPixels(*w, kWidth, kHeight, rgba))
      gl::writePng(std::string(out) + "-smithy.png", kWidth, kHeight, rgba);
  }
  return w;
}

// A scene of the game as a returning player sees it (policy and consent answered), one second in.
std::unique_ptr<World> makeSceneWorld(const char* scene) {
  auto w = std::make_unique<World>();
  char folder[] = "/tmp/emberforge-bench-XXXXXX";
  app::Options opts;
  opts.headless = true;
  opts.dataDir = mkdtemp(folder) ? folder : "";
  opts.scene = scene;
  std::string error;
  if (!app::setupGame(*w, opts, false, error)) return nullptr;
  // Both answers have to be stored after setupGame and before startFirstScene, so that they are
  // already in place when the scene starts.
  w->service<Settings>().setInt("Policy", 1);
  w->service<Settings>().setInt("ConsentSet", 1);
  if (!app::startFirstScene(*w, opts, error)) return nullptr;
  for (int i = 0; i < 60; ++i) w->frame(1.0f / 60.0f);
  return w;
}

BenchEnv& env() {
  // Built on the first call and kept to the end of the process, never deleted. A failure is kept
  // too: later calls return the same object with ok false and don't try again.
  static BenchEnv* e = [] {
    auto* b = new BenchEnv;
    if (!b->context.create(b->why)) return b;
    b->renderer = std::make_unique<gl::GlRenderer>();
    b->renderer->setGroundQuery(app::physicsGround());
    if (!b->renderer->ok()) {
      b->why = b->renderer->error();
      return b;
    }
    b->forge = makeWorld(buildForge, "-forge.png", *b->renderer);
    b->course = makeWorld(buildCourse, "-course.png", *b->renderer);
    // These three may come back null without ok being cleared, so that the two scenes above can
    // still be measured when the game's own can't be set up.
    b->game = makeGameWorld(*b->renderer);
    b->menu = makeSceneWorld("0_MainMenu");
    b->smithy = makeSceneWorld("SwordMaking");
    b->ok = true;
    return b;
  }();
  return *e;
}

// Draws one unchanging world again and again, so each iteration has the same work. The benchmark's
// first argument is the sample count, 0 or 4.
void runFrames(benchmark::State& state, World& world) {
  BenchEnv& e = env();
  e.renderer->setOffscreenSamples(int(state.range(0)));
  e.renderer->renderOffscreen(world, kWidth, kHeight);  // build the target outside the timing
  // Waits for the warm-up drawing, so that none of it is charged to the first timed frame.
  glFinish();
  // Adds user and system time of the whole process. Four threads busy for 5 ms each count as 20 ms
  // here, though a clock on the wall shows 5.
  auto cpuSeconds = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  };
  double cpuStart = cpuSeconds();
  for (auto _ : state) {
    e.renderer->renderOffscreen(world, kWidth, kHeight);
    // Drawing calls may return before the work is done; without the wait the loop would time
    // little more than handing over the commands.
    glFinish();
  }
  // Processor time of every thread (the rasteriser's workers included): what a frame costs
  // whatever the number of cores.
  state.counters["cpu_ms"] = (cpuSeconds() - cpuStart) * 1000.0 / double(std::max<int64_t>(1, state.iterations()));
  // Read once after the loop and not divided by the iterations, unlike cpu_ms.
  const gl::RenderStats& s = e.renderer->stats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["instances"] = s.meshInstances;
  state.counters["particles"] = s.particles;
  state.counters["ui_quads"] = s.uiQuads;
}

// The world's frame and the drawing, as the window's loop runs them.
void runGameFrames(benchmark::State& state, World& world) {
  BenchEnv& e = env();
  e.renderer->setOffscreenSamples(int(state.range(0)));
  e.renderer->renderOffscreen(world, kWidth, kHeight);
  glFinish();
  // The world is told the size it will be drawn at before its updates run, so that both work with
  // the same screen.
  world.screen().width = kWidth;
  world.screen().height = kHeight;
  for (auto _ : state) {
    // The update is timed together with the drawing. It advances by a fixed sixtieth of a second
    // however long the frame took, so iteration 60 shows the same moment of the game on a slow
    // machine as on a fast one.
    world.frame(1.0f / 60.0f);
    e.renderer->renderOffscreen(world, kWidth, kHeight);
    glFinish();
  }
  const gl::RenderStats& s = e.renderer->stats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["ui_quads"] = s.uiQuads;
  state.counters["particles"] = s.particles;
}

void BM_ForgeFrame(benchmark::State& state) {
  // Whichever benchmark calls env() first builds all five worlds, but that happens before its
  // timed loop and so isn't measured.
  if (!env().ok) {
    state.SkipWithError(("no OpenGL display: " + env().why).c_str());
    return;
  }
  runFrames(state, *env().forge);
}
// Real time is used because the software driver draws on threads of its own, whose work the
// calling thread's processor time would miss.
BENCHMARK(BM_ForgeFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SwordMakingFrame(benchmark::State& state) {
  // The pointer is tested apart from ok, since the game's setup can fail where the context and
  // renderer work.
  if (!env().ok || !env().game) {
    state.SkipWithError(("no OpenGL display or no game: " + env().why).c_str());
    return;
  }
  runFrames(state, *env().game);
}
BENCHMARK(BM_SwordMakingFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CourseFrame(benchmark::State& state) {
  if (!env().ok) {
    state.SkipWithError(("no OpenGL display: " + env().why).c_str());
    return;
  }
  runFrames(state, *env().course);
}
BENCHMARK(BM_CourseFrame)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainMenuGameFrame(benchmark::State& state) {
  if (!env().ok || !env().menu) {
    state.SkipWithError(("no OpenGL display or no game: " + env().why).c_str());
    return;
  }
  runGameFrames(state, *env().menu);
}
// The argument is needed even with a single value: runGameFrames reads it as the sample count.
BENCHMARK(BM_MainMenuGameFrame)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmithyGameFrame(benchmark::State& state) {
  if (!env().ok || !env().smithy) {
    state.SkipWithError(("no OpenGL display or no game: " + env().why).c_str());
    return;
  }
  // The same scene as BM_SwordMakingFrame, but from makeSceneWorld, which never calls StartForge.
  runGameFrames(state, *env().smithy);
}
BENCHMARK(BM_SmithyGameFrame)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

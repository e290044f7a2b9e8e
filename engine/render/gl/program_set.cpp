/*
 * Builds GLSL source text out of #define lines and shared blocks, and starts the programs made
 * from it without waiting for them. Fixed programs that can wait have a started flag, set as the
 * build starts, so asking again costs nothing. Mesh programs live in a map under the key of their
 * variant and are started on first request. A build's result is read later, through finish() or
 * ok(), so that many can be under way together. An icon bake has to be started before it is
 * finished, since finishing may rebuild from the icon list kept at the start.
 */
#include "engine/render/gl/program_set.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace ef::gl {

// Writes the numbers from the PlainShape enum itself, so the shaders and the C++ side cannot
// disagree when the enum is reordered.
std::string uiShapeDefines() {
  std::string out;
  const std::pair<const char*, PlainShape> shapes[] = {
      {"RECT", PlainShape::Rect},         {"ROUNDED", PlainShape::Rounded}, {"PANEL", PlainShape::Panel},
      {"BAR", PlainShape::Bar},           {"CIRCLE", PlainShape::Circle},   {"RING", PlainShape::Ring},
      {"VIGNETTE", PlainShape::Vignette}, {"GLOW", PlainShape::Glow}};
  for (const auto& [name, shape] : shapes)
    out += "#define SHAPE_" + std::string(name) + " " + std::to_string(int(shape)) + "\n";
  return out;
}

std::string iconLibrary(const std::vector<sprites::Icon>& icons, const std::vector<bool>& leaveOut) {
  // One function per icon, then icon(cell, q, px) choosing among them.
  std::string out;
  for (size_t i = 0; i < icons.size(); ++i) {
    // A skipped icon keeps its index, so the ids of those after it do not shift. A leaveOut
    // shorter than icons leaves out nothing past its end.
    if (i < leaveOut.size() && leaveOut[i]) continue;
    // The shape's text gets its own braces: it may declare names freely, but its result has to be
    // assigned to the outer d, shade and alpha.
    out += "// " + icons[i].name + "\nvec3 icon" + std::to_string(i) +
           "(vec2 q, float px) {\n  float d = 1.0;\n  float shade = 1.0;\n  float alpha = 1.0;\n  {\n" +
           icons[i].shape + "\n  }\n  return vec3(d, shade, alpha);\n}\n";
  }
  out += "vec3 icon(int id, vec2 q, float px) {\n";
  for (size_t i = 0; i < icons.size(); ++i) {
    if (i < leaveOut.size() && leaveOut[i]) continue;
    out += "  if (id == " + std::to_string(i) + ") return icon" + std::to_string(i) + "(q, px);\n";
  }
  // Reached by an id that is unknown or left out; it yields the same three values a shape starts
  // from.
  out += "  return vec3(1.0, 1.0, 1.0);\n}\n";
  return out;
}

std::string meshVariantDefines(const MeshVariant& v) {
  // The clamp only guards the table lookup; TEX_KIND is written from v.kind as it stands, so
  // callers pass a kind already in range, as variant() does.
  std::string period = std::to_string(shaders::kPatternTiles[std::clamp(v.kind, 0, kTextureKinds - 1)].period);
  return "#define TEX_KIND " + std::to_string(v.kind) + "\n#define SHINY " + std::to_string(v.shiny ? 1 : 0) +
         "\n#define POINT_LIGHTS " + std::to_string(v.points) + "\n#define FOG " + std::to_string(v.fog ? 1 : 0) +
         "\n#define TONEMAP " + std::to_string(v.tonemap ? 1 : 0) + "\n#define PATTERN_PERIOD " + period + "\n";
}

void ProgramSet::startFixed() {
  using namespace shaders;
  // The pie fills and the 3D picture's scaling are seldom in a first frame: they wait for a
  // frame that needs them, or for warmUp().
  for (int k = 0; k < kUiPrograms; ++k)
    if (k == kUiFlat || k < kUiRadial) prepareUi(k);
  blob.start("blob", {kFrameBlock, kBlobVertex}, {kFrameBlock, kBlobFragment});
  sprite.start("sprite", {kFrameBlock, kSpriteVertex}, {kFrameBlock, kSpriteFragment});
  patternBake.start("texture bake", {kPatternBakeVertex}, {kCommon, kPatternBakeFragment});
}

// An index out of range or a program already started is ignored, so this can be called every
// frame.
void ProgramSet::prepareUi(int k) {
  using namespace shaders;
  if (k < 0 || k >= kUiPrograms || uiStarted_[k]) return;
  uiStarted_[k] = true;
  // The flat program stands outside the plain and radial ranges and is always kind 3. The others
  // repeat the same kinds in both ranges, which is why the remainder gives the kind.
  int kind = k == kUiFlat ? 3 : k % kUiRadial;
  bool radial = k >= kUiRadial && k != kUiFlat;
  std::string define = "#define UI_KIND " + std::to_string(kind) + "\n#define RADIAL " +
                       std::to_string(radial ? 1 : 0) + "\n" + uiShapeDefines();
  ui[k].start("ui " + std::to_string(k), {define.c_str(), kUiVertex}, {define.c_str(), kUiFragment});
  ui[k].setSampler("uAtlas", kind == 2 ? kGlyphAtlasUnit : kIconAtlasUnit);
}

void ProgramSet::prepareScale() {
  if (scaleStarted_) return;
  scaleStarted_ = true;
  scale.start("scale", {shaders::kScaleVertex}, {shaders::kScaleFragment});  // uPicture: unit 0
}

// Results are dropped here; a mesh variant that failed shows up later as null from mesh().
void ProgramSet::finishStarted() {
  for (ShaderProgram* p : fixed()) (void)p->finish();
  (void)iconBake.finish();
  for (auto& [key, v] : meshes_) (void)v->program.finish();
}

// Each prepare call sets its flag, so the next call moves on to another program and a loop on this
// function comes to an end.
bool ProgramSet::warmUp() {
  for (int k = 0; k < kUiPrograms; ++k)
    if (!uiStarted_[k]) {
      prepareUi(k);
      return true;
    }
  if (!scaleStarted_) {
    prepareScale();
    return true;
  }
  if (!outlineStarted_) {
    prepareOutline();
    return true;
  }
  if (!skyStarted_) {
    prepareSky();  // the sky and the sun's: two, seldom needed apart
    return true;
  }
  return false;
}

void ProgramSet::prepareOutline() {
  if (outlineStarted_) return;
  outlineStarted_ = true;
  hull.start("outline", {shaders::kFrameBlock, shaders::kHullVertex}, {shaders::kFrameBlock, shaders::kHullFragment});
}

void ProgramSet::prepareSky() {
  using namespace shaders;
  if (skyStarted_) return;
  skyStarted_ = true;
  // to_string writes six decimals, so the shader gets a float literal: a period of 8 would give
  // 0.125000.
  std::string cloudTile = "#define CLOUD_TILE_INV " + std::to_string(1.0 / kCloudTile.period) + "\n";
  sky.start("sky", {kSkyVertex}, {cloudTile.c_str(), "#define SUN 0\n", kCommon, kFrameBlock, kSkyFragment});
  skySun.start("sky and sun", {kSkyVertex}, {cloudTile.c_str(), "#define SUN 1\n", kCommon, kFrameBlock, kSkyFragment});
  for (ShaderProgram* p : {&sky, &skySun}) {
    p->setSampler("uClouds", kCloudsUnit);
    p->setSampler("uHills", kHillsUnit);
  }
}

// Stops at the first program that fails, in the order of fixed(), and reports only that one's
// error. The icon bake is not among those checked.
bool ProgramSet::buildFixed(std::string& error) {
  startFixed();
  while (warmUp()) {
  }
  for (ShaderProgram* p : fixed())
    if (!p->finish()) {
      error = p->error();
      return false;
    }
  return true;
}

// The pointers are to members of this object. iconBake is absent because its failure is handled by
// leaving icons out.
std::vector<ShaderProgram*> ProgramSet::fixed() {
  std::vector<ShaderProgram*> out = {&hull, &sky, &skySun, &blob, &sprite, &patternBake, &scale};
  for (ShaderProgram& p : ui) out.push_back(&p);
  return out;
}

namespace {

void startIconBuild(ShaderProgram& p, const std::string& name, const std::vector<sprites::Icon>& icons,
                    const std::vector<bool>& without) {
  using namespace shaders;
  const std::string vertexDefines = "#define UI_KIND 2\n" + uiShapeDefines();
  std::string library = iconLibrary(icons, without);
  p.start(name, {vertexDefines.c_str(), kUiVertex}, {kSdfLibrary, library.c_str(), kIconBakeFragment});
}

}  // namespace

void ProgramSet::startIconBake(const std::vector<sprites::Icon>& icons) {
  // A copy, because finishIconBake() may have to build again after the caller's list is gone.
  iconBakeIcons_ = icons;
  startIconBuild(iconBake, "icon atlas", icons, std::vector<bool>(icons.size(), false));
}

std::vector<bool> ProgramSet::finishIconBake() {
  const std::vector<sprites::Icon>& icons = iconBakeIcons_;
  std::vector<bool> leftOut(icons.size(), false);
  if (iconBake.finish()) return leftOut;
  // One shape that does not compile must not take every icon with it: each is tried alone, and
  // those that fail are left out (they draw as nothing).
  std::vector<ShaderProgram> probes(icons.size());
  // All probes are started before any is waited for. With three icons and a broken second, leftOut
  // becomes false, true, false, and the rebuilt atlas still answers to ids 0 and 2.
  for (size_t i = 0; i < icons.size(); ++i) {
    std::vector<bool> alone(icons.size(), true);
    alone[i] = false;
    startIconBuild(probes[i], "icon '" + icons[i].name + "'", icons, alone);
  }
  for (size_t i = 0; i < icons.size(); ++i) leftOut[i] = !probes[i].finish();
  startIconBuild(iconBake, "icon atlas", icons, leftOut);
  // Shapes that compile alone may still fail together, or the shared code may be at fault; then no
  // icon can be baked and all are reported as left out.
  if (!iconBake.finish()) std::fill(leftOut.begin(), leftOut.end(), true);
  for (size_t i = 0; i < icons.size(); ++i)
    if (leftOut[i]) log::error("RENDER", "icon '", icons[i].name, "' left out: its shape does not compile");
  return leftOut;
}

std::vector<bool> ProgramSet::buildIconBake(const std::vector<sprites::Icon>& icons) {
  startIconBake(icons);
  return finishIconBake();
}

ShaderProgram& ProgramSet::variant(MeshVariant v) {
  // Clamped before the key is made, so out-of-range requests share the slot of the nearest valid
  // variant and the pattern unit below stays in range.
  v.kind = std::clamp(v.kind, 0, kTextureKinds - 1);
  v.points = std::clamp(v.points, 0, shaders::kMaxPointLights);
  // With four lamps at most, kind 3, shiny, 2 lamps, no fog and tonemap give ((7 * 5 + 2) * 2 + 0)
  // * 2 + 1 = 149.
  int key = meshKey(v);
  auto& slot = meshes_[key];
  if (!slot) slot = std::make_unique<Variant>();
  if (!slot->tried) {
    slot->tried = true;  // a variant that fails to build is reported once, then skipped
    std::string defines = meshVariantDefines(v);
    using namespace shaders;
    slot->program.start("mesh " + std::to_string(key), {defines.c_str(), kCommon, kFrameBlock, kMeshVertex},
                        {defines.c_str(), kCommon, kFrameBlock, kMeshFragment});
    slot->program.setSampler("uPattern", kPatternUnit + v.kind);
  }
  return slot->program;
}

void ProgramSet::prepare(const MeshVariant& v) { (void)variant(v); }

ShaderProgram* ProgramSet::mesh(const MeshVariant& v) {
  ShaderProgram& p = variant(v);
  return p.ok() ? &p : nullptr;
}

bool ProgramSet::buildAll(std::string& error) {
  startFixed();
  while (warmUp()) {
  }
  std::vector<MeshVariant> all;
  // Every texture kind with and without the highlight, and every lamp count, fog and roll-off
  // setting on each of those at least once: each block of the body compiles in every company
  // it can meet, without building all 440 combinations.
  for (int kind = 0; kind < kTextureKinds; ++kind)
    for (int shiny = 0; shiny < 2; ++shiny)
      for (int points = 0; points <= shaders::kMaxPointLights; ++points)
        for (int flags = 0; flags < 4; ++flags) {
          // Bit 0 of flags is fog, bit 1 tonemap. No lamps and the most lamps get all four
          // settings, the counts between only both on: 8 + 3 = 11 for each kind and highlight, 242
          // in all.
          if (points != 0 && points != shaders::kMaxPointLights && flags != 3) continue;
          all.push_back({kind, shiny != 0, points, (flags & 1) != 0, (flags & 2) != 0});
          prepare(all.back());
        }
  // Started together, checked once all are under way.
  for (ShaderProgram* p : fixed())
    if (!p->finish()) {
      error = p->error();
      return false;
    }
  for (const MeshVariant& v : all) {
    // Already started above, so this looks up the same program and does not build it again.
    ShaderProgram& p = variant(v);
    if (!p.ok()) {
      error = meshVariantDefines(v) + p.error();
      return false;
    }
  }
  return true;
}

}  // namespace ef::gl

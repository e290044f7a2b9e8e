#include "engine/render/gl/program_set.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace ef::gl {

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
    if (i < leaveOut.size() && leaveOut[i]) continue;
    out += "// " + icons[i].name + "\nvec3 icon" + std::to_string(i) +
           "(vec2 q, float px) {\n  float d = 1.0;\n  float shade = 1.0;\n  float alpha = 1.0;\n  {\n" +
           icons[i].shape + "\n  }\n  return vec3(d, shade, alpha);\n}\n";
  }
  out += "vec3 icon(int id, vec2 q, float px) {\n";
  for (size_t i = 0; i < icons.size(); ++i) {
    if (i < leaveOut.size() && leaveOut[i]) continue;
    out += "  if (id == " + std::to_string(i) + ") return icon" + std::to_string(i) + "(q, px);\n";
  }
  out += "  return vec3(1.0, 1.0, 1.0);\n}\n";
  return out;
}

std::string meshVariantDefines(const MeshVariant& v) {
  std::string period = std::to_string(shaders::kPatternTiles[std::clamp(v.kind, 0, kTextureKinds - 1)].period);
  return "#define TEX_KIND " + std::to_string(v.kind) + "\n#define SHINY " + std::to_string(v.shiny ? 1 : 0) +
         "\n#define POINT_LIGHTS " + std::to_string(v.points) + "\n#define FOG " + std::to_string(v.fog ? 1 : 0) +
         "\n#define TONEMAP " + std::to_string(v.tonemap ? 1 : 0) + "\n#define PATTERN_PERIOD " + period + "\n";
}

bool ProgramSet::buildFixed(std::string& error) {
  using namespace shaders;
  bool ok = true;
  auto check = [&](ShaderProgram& p, bool built) {
    if (!built && ok) error = p.error();
    ok = ok && built;
  };
  for (int k = 0; k < kUiPrograms && ok; ++k) {
    int kind = k == kUiFlat ? 3 : k % kUiRadial;
    bool radial = k >= kUiRadial && k != kUiFlat;
    std::string define = "#define UI_KIND " + std::to_string(kind) + "\n#define RADIAL " +
                         std::to_string(radial ? 1 : 0) + "\n" + uiShapeDefines();
    check(ui[k], ui[k].build("ui " + std::to_string(k), {define.c_str(), kUiVertex}, {define.c_str(), kUiFragment}));
  }
  if (ok) check(hull, hull.build("outline", {kHullVertex}, {kHullFragment}));
  std::string cloudTile = "#define CLOUD_TILE_INV " + std::to_string(1.0 / kCloudTile.period) + "\n";
  if (ok) check(sky, sky.build("sky", {kSkyVertex}, {cloudTile.c_str(), "#define SUN 0\n", kCommon, kSkyFragment}));
  if (ok)
    check(skySun,
          skySun.build("sky and sun", {kSkyVertex}, {cloudTile.c_str(), "#define SUN 1\n", kCommon, kSkyFragment}));
  if (ok) check(blob, blob.build("blob", {kBlobVertex}, {kBlobFragment}));
  if (ok) check(sprite, sprite.build("sprite", {kSpriteVertex}, {kSpriteFragment}));
  if (ok) check(patternBake, patternBake.build("texture bake", {kPatternBakeVertex}, {kCommon, kPatternBakeFragment}));
  return ok;
}

std::vector<bool> ProgramSet::buildIconBake(const std::vector<sprites::Icon>& icons) {
  using namespace shaders;
  std::vector<bool> leftOut(icons.size(), false);
  const std::string vertexDefines = "#define UI_KIND 2\n" + uiShapeDefines();
  auto build = [&](ShaderProgram& p, const std::string& name, const std::vector<bool>& without) {
    std::string library = iconLibrary(icons, without);
    return p.build(name, {vertexDefines.c_str(), kUiVertex}, {kSdfLibrary, library.c_str(), kIconBakeFragment});
  };
  if (build(iconBake, "icon atlas", leftOut)) return leftOut;
  // One shape that does not compile must not take every icon with it: each is tried alone, and
  // those that fail are left out (they draw as nothing).
  for (size_t i = 0; i < icons.size(); ++i) {
    std::vector<bool> alone(icons.size(), true);
    alone[i] = false;
    ShaderProgram probe;
    if (!build(probe, "icon '" + icons[i].name + "'", alone)) leftOut[i] = true;
  }
  if (!build(iconBake, "icon atlas", leftOut)) std::fill(leftOut.begin(), leftOut.end(), true);
  for (size_t i = 0; i < icons.size(); ++i)
    if (leftOut[i]) log::error("RENDER", "icon '", icons[i].name, "' left out: its shape does not compile");
  return leftOut;
}

ShaderProgram& ProgramSet::variant(MeshVariant v) {
  v.kind = std::clamp(v.kind, 0, kTextureKinds - 1);
  v.points = std::clamp(v.points, 0, shaders::kMaxPointLights);
  int key = (((v.kind * 2 + (v.shiny ? 1 : 0)) * (shaders::kMaxPointLights + 1) + v.points) * 2 + (v.fog ? 1 : 0)) * 2 +
            (v.tonemap ? 1 : 0);
  auto& slot = meshes_[key];
  if (!slot) slot = std::make_unique<Variant>();
  if (!slot->tried) {
    slot->tried = true;  // a variant that fails to build is reported once, then skipped
    std::string defines = meshVariantDefines(v);
    slot->program.build("mesh " + std::to_string(key), {defines.c_str(), shaders::kCommon, shaders::kMeshVertex},
                        {defines.c_str(), shaders::kCommon, shaders::kMeshFragment});
  }
  return slot->program;
}

ShaderProgram* ProgramSet::mesh(const MeshVariant& v) {
  ShaderProgram& p = variant(v);
  return p.ok() ? &p : nullptr;
}

bool ProgramSet::buildAll(std::string& error) {
  if (!buildFixed(error)) return false;
  // Every texture kind with and without the highlight, and every lamp count, fog and roll-off
  // setting on each of those at least once: each block of the body compiles in every company
  // it can meet, without building all 440 combinations.
  for (int kind = 0; kind < kTextureKinds; ++kind)
    for (int shiny = 0; shiny < 2; ++shiny)
      for (int points = 0; points <= shaders::kMaxPointLights; ++points)
        for (int flags = 0; flags < 4; ++flags) {
          if (points != 0 && points != shaders::kMaxPointLights && flags != 3) continue;
          MeshVariant v{kind, shiny != 0, points, (flags & 1) != 0, (flags & 2) != 0};
          ShaderProgram& p = variant(v);
          if (!p.ok()) {
            error = meshVariantDefines(v) + p.error();
            return false;
          }
        }
  return true;
}

}  // namespace ef::gl

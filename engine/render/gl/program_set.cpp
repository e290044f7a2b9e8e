#include "engine/render/gl/program_set.hpp"

#include <algorithm>

namespace ef::gl {

std::string meshVariantDefines(int kind, bool shiny, int points) {
  return "#define TEX_KIND " + std::to_string(kind) + "\n#define SHINY " + std::to_string(shiny ? 1 : 0) +
         "\n#define POINT_LIGHTS " + std::to_string(points) + "\n";
}

bool ProgramSet::buildFixed(std::string& error) {
  using namespace shaders;
  bool ok = true;
  auto check = [&](ShaderProgram& p, bool built) {
    if (!built && ok) error = p.error();
    ok = ok && built;
  };
  for (int k = 0; k < kUiPrograms && ok; ++k) {
    std::string define = "#define UI_KIND " + std::to_string(k % kUiRadial) + "\n#define RADIAL " +
                         std::to_string(k >= kUiRadial ? 1 : 0) + "\n";
    check(ui[k], ui[k].build("ui " + std::to_string(k), {define.c_str(), kUiVertex}, {define.c_str(), kUiFragment}));
  }
  if (ok)
    check(iconBake, iconBake.build("icon atlas", {"#define UI_KIND 2\n", kUiVertex},
                                   {kSdfLibrary, kIconLibrary, kIconBakeFragment}));
  if (ok) check(hull, hull.build("outline", {kHullVertex}, {kHullFragment}));
  if (ok) check(sky, sky.build("sky", {kSkyVertex}, {kCommon, kSkyFragment}));
  if (ok) check(blob, blob.build("blob", {kBlobVertex}, {kBlobFragment}));
  if (ok) check(sprite, sprite.build("sprite", {kSpriteVertex}, {kSpriteFragment}));
  return ok;
}

ShaderProgram& ProgramSet::variant(int kind, bool shiny, int points) {
  kind = std::clamp(kind, 0, kTextureKinds - 1);
  points = std::clamp(points, 0, shaders::kMaxPointLights);
  int key = (kind * 2 + (shiny ? 1 : 0)) * (shaders::kMaxPointLights + 1) + points;
  auto& slot = meshes_[key];
  if (!slot) slot = std::make_unique<Variant>();
  if (!slot->tried) {
    slot->tried = true;  // a variant that fails to build is reported once, then skipped
    std::string defines = meshVariantDefines(kind, shiny, points);
    slot->program.build("mesh " + std::to_string(key), {defines.c_str(), shaders::kCommon, shaders::kMeshVertex},
                        {defines.c_str(), shaders::kCommon, shaders::kMeshFragment});
  }
  return slot->program;
}

ShaderProgram* ProgramSet::mesh(int kind, bool shiny, int points) {
  ShaderProgram& p = variant(kind, shiny, points);
  return p.ok() ? &p : nullptr;
}

bool ProgramSet::buildAll(std::string& error) {
  if (!buildFixed(error)) return false;
  for (int kind = 0; kind < kTextureKinds; ++kind)
    for (int shiny = 0; shiny < 2; ++shiny)
      for (int points = 0; points <= shaders::kMaxPointLights; ++points) {
        ShaderProgram& p = variant(kind, shiny != 0, points);
        if (!p.ok()) {
          error = meshVariantDefines(kind, shiny != 0, points) + p.error();
          return false;
        }
      }
  return true;
}

}  // namespace ef::gl

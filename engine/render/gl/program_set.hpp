#pragma once
// ProgramSet: every GL program the renderer draws with. The fixed ones are built up front; the
// mesh programs come in compiled variants (texture kind, shiny, number of point lights) and
// are built the first time a frame needs one, so start-up compiles only a handful.
//
//   ProgramSet p;  p.buildFixed(error)    outline, sky, blob, sprite, UI and texture bakes
//   p.buildIconBake(icons)                the icon atlas's bake from the icons' shapes; which
//                                         icons it had to leave out (their shapes do not compile)
//   p.mesh(v)                             the mesh variant (built now if new); null on failure
//   p.buildAll(error)                     every variant at once (shader checks in tests)
//   meshVariantDefines(v)                 the #define lines in front of the mesh bodies
//   uiShapeDefines()                      SHAPE_ROUNDED ... in front of the UI bodies
//   iconLibrary(icons, leaveOut)          icon(cell, q, px) made of the icons' shapes
//   MeshVariant{kind, shiny, points, fog, tonemap}, kTextureKinds, kMaxPointLights

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/shader_program.hpp"
#include "engine/render/gl/shader_sources.hpp"
#include "engine/render/gl/ui_batch.hpp"
#include "engine/ui/sprites.hpp"

namespace ef::gl {

inline constexpr int kTextureKinds = 11;  // none + knownTextureKinds()

// What a mesh program computes: the texture kind (0 none), the specular highlight, how many
// lamps, the distance fog and the highlight roll-off.
struct MeshVariant {
  int kind = 0;
  bool shiny = false;
  int points = 0;
  bool fog = false;
  bool tonemap = true;
};

[[nodiscard]] std::string meshVariantDefines(const MeshVariant& v);
[[nodiscard]] std::string uiShapeDefines();
[[nodiscard]] std::string iconLibrary(const std::vector<sprites::Icon>& icons, const std::vector<bool>& leaveOut);

class ProgramSet {
 public:
  bool buildFixed(std::string& error);
  std::vector<bool> buildIconBake(const std::vector<sprites::Icon>& icons);
  [[nodiscard]] ShaderProgram* mesh(const MeshVariant& v);
  bool buildAll(std::string& error);

  ShaderProgram hull, sky, skySun, blob, sprite, iconBake, patternBake;  // skySun: with the sun's disc and glow
  ShaderProgram ui[kUiPrograms];

 private:
  ShaderProgram& variant(MeshVariant v);
  struct Variant {
    ShaderProgram program;
    bool tried = false;
  };
  std::unordered_map<int, std::unique_ptr<Variant>> meshes_;
};

}  // namespace ef::gl

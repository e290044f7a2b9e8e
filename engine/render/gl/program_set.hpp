#pragma once
// ProgramSet: every GL program the renderer draws with. The fixed ones are built up front; the
// mesh programs come in compiled variants (texture kind, shiny, number of point lights) and
// are built the first time a frame needs one, so start-up compiles only a handful.
//
//   ProgramSet p;  p.buildFixed(error)    outline, sky, blob, sprite, UI and icon bake
//   p.mesh(kind, shiny, points)           the mesh variant (built now if new); null on failure
//   p.buildAll(error)                     every variant at once (shader checks in tests)
//   meshVariantDefines(kind, shiny, points)   the #define lines in front of the mesh bodies
//   kTextureKinds, kMaxPointLights

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/gl/shader_program.hpp"
#include "engine/render/gl/shader_sources.hpp"
#include "engine/render/gl/ui_batch.hpp"

namespace ef::gl {

inline constexpr int kTextureKinds = 11;  // none + knownTextureKinds()

[[nodiscard]] std::string meshVariantDefines(int kind, bool shiny, int points);

class ProgramSet {
 public:
  bool buildFixed(std::string& error);
  [[nodiscard]] ShaderProgram* mesh(int kind, bool shiny, int points);
  bool buildAll(std::string& error);

  ShaderProgram hull, sky, blob, sprite, iconBake;
  ShaderProgram ui[kUiPrograms];

 private:
  ShaderProgram& variant(int kind, bool shiny, int points);
  struct Variant {
    ShaderProgram program;
    bool tried = false;
  };
  std::unordered_map<int, std::unique_ptr<Variant>> meshes_;
};

}  // namespace ef::gl

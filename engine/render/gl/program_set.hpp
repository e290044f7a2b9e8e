#pragma once
// ProgramSet: every GL program the renderer draws with. The fixed ones are started up front; the
// mesh programs come in compiled variants (texture kind, shiny, number of point lights) and
// are started once a frame needs one, so start-up compiles only a handful. Programs started
// together build side by side (ShaderProgram::start); each is waited for when first used.
//
//   ProgramSet p;  p.startFixed()         the UI's plain ones, blob, sprite and texture bake
//   p.prepareOutline(), p.prepareSky(),   the outline shell's, the sky's, a UI program (the pie
//   p.prepareUi(k), p.prepareScale()      fills' are not started up front) and the 3D picture's
//                                         scaling, once a frame needs them
//   p.finishStarted()                     waits for every program started so far (a frame's one
//                                         wait: its draws then queue behind the builds)
//   p.warmUp()                            starts one fixed program no frame asked for yet (later
//                                         frames build them one at a time); false once none is left
//   p.buildFixed(error)                   all of the fixed ones, waited for and checked
//   p.startIconBake(icons) / finishIconBake()   the icon atlas's bake from the icons' shapes;
//                                         which icons it had to leave out (their shapes do not
//                                         compile); buildIconBake(icons) does both
//   p.prepare(v)                          starts the mesh variant's build if it is new
//   p.mesh(v)                             the mesh variant (built now if new); null on failure
//   p.buildAll(error)                     every variant at once (shader checks in tests)
//   meshVariantDefines(v)                 the #define lines in front of the mesh bodies
//   uiShapeDefines()                      SHAPE_ROUNDED ... in front of the UI bodies
//   iconLibrary(icons, leaveOut)          icon(cell, q, px) made of the icons' shapes
//   MeshVariant{kind, shiny, points, fog, tonemap}, kTextureKinds, kMaxPointLights
//   meshKey(v) / meshVariant(key)         a variant as one number (draws are grouped by it)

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

// Texture units. Unit 0 is for uploads and passing work; each of the others holds one texture
// for good, and the programs' samplers are pointed at them once, when they are built.
inline constexpr int kPatternUnit = 0;  // + the texture kind (1 to 10)
inline constexpr int kCloudsUnit = 11;
inline constexpr int kHillsUnit = 12;
inline constexpr int kIconAtlasUnit = 13;
inline constexpr int kGlyphAtlasUnit = 14;

// What a mesh program computes: the texture kind (0 none), the specular highlight, how many
// lamps, the distance fog and the highlight roll-off.
struct MeshVariant {
  int kind = 0;
  bool shiny = false;
  int points = 0;
  bool fog = false;
  bool tonemap = true;
};

[[nodiscard]] constexpr int meshKey(const MeshVariant& v) {
  return (((v.kind * 2 + (v.shiny ? 1 : 0)) * (shaders::kMaxPointLights + 1) + v.points) * 2 + (v.fog ? 1 : 0)) * 2 +
         (v.tonemap ? 1 : 0);
}
[[nodiscard]] constexpr MeshVariant meshVariant(int key) {
  MeshVariant v;
  v.tonemap = key % 2 != 0;
  v.fog = (key / 2) % 2 != 0;
  v.points = (key / 4) % (shaders::kMaxPointLights + 1);
  v.shiny = (key / 4 / (shaders::kMaxPointLights + 1)) % 2 != 0;
  v.kind = key / 4 / (shaders::kMaxPointLights + 1) / 2;
  return v;
}

[[nodiscard]] std::string meshVariantDefines(const MeshVariant& v);
[[nodiscard]] std::string uiShapeDefines();
[[nodiscard]] std::string iconLibrary(const std::vector<sprites::Icon>& icons, const std::vector<bool>& leaveOut);

class ProgramSet {
 public:
  void startFixed();
  void prepareOutline();
  void prepareSky();
  void prepareUi(int k);
  void prepareScale();
  void finishStarted();
  bool warmUp();
  bool buildFixed(std::string& error);
  void startIconBake(const std::vector<sprites::Icon>& icons);
  std::vector<bool> finishIconBake();
  std::vector<bool> buildIconBake(const std::vector<sprites::Icon>& icons);
  void prepare(const MeshVariant& v);
  [[nodiscard]] ShaderProgram* mesh(const MeshVariant& v);
  bool buildAll(std::string& error);

  ShaderProgram hull, sky, skySun, blob, sprite, iconBake, patternBake;  // skySun: with the sun's disc and glow
  ShaderProgram scale;                                                   // the 3D picture scaled up
  ShaderProgram ui[kUiPrograms];

 private:
  ShaderProgram& variant(MeshVariant v);
  std::vector<ShaderProgram*> fixed();
  std::vector<sprites::Icon> iconBakeIcons_;  // the icons of the bake started last
  bool outlineStarted_ = false, skyStarted_ = false, scaleStarted_ = false;
  bool uiStarted_[kUiPrograms] = {};
  struct Variant {
    ShaderProgram program;
    bool tried = false;
  };
  std::unordered_map<int, std::unique_ptr<Variant>> meshes_;
};

}  // namespace ef::gl

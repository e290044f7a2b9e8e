#pragma once
// GLSL bodies of every program the drawing back end builds. Each is written once, within what
// both GLSL 3.30 core and GLSL ES 3.00 accept (explicit float literals, no implicit int/float
// mixing, layout locations on vertex inputs and the fragment output); the version line comes
// from glslVersionHeader() at build time.
//
//   shaders::kCommon                       hashing, value noise, colour-space helpers
//   shaders::kFrameBlock                   the camera and lighting every 3D program reads
//                                          (a uniform block at kFrameBinding)
//   shaders::kPatternBakeVertex / kPatternBakeFragment   a surface texture's repeating tile
//   shaders::kMeshVertex / kMeshFragment   lit and unlit meshes, instanced, with the baked
//                                          surface textures
//   shaders::kHullVertex / kHullFragment   the outline marker: an enlarged back-face shell
//   shaders::kSkyVertex / kSkyFragment     full-screen procedural sky behind everything
//   shaders::kScaleVertex / kScaleFragment the 3D part drawn at a lower resolution, scaled up
//   shaders::kBlobVertex / kBlobFragment   soft ground shadows
//   shaders::kSpriteVertex / kSpriteFragment  camera-facing particle and glow quads
//   shaders::kUiVertex / kUiFragment       UI shapes (signed distances), icons and text (atlases)
//   shaders::kSdfLibrary, kIconBakeFragment   the icons, drawn once into an atlas (with the
//                                          icons' own shapes between them, iconLibrary())
//
// Texture kinds in the mesh shader follow knownTextureKinds() (1-based, 0 = none). A UI vertex
// carries its plain shape (a PlainShape), its icon's cell in the atlas (its index among the
// icons), or kUiTextSprite for glyphs.

namespace ef::gl::shaders {

inline constexpr int kUiTextSprite = 100;
inline constexpr int kIconCell = 128;  // texels per icon in the icon atlas
inline constexpr int kIconColumns = 8;
inline constexpr int kIconAtlasSize = 1024;
inline constexpr int kMaxPointLights = 4;
inline constexpr int kFrameBinding = 0;  // the uniform buffer binding of kFrameBlock

// Each texture kind's tile (knownTextureKinds(), 1-based): metres it spans and texels across.
struct PatternTile {
  float period;
  int size;
};
inline constexpr PatternTile kPatternTiles[11] = {{1, 0},   {4, 1024}, {2, 512}, {1, 512}, {2, 512}, {2, 512},
                                                  {2, 512}, {2, 512},  {2, 512}, {1, 512}, {5, 512}};
// The sky's baked noise (units of its cloud plane) and its hills (texels once around).
inline constexpr PatternTile kCloudTile = {16, 1024};
inline constexpr int kHillTexels = 2048;

extern const char* const kCommon;
extern const char* const kFrameBlock;
extern const char* const kPatternBakeVertex;
extern const char* const kPatternBakeFragment;
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kHullVertex;
extern const char* const kHullFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kScaleVertex;
extern const char* const kScaleFragment;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kSdfLibrary;
extern const char* const kIconBakeFragment;

}  // namespace ef::gl::shaders

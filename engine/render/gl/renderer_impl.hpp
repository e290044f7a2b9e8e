#pragma once
// The renderer's private state and the helpers its parts share (gl_renderer.cpp and the
// renderer_*.cpp files next to it); nothing outside engine/render/gl includes this.
//
//   GlRenderer::Impl          GPU objects, the per-frame gathering and every pass
//   Instance, MeshDraw, ...   GPU data layouts of the instanced mesh, sprite and blob streams
//   linear(c), toByte(v), offsetPtr(bytes)
//
// Where each part lives:
//   gl_renderer.cpp         the public calls, set-up and tear-down, the frame's order
//   renderer_buffers.cpp    meshes on the GPU, quad indices, instance streams, draw calls
//   renderer_gather.cpp     what a frame draws: instances, lights, shadows, glows
//   renderer_passes.cpp     one camera: opaque meshes, outline shells, sky, shadows, blended
//                           meshes, particles
//   renderer_ui.cpp         the glyph and icon atlases, the UI pass
//   renderer_offscreen.cpp  offscreen targets, read back and screenshots

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/geometry/mesh.hpp"
#include "engine/render/color.hpp"
#include "engine/render/gl/blob_shadows.hpp"
#include "engine/render/gl/font_atlas.hpp"
#include "engine/render/gl/gl_api.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/program_set.hpp"
#include "engine/render/gl/shader_program.hpp"
#include "engine/render/gl/shader_sources.hpp"
#include "engine/render/gl/ui_batch.hpp"

namespace ef {
class Camera;
class Material;
class MeshRenderer;
class RenderWorld;
}  // namespace ef

namespace ef::gl {

// ---------------------------------------------------------------- small helpers

// The shaders' gamma 2 (see kCommon).
inline Vec3 linear(const Color& c) {
  Vec3 v(std::max(c.r, 0.0f), std::max(c.g, 0.0f), std::max(c.b, 0.0f));
  return v * v;
}

inline uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

inline void* offsetPtr(size_t bytes) { return reinterpret_cast<void*>(bytes); }

// ---------------------------------------------------------------- GPU data layouts

struct Instance {
  float model[16];
  float color[4];
  float emission[4];
  float tex[4];      // kind, offset u, offset v, lit
  float surface[4];  // scale u, scale v, metallic, smoothness
  float rim[4];      // colour, strength (meshes) or width in pixels (outline shell)
};
static_assert(sizeof(Instance) == 36 * sizeof(float));
constexpr int kInstanceVec4s = 9;

struct SpriteVertex {
  float pos[3];
  float uvSoft[3];
  uint8_t color[4];
};

struct BlobVertex {
  float pos[3];
  float uvAlpha[3];
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  uint64_t hash = 0;
  uint64_t lastFrame = 0;
};

enum class Pass { Opaque, Transparent, Additive };

struct MeshDraw {
  GpuMesh* mesh = nullptr;
  int kind = 0;  // which mesh program: texture kind * 2 + shiny
  bool flipped = false;
  Pass pass = Pass::Opaque;
  Vec3 center{0};
  float depth = 0;  // squared distance from the main camera
  Instance inst{};
};

struct SpriteRun {
  size_t firstQuad = 0;
  size_t quads = 0;
  bool additive = false;
};

// ---------------------------------------------------------------- the renderer's state

struct GlRenderer::Impl {
  std::string error;
  bool ready = false;
  RenderStats stats;
  int offscreenSamples = 4;
  GroundQuery groundQuery;
  uint64_t frame = 0;

  ProgramSet programs;
  ShaderProgram& hull = programs.hull;
  ShaderProgram& sky = programs.sky;
  ShaderProgram& blob = programs.blob;
  ShaderProgram& sprite = programs.sprite;
  ShaderProgram& iconBake = programs.iconBake;
  ShaderProgram (&ui)[kUiPrograms] = programs.ui;
  GLuint iconAtlas = 0;
  GpuMesh primitives[7];
  std::unordered_map<const Mesh*, GpuMesh> custom;

  GLuint instanceVbo = 0, transparentVbo = 0;
  GLuint quadEbo = 0;
  size_t quadCapacity = 0;
  GLuint emptyVao = 0;
  GLuint spriteVao = 0, spriteVbo = 0;
  GLuint blobVao = 0, blobVbo = 0;
  GLuint uiVao = 0, uiVbo = 0;
  GLuint atlasTex = 0;
  int atlasTexSize = 0;
  uint64_t atlasGeneration = 0;
  FontAtlas fonts;

  // Offscreen target.
  GLuint fbo = 0, colorRb = 0, depthRb = 0, resolveFbo = 0, resolveRb = 0;
  int targetW = 0, targetH = 0, targetSamples = 0;

  // Per-frame gathering.
  std::vector<MeshDraw> opaque, blended, hulls;
  std::vector<Instance> upload;
  std::vector<BlobShadow> shadows;
  std::vector<BlobVertex> blobVerts;
  std::vector<SpriteVertex> spriteVerts;
  std::vector<SpriteRun> spriteRuns;
  std::vector<std::pair<Vec3, Color>> glows;  // centre, colour and radius in alpha
  std::vector<float> glowRadius;
  UiBatch uiScreen, uiWorld;
  struct Lighting {
    Vec3 lightDir{0, 1, 0};
    Vec3 lightColor{0};
    bool hasSun = false;
    Vec3 ambSky{0}, ambGround{0}, envTop{0}, envBottom{0};
    Vec4 pointPos[shaders::kMaxPointLights]{};
    Vec4 pointColor[shaders::kMaxPointLights]{};
    int pointCount = 0;
    Vec4 fog{0};
    Vec3 fogColor{0};
  } light;
  size_t opaqueBase = 0, hullBase = 0;
  float time = 0;  // game seconds, for textures that drift

  bool init();
  void destroy();
  GpuMesh makeMesh(const Mesh& m);
  void freeMesh(GpuMesh& g);
  GpuMesh* meshFor(const MeshRenderer& r);
  void ensureQuadIndices(size_t quads);
  void pointInstances(GLuint buffer, size_t first);
  void draw(GLenum mode, GLsizei count, GLenum type, size_t indexOffset, GLsizei instances);

  void gather(World& world, RenderWorld* rw);
  void gatherLighting(RenderWorld* rw);
  void drawCamera(RenderWorld* rw, Camera& cam, bool first, int fbh);
  // Draws runs of one mesh (and, for meshes, one texture kind) as instanced calls; a null
  // program means each run picks the mesh program of its texture kind.
  void drawMeshes(const std::vector<MeshDraw>& list, size_t base, ShaderProgram* fixed, const Mat4& viewProj,
                  const Vec3& eye);
  bool useMeshProgram(int kind, const Mat4& viewProj, const Vec3& eye);
  void drawSky(RenderWorld* rw, const Mat4& view, const Mat4& proj);
  void drawBlobs(const Mat4& viewProj);
  void drawBlended(Camera& cam, const Mat4& viewProj);
  void drawSprites(RenderWorld* rw, Camera& cam, const Mat4& viewProj);
  void drawUi(UiBatch& batch, const Mat4& proj, bool depthTest);
  void syncAtlas();
  void bakeIcons();
  bool ensureTarget(int w, int h);
};

}  // namespace ef::gl

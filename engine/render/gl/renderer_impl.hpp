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
//   renderer_frame.cpp      how a frame reaches its framebuffer: straight, scaled or
//                           multisampled, or reusing what held still; the drawing targets
//   renderer_buffers.cpp    meshes on the GPU, quad indices, instance streams, draw calls
//   renderer_gather.cpp     what a frame draws: instances (and what their pixels need),
//                           lights, shadows, glows
//   renderer_textures.cpp   the surface textures, baked on first use
//   renderer_passes.cpp     one camera: opaque meshes, outline shells, sky, shadows, blended
//                           meshes, particles
//   renderer_ui.cpp         the glyph and icon atlases, the UI pass
//   renderer_offscreen.cpp  offscreen targets, read back and screenshots

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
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
  float lamps[4];    // the lamps that reach it (indices into the frame's lamps)
};
static_assert(sizeof(Instance) == 40 * sizeof(float));
constexpr int kInstanceVec4s = 10;

// The frame's uniform block (kFrameBlock, std140: every member a vec4 or a mat4).
struct FrameBlock {
  float viewProj[16];
  float camPos[4];      // w: game seconds
  float camForward[4];  // w: world size of a pixel at unit depth
  float lightDir[4];
  float lightColor[4];
  float ambSky[4];
  float ambGround[4];
  float envTop[4];
  float envBottom[4];
  float pointPos[4][4];
  float pointColor[4][4];
  float fog[4];
  float fogColor[4];
  float veil[4];  // the screen UI's full-screen layers: rgb, keep
};
static_assert(sizeof(FrameBlock) == (16 + 19 * 4) * sizeof(float));

struct SpriteVertex {
  float pos[3];
  float uvSoft[3];
  uint8_t color[4];
};

struct BlobVertex {
  float pos[3];
  float uvAlpha[3];
};

// Round things (blob shadows, glows, particles) are drawn as octagons around their circle rather
// than squares: a sixth fewer pixels to shade, none of them inside the circle lost.
inline constexpr int kOctagonCorners = 8;
inline constexpr int kOctagonIndices = 18;  // a fan of six triangles
// The corners of the octagon around the unit circle (x, y), in order round it.
[[nodiscard]] const std::array<Vec2, kOctagonCorners>& octagon();

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  uint64_t hash = 0;
  uint64_t lastFrame = 0;
  // One vertex array per run of instances drawn from this mesh in a camera's pass (the k-th
  // run uses the k-th), each remembering where its instance stream points: a picture laid out
  // as the last one sets no pointers at all.
  struct Slot {
    GLuint vao = 0;
    GLuint buffer = 0;
    size_t first = size_t(-1);
  };
  std::vector<Slot> slots;
  size_t slotsUsed = 0;
  uint64_t slotsPass = 0;
};

enum class Pass { Opaque, Transparent, Additive };

struct MeshDraw {
  GpuMesh* mesh = nullptr;
  const void* source = nullptr;  // the renderer it comes from, and which of its parts
  int part = 0;
  int key = 0;  // meshKey() of the program variant its pixels need
  MeshVariant variant;
  float radius = 0;  // of a sphere around it, from center
  bool flipped = false;
  Pass pass = Pass::Opaque;
  Vec3 center{0};
  float depth = 0;     // squared distance from the main camera
  bool large = false;  // large in the main camera's view (drawn after the small ones)
  float farSide = 0;   // distance from the main camera to the far side of its sphere
  Instance inst{};
};

struct SpriteRun {
  size_t first = 0;  // octagons
  size_t count = 0;
  bool additive = false;
};

// A rectangle of framebuffer pixels, [x0, x1) x [y0, y1); empty when x1 <= x0 or y1 <= y0.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  [[nodiscard]] bool empty() const { return x1 <= x0 || y1 <= y0; }
  [[nodiscard]] long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
  void add(const PixelRect& r) {
    if (r.empty()) return;
    if (empty()) {
      *this = r;
      return;
    }
    x0 = std::min(x0, r.x0);
    y0 = std::min(y0, r.y0);
    x1 = std::max(x1, r.x1);
    y1 = std::max(y1, r.y1);
  }
  [[nodiscard]] PixelRect clipped(int w, int h) const {
    return {std::max(x0, 0), std::max(y0, 0), std::min(x1, w), std::min(y1, h)};
  }
};

// A few rectangles of framebuffer pixels to draw again. One that overlaps another (or would
// grow it little) merges with it; there are never more than kMostRects, each costing a pass.
struct DirtyRegion {
  static constexpr size_t kMostRects = 4;
  std::vector<PixelRect> rects;
  void add(PixelRect r);
  [[nodiscard]] long long area() const {
    long long a = 0;
    for (const PixelRect& r : rects) a += r.area();
    return a;
  }
  [[nodiscard]] bool empty() const { return rects.empty(); }
};

// A framebuffer of the renderer's own: colour (a texture, or a multisampled buffer) and a depth
// and stencil buffer of its own or borrowed from another target.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0, samples = 0;
  bool ownsDepth = true;
  [[nodiscard]] bool matches(int width, int height, int s) const {
    return fbo && w == width && h == height && samples == s;
  }
};
// Single-sampled targets get a colour texture (linear filtering, for scaling); a borrowed depth
// buffer must have the same size and samples.
bool makeTarget(Target& t, int w, int h, int samples, GLuint borrowedDepth = 0);
void freeTarget(Target& t);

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
  ShaderProgram& skyPlain = programs.sky;
  ShaderProgram& skySun = programs.skySun;
  ShaderProgram& blob = programs.blob;
  ShaderProgram& sprite = programs.sprite;
  ShaderProgram& iconBake = programs.iconBake;
  ShaderProgram& patternBake = programs.patternBake;
  ShaderProgram (&ui)[kUiPrograms] = programs.ui;
  GLuint iconAtlas = 0;
  int iconAtlasHeight = shaders::kIconAtlasSize;  // only the rows of cells that hold icons
  uint64_t iconsBaked = 0;                        // sprites::iconsVersion() the atlas was drawn from
  uint64_t iconsStarted = 0;                      // ... and the one the bake program was started for
  GpuMesh primitives[7];
  std::unordered_map<const Mesh*, GpuMesh> custom;

  GLuint instanceVbo = 0, transparentVbo = 0;
  GLuint frameUbo = 0;  // the frame's uniform block (FrameBlock), filled for each camera
  // The textures that keep a unit of their own (program_set.hpp) are bound there again only
  // after another renderer on the context bound its own, or this one made new ones.
  uint64_t id = 0;
  bool unitsStale = true;
  GLuint quadEbo = 0;
  size_t quadCapacity = 0;
  GLuint octagonEbo = 0;  // the sprites' and blob shadows' octagons
  size_t octagonCapacity = 0;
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
  bool offscreenPass = false;  // renderOffscreen: straight into that target, nothing reused

  // How render() puts the 3D part on screen (renderer_frame.cpp).
  float worldScale = 1;
  int worldSamples = 0;
  bool reuseFrames = true;
  bool software = false;
  Target worldTarget, worldResolve;  // the 3D part when scaled or multisampled
  // What the last frame drew, piece by piece, to tell where this one differs from it.
  struct DrawRecord {
    uint64_t hash = 0;
    PixelRect footprint;
    uint64_t frame = 0;
  };
  struct Reuse {
    Target composed;  // the last frame, with a depth buffer of its own
    bool composedValid = false;
    uint64_t scene = 0;                              // the camera, the lights, the sky, the size: all of the picture
    bool haveLast = false;                           // the records below hold the last frame
    std::unordered_map<uint64_t, DrawRecord> draws;  // by source and part
    std::vector<std::pair<uint64_t, PixelRect>> sprites;  // glows and blob shadows, in order
    PixelRect lastMoving;                                 // where the last frame's particles were
    std::vector<UiVertex> lastUi;
    std::vector<UiRun> lastUiRuns;
    int framesUnused = 0;  // the target goes back to the driver after a while
  } reuse;
  PixelRect movingRect;  // where this frame's particles are (framebuffer pixels)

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
  struct UiUniforms {
    Mat4 proj{1};
    Vec2 atlasSize{0};
    bool valid = false;
  } uiSent[kUiPrograms];  // what each UI program was last sent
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
  float time = 0;                       // game seconds, for textures that drift
  int frameW = 1, frameH = 1;           // the framebuffer being drawn, pixels
  const Camera* flagsCamera = nullptr;  // the camera the draws' fog was judged from
  bool fogEverywhere = false;           // drawing for another camera: fog on every draw
  // Whether the sky showed at all, asked of the driver as it drew it and read a frame later
  // (never waited for): a sky that everything in front hid is left out while the view holds
  // still, and tried again now and then (a room's walls hide it for good; its full-screen pass
  // would cost a software driver as much as a screen of shading, all of it turned away).
  struct SkyWatch {
    GLuint query = 0;
    struct Seen {
      Mat4 view{0};
      const void* camera = nullptr;
      const void* world = nullptr;
      size_t opaqueDraws = 0;  // a scene that changed (loaded, an object come or gone) shows anew
      bool operator==(const Seen& o) const = default;
    };
    bool pending = false;  // a question under way
    Seen asked;            // what it was asked of
    bool hidden = false;   // the last answer: nothing of it showed ...
    Seen hiddenIn;         // ... there
    int leftOut = 0;       // frames left out since that answer
  } skyWatch;
  static constexpr int kSkyRetry = 30;
  GLuint patterns[kTextureKinds] = {};  // the baked surface textures, made on first use
  GLuint cloudsTex = 0, hillsTex = 0;   // the sky's, made with its first frame

  // Sample counting and pass timing (setSampleCounting, setPassTiming): each pass adds what
  // it wrote, and the processor time it took, to its own figures.
  bool countSamples = false;
  bool timePasses = false;
  GLuint sampleQuery = 0;
  struct Counted {
    Impl& m;
    long long* into;
    double* ms;
    std::clock_t began = 0;
    Counted(Impl& impl, long long& samples, double& cpuMs);
    ~Counted();
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
  };

  bool init();
  void destroy();
  GpuMesh makeMesh(const Mesh& m);
  void freeMesh(GpuMesh& g);
  GpuMesh* meshFor(const MeshRenderer& r);
  GpuMesh* customMesh(const Mesh& m);  // uploaded on first use and whenever its content changes
  void ensureQuadIndices(size_t quads);
  void ensureOctagonIndices(size_t octagons);
  void pointInstances(GLuint buffer, size_t first);
  // Binds a vertex array of the mesh whose instance stream starts at `first` in `buffer`.
  void bindInstanced(GpuMesh& mesh, GLuint buffer, size_t first);
  uint64_t meshPass = 0;  // counts cameras drawn: each starts the meshes' slots over
  void draw(GLenum mode, GLsizei count, GLenum type, size_t indexOffset, GLsizei instances);

  void gather(World& world, RenderWorld* rw);
  void gatherLighting(RenderWorld* rw);
  void drawFrame(GLuint dest, int fbw, int fbh, RenderWorld* rw, const std::vector<Camera*>& cams);
  void drawCameras(RenderWorld* rw, const std::vector<Camera*>& cams, int fbh);
  void drawCamera(RenderWorld* rw, Camera& cam, bool first, int fbh);
  // Where this frame differs from the last (framebuffer pixels; the whole picture when the
  // camera, the lights or the sky changed); records this frame for the next.
  DirtyRegion changedSince(RenderWorld* rw, Camera& cam, int fbw, int fbh);
  bool tryReuse(GLuint dest, int fbw, int fbh, RenderWorld* rw, Camera& cam);
  // The 3D picture drawn at a lower resolution, filtered up over the bound framebuffer.
  void drawScaled(const Target& picture);
  void freeReuse();
  // Draws runs of one mesh (and, for meshes, one program variant) as instanced calls; a null
  // program means each run picks the mesh program of its variant.
  void drawMeshes(const std::vector<MeshDraw>& list, size_t base, ShaderProgram* fixed);
  ShaderProgram* useMeshProgram(int key);  // null when the variant cannot be built
  void sendFrameBlock(const Camera& cam, const Mat4& viewProj, int fbh);
  void bindFixedTextures();
  void bakePatterns(bool withSky);  // the textures this frame uses (the sky's too), baked if new
  // Whether a bake can draw into a texture of this format, asked of the driver once: the
  // answer waits for it to finish all that went before, so it is asked before the bakes draw.
  bool canDrawInto(GLenum format);
  std::vector<std::pair<GLenum, bool>> drawableFormats;
  void drawSky(RenderWorld* rw, const Mat4& view, const Mat4& proj);
  void drawBlobs();
  void drawBlended(Camera& cam);
  // Glows and particles; buildSprites also notes in movingRect where the particles are on a
  // w x h framebuffer.
  void buildSprites(RenderWorld* rw, Camera& cam, const Mat4& viewProj, int w, int h);
  void drawBuiltSprites();
  // Quads from `fromQuad` on (an opaque layer over the whole screen hides those before it).
  void drawUi(UiBatch& batch, const Mat4& proj, bool depthTest, size_t fromQuad = 0);
  // The screen UI's opaque quads into the depth buffer, nearer than anything: the world under
  // them is turned away by the depth test instead of shaded and painted over.
  void drawOccluders();
  void syncAtlas();
  void bakeIcons();
  bool ensureTarget(int w, int h);
};

}  // namespace ef::gl

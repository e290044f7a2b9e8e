#include "engine/render/gl/gl_renderer.hpp"

// Section index: GPU buffers and meshes, frame gathering (instances, lights, shadows, sprites),
// the camera pass, the UI pass, offscreen targets and screenshots.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/blob_shadows.hpp"
#include "engine/render/gl/font_atlas.hpp"
#include "engine/render/gl/gl_api.hpp"
#include "engine/render/gl/png_writer.hpp"
#include "engine/render/gl/program_set.hpp"
#include "engine/render/gl/shader_program.hpp"
#include "engine/render/gl/shader_sources.hpp"
#include "engine/render/gl/ui_batch.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"

namespace ef::gl {

namespace {

// ---------------------------------------------------------------- small helpers

// The shaders' gamma 2 (see kCommon).
Vec3 linear(const Color& c) {
  Vec3 v(std::max(c.r, 0.0f), std::max(c.g, 0.0f), std::max(c.b, 0.0f));
  return v * v;
}

uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void* offsetPtr(size_t bytes) { return reinterpret_cast<void*>(bytes); }

int textureKind(const std::string& name) {
  if (name.empty()) return 0;
  const auto& kinds = knownTextureKinds();
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i] == name) return int(i) + 1;
  return 0;
}

uint64_t fnv(const void* data, size_t bytes, uint64_t h) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t meshHash(const Mesh& m) {
  uint64_t h = 1469598103934665603ull;
  h = fnv(m.positions.data(), m.positions.size() * sizeof(Vec3), h);
  h = fnv(m.normals.data(), m.normals.size() * sizeof(Vec3), h);
  h = fnv(m.indices.data(), m.indices.size() * sizeof(uint32_t), h);
  return h;
}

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

Pass passOf(const Material* m) {
  if (!m) return Pass::Opaque;
  if (m->blend() == BlendMode::Additive) return Pass::Additive;
  if (m->blend() == BlendMode::Transparent) return Pass::Transparent;
  if (m->shader() == ShaderKind::Particle) return Pass::Additive;
  return Pass::Opaque;
}

void fillInstance(Instance& in, const Mat4& model, const Material* m) {
  std::memcpy(in.model, glm::value_ptr(model), sizeof in.model);
  Color c = m ? m->color() : kWhite;
  in.color[0] = c.r;
  in.color[1] = c.g;
  in.color[2] = c.b;
  in.color[3] = std::clamp(c.a, 0.0f, 1.0f);
  if (m && m->emits()) {
    Color e = m->emissionColor();
    in.emission[0] = e.r;
    in.emission[1] = e.g;
    in.emission[2] = e.b;
    in.emission[3] = 1;
  }
  if (m) {
    Vec2 off = m->textureOffset(Material::kMainTex);
    Vec2 scale = m->textureScale(Material::kMainTex);
    in.tex[0] = float(textureKind(m->texture()));
    // Offsets only matter modulo whole repeats; keeping them small keeps the shader precise.
    in.tex[1] = off.x - std::floor(off.x / 64.0f) * 64.0f;
    in.tex[2] = off.y - std::floor(off.y / 64.0f) * 64.0f;
    in.tex[3] = m->shader() == ShaderKind::Lit ? 1.0f : 0.0f;
    in.surface[0] = scale.x;
    in.surface[1] = scale.y;
    in.surface[2] = std::clamp(m->getFloat("metallic", 0.0f), 0.0f, 1.0f);
    in.surface[3] = std::clamp(m->getFloat("smoothness", m->getFloat("smoothness", 0.3f)), 0.0f, 1.0f);
  } else {
    in.tex[3] = 1;
    in.surface[0] = in.surface[1] = 1;
    in.surface[3] = 0.3f;
  }
}

// The highest elevation (sine of the angle above the horizon) that any direction in view
// reaches, sampled along the edges of the picture.
float highestViewElevation(const Mat4& view, const Mat4& proj) {
  Mat4 rotOnly = view;
  rotOnly[3] = Vec4(0, 0, 0, 1);
  Mat4 inv = glm::inverse(proj * rotOnly);
  float best = -1;
  for (int edge = 0; edge < 4; ++edge)
    for (int i = 0; i <= 8; ++i) {
      float t = -1.0f + 2.0f * float(i) / 8.0f;
      Vec2 ndc = edge == 0 ? Vec2(t, 1) : edge == 1 ? Vec2(t, -1) : edge == 2 ? Vec2(-1, t) : Vec2(1, t);
      Vec4 far = inv * Vec4(ndc, 1, 1);
      Vec3 d = Vec3(far) / far.w;
      float len = glm::length(d);
      if (len > 1e-6f) best = std::max(best, d.y / len);
    }
  return best;
}

// Texture kind * 2 + shiny: metal and polished surfaces get the per-pixel highlight program.
int meshProgramIndex(const Instance& in) {
  int kind = int(in.tex[0]);
  bool lit = in.tex[3] > 0.5f;
  bool shiny = lit && (kind == 3 || in.surface[2] >= 0.3f || in.surface[3] >= 0.45f);
  return kind * 2 + (shiny ? 1 : 0);
}

}  // namespace

// ---------------------------------------------------------------- the renderer's state

struct GlRenderer::Impl {
  std::string error;
  bool ready = false;
  RenderStats stats;
  int offscreenSamples = 4;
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
  GpuMesh* customMesh(const Mesh& m);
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

bool GlRenderer::Impl::init() {
  using namespace shaders;
  if (!programs.buildFixed(error)) {
    if (error.empty()) error = "shader build failed";
    return false;
  }
  glGenBuffers(1, &instanceVbo);
  glGenBuffers(1, &transparentVbo);
  glGenBuffers(1, &quadEbo);
  for (int i = 0; i < 7; ++i) primitives[i] = makeMesh(primitiveMesh(Primitive(i)));
  ensureQuadIndices(1024);

  glGenVertexArrays(1, &emptyVao);

  glGenVertexArrays(1, &spriteVao);
  glGenBuffers(1, &spriteVbo);
  glBindVertexArray(spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), offsetPtr(offsetof(SpriteVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), offsetPtr(offsetof(SpriteVertex, uvSoft)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex),
                        offsetPtr(offsetof(SpriteVertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);

  glGenVertexArrays(1, &blobVao);
  glGenBuffers(1, &blobVbo);
  glBindVertexArray(blobVao);
  glBindBuffer(GL_ARRAY_BUFFER, blobVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BlobVertex), offsetPtr(offsetof(BlobVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BlobVertex), offsetPtr(offsetof(BlobVertex, uvAlpha)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);

  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetPtr(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetPtr(offsetof(UiVertex, local)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetPtr(offsetof(UiVertex, half)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), offsetPtr(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetPtr(offsetof(UiVertex, shape)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetPtr(offsetof(UiVertex, uv)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);
  glBindVertexArray(0);

  glGenTextures(1, &atlasTex);
  (void)fonts.loadDefault();  // without the font, texts are skipped (and logged once)
  bakeIcons();

  if (!glCheck("renderer set-up")) {
    error = "OpenGL errors while setting up the renderer";
    return false;
  }
  return true;
}

void GlRenderer::Impl::destroy() {
  for (GpuMesh& g : primitives) freeMesh(g);
  for (auto& [k, g] : custom) freeMesh(g);
  custom.clear();
  GLuint buffers[] = {instanceVbo, transparentVbo, quadEbo, spriteVbo, blobVbo, uiVbo};
  glDeleteBuffers(GLsizei(std::size(buffers)), buffers);
  GLuint vaos[] = {emptyVao, spriteVao, blobVao, uiVao};
  glDeleteVertexArrays(GLsizei(std::size(vaos)), vaos);
  if (atlasTex) glDeleteTextures(1, &atlasTex);
  if (iconAtlas) glDeleteTextures(1, &iconAtlas);
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
  GLuint rbs[] = {colorRb, depthRb, resolveRb};
  glDeleteRenderbuffers(GLsizei(std::size(rbs)), rbs);
}

// ---------------------------------------------------------------- meshes and buffers

GpuMesh GlRenderer::Impl::makeMesh(const Mesh& m) {
  GpuMesh g;
  std::vector<float> verts;
  verts.reserve(m.positions.size() * 8);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    Vec3 p = m.positions[i];
    Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
    verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }
  std::vector<uint32_t> idx;
  idx.reserve(m.indices.size());
  for (uint32_t i : m.indices)
    if (i < m.positions.size()) idx.push_back(i);
  idx.resize(idx.size() - idx.size() % 3);
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ebo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), offsetPtr(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), offsetPtr(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), offsetPtr(6 * sizeof(float)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  for (int i = 0; i < kInstanceVec4s; ++i) {
    glEnableVertexAttribArray(GLuint(3 + i));
    glVertexAttribDivisor(GLuint(3 + i), 1);
  }
  glBindVertexArray(0);
  g.indexCount = GLsizei(idx.size());
  return g;
}

void GlRenderer::Impl::freeMesh(GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ebo) glDeleteBuffers(1, &g.ebo);
  g = GpuMesh{};
}

GpuMesh* GlRenderer::Impl::meshFor(const MeshRenderer& r) {
  if (auto p = r.primitive()) return &primitives[int(*p)];
  return customMesh(r.mesh());
}

GpuMesh* GlRenderer::Impl::customMesh(const Mesh& m) {
  if (m.indices.empty()) return nullptr;
  // Custom meshes are keyed by address and checked by content, so a new mesh that happens to
  // reuse a freed one's address is uploaded afresh.
  uint64_t h = meshHash(m);
  GpuMesh& g = custom[&m];
  if (g.vao && g.hash != h) freeMesh(g);
  if (!g.vao) {
    g = makeMesh(m);
    g.hash = h;
  }
  g.lastFrame = frame;
  return &g;
}

void GlRenderer::Impl::ensureQuadIndices(size_t quads) {
  if (quads <= quadCapacity) return;
  size_t cap = std::max<size_t>(quadCapacity * 2, 1024);
  while (cap < quads) cap *= 2;
  std::vector<uint32_t> idx(cap * 6);
  for (size_t q = 0; q < cap; ++q) {
    uint32_t b = uint32_t(q * 4);
    uint32_t* o = &idx[q * 6];
    o[0] = b;
    o[1] = b + 1;
    o[2] = b + 2;
    o[3] = b;
    o[4] = b + 2;
    o[5] = b + 3;
  }
  // The element buffer is bound through a VAO so the binding does not disturb another's.
  glBindVertexArray(emptyVao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  quadCapacity = cap;
}

void GlRenderer::Impl::pointInstances(GLuint buffer, size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  for (int i = 0; i < kInstanceVec4s; ++i)
    glVertexAttribPointer(GLuint(3 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          offsetPtr(first * sizeof(Instance) + size_t(i) * 4 * sizeof(float)));
}

void GlRenderer::Impl::draw(GLenum mode, GLsizei count, GLenum type, size_t indexOffset, GLsizei instances) {
  if (count <= 0 || instances <= 0) return;
  if (instances == 1 && type == 0)
    glDrawArrays(mode, 0, count);
  else if (type == 0)
    glDrawArraysInstanced(mode, 0, count, instances);
  else
    glDrawElementsInstanced(mode, count, type, offsetPtr(indexOffset), instances);
  ++stats.drawCalls;
}

// ---------------------------------------------------------------- gathering a frame

void GlRenderer::Impl::gatherLighting(RenderWorld* rw) {
  Lighting l;
  const RenderSettings defaults = rw ? RenderSettings{} : defaultRenderSettings();
  const RenderSettings& s = rw ? rw->settings() : defaults;
  Vec3 amb = linear(s.ambientColor);
  l.ambSky = amb * 1.25f;
  l.ambGround = amb * Vec3(0.72f, 0.64f, 0.58f);
  if (rw) {
    for (Light* lt : rw->lights()) {
      Vec3 c = linear(lt->color) * std::max(0.0f, lt->intensity);
      if (lt->type == LightType::Directional) {
        if (l.hasSun) continue;
        l.hasSun = true;
        Vec3 d = lt->direction();
        l.lightDir = glm::length(d) > 1e-6f ? -glm::normalize(d) : Vec3(0, 1, 0);
        l.lightColor = c;
      } else if (l.pointCount < shaders::kMaxPointLights) {
        Vec3 p = lt->transform().position();
        l.pointPos[l.pointCount] = Vec4(p, std::max(lt->range, 0.01f));
        l.pointColor[l.pointCount] = Vec4(c, 0);
        ++l.pointCount;
      }
    }
  }
  l.envTop = l.ambSky * 2.0f + l.lightColor * 0.45f + Vec3(0.05f);
  l.envBottom = l.ambGround * 0.9f;
  l.fog = Vec4(s.fogStart, 1.0f / std::max(s.fogEnd - s.fogStart, 1e-3f), s.fog ? 1.0f : 0.0f, 0);
  l.fogColor = linear(s.fogColor);
  light = l;
}

void GlRenderer::Impl::gather(World& world, RenderWorld* rw) {
  opaque.clear();
  blended.clear();
  hulls.clear();
  glows.clear();
  glowRadius.clear();
  shadows.clear();
  gatherLighting(rw);
  // Wrapped so that drifting textures keep float precision in long sessions.
  time = float(std::fmod(world.time().time(), 3600.0));
  if (auto* uiSys = world.findService<UiSystem>())
    uiWorld.build(uiSys->drawList(CanvasSpace::World), fonts);
  else
    uiWorld.build({}, fonts);
  blobVerts.clear();
  if (!rw) return;

  std::vector<Renderer*> renderers = rw->renderers();
  std::vector<Outline*> outlines = rw->outlines();
  float outlineScale = canvasScaleFactor(world.screen());

  auto outlineFor = [&](const Renderer& r) -> const Outline* {
    for (const Outline* o : outlines)
      if (r.transform().isChildOf(o->transform())) return o;
    return nullptr;
  };

  auto add = [&](GpuMesh* gm, const Mat4& model, const Material* mat, const Outline* outline, Vec3 center) {
    float det = glm::determinant(Mat3(model));
    if (!gm || std::abs(det) < 1e-12f) return;
    MeshDraw d;
    d.mesh = gm;
    d.flipped = det < 0;
    d.pass = passOf(mat);
    d.center = center;
    fillInstance(d.inst, model, mat);
    d.kind = meshProgramIndex(d.inst);
    if (outline) {
      Color oc = outline->color;
      d.inst.rim[0] = oc.r;
      d.inst.rim[1] = oc.g;
      d.inst.rim[2] = oc.b;
      d.inst.rim[3] = 0.65f;
      if (d.pass == Pass::Opaque && outline->width > 0) {
        MeshDraw h = d;
        h.inst.rim[3] = outline->width * outlineScale;
        hulls.push_back(h);
      }
    }
    (d.pass == Pass::Opaque ? opaque : blended).push_back(d);
  };

  for (Renderer* r : renderers) {
    std::shared_ptr<Material> mat = r->sharedMaterial();
    const Outline* outline = outlineFor(*r);
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      GpuMesh* gm = meshFor(*mr);
      Mat4 model = mr->transform().localToWorldMatrix();
      Bounds b = mr->worldBounds();
      add(gm, model, mat.get(), outline, b.center());
      if (mat && mat->emits() && mat->blend() == BlendMode::Opaque) {
        Color e = mat->emissionColor();
        if (e.r + e.g + e.b > 0.02f) {
          Vec3 s = b.size();
          float radius = std::min(std::max({s.x, s.y, s.z}) * 0.85f + 0.1f, 2.5f);
          glows.emplace_back(b.center(), e);
          glowRadius.push_back(radius);
        }
      }
    } else if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      // One piece in world space, uploaded again whenever the bones move.
      const Mesh& blade = sk->bakedMesh();
      if (!blade.indices.empty())
        add(customMesh(blade), Mat4(1), mat.get(), outline, (blade.boundsMin + blade.boundsMax) * 0.5f);
    }
  }
  stats.meshInstances = int(opaque.size() + blended.size());

  // Opaque draws grouped by program, mesh and facing, so each group is one instanced call; in a
  // group the nearest come first (seen from the main camera), so the depth test turns away the
  // hidden parts of what lies behind before they are shaded.
  Vec3 eye(0);
  if (Camera* mainCam = Camera::main(world)) eye = mainCam->transform().position();
  for (MeshDraw& d : opaque) d.depth = glm::dot(d.center - eye, d.center - eye);
  std::stable_sort(opaque.begin(), opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.flipped != b.flipped) return a.flipped < b.flipped;
    return a.depth < b.depth;
  });
  std::stable_sort(hulls.begin(), hulls.end(), [](const MeshDraw& a, const MeshDraw& b) {
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.flipped < b.flipped;
  });
  upload.clear();
  opaqueBase = 0;
  for (const MeshDraw& d : opaque) upload.push_back(d.inst);
  hullBase = upload.size();
  for (const MeshDraw& d : hulls) upload.push_back(d.inst);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(upload.size() * sizeof(Instance)), upload.empty() ? nullptr : upload.data(),
               GL_STREAM_DRAW);

  gatherBlobShadows(world, renderers, shadows);
  stats.shadows = int(shadows.size());
  blobVerts.clear();
  for (const BlobShadow& s : shadows) {
    Vec3 n = s.normal;
    Vec3 tx = Vec3(1, 0, 0) - n * n.x;
    tx = glm::length(tx) > 1e-4f ? glm::normalize(tx) : Vec3(0, 0, 1);
    Vec3 tz = glm::normalize(glm::cross(tx, n));
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corner) {
      Vec3 p = s.center + tx * (c[0] * s.halfSize.x) + tz * (c[1] * s.halfSize.y);
      blobVerts.push_back({{p.x, p.y, p.z}, {c[0], c[1], s.darkness}});
    }
  }
  if (!blobVerts.empty()) {
    ensureQuadIndices(blobVerts.size() / 4);
    glBindBuffer(GL_ARRAY_BUFFER, blobVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(blobVerts.size() * sizeof(BlobVertex)), blobVerts.data(), GL_STREAM_DRAW);
  }
}

// ---------------------------------------------------------------- one camera

bool GlRenderer::Impl::useMeshProgram(int kind, const Mat4& viewProj, const Vec3& eye) {
  ShaderProgram* program = programs.mesh(kind / 2, kind % 2 != 0, light.pointCount);
  if (!program) return false;
  ShaderProgram& mesh = *program;
  mesh.use();
  glUniformMatrix4fv(mesh.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(mesh.loc("uCamPos"), 1, glm::value_ptr(eye));
  const Lighting& l = light;
  glUniform3fv(mesh.loc("uLightDir"), 1, glm::value_ptr(l.lightDir));
  glUniform3fv(mesh.loc("uLightColor"), 1, glm::value_ptr(l.lightColor));
  glUniform3fv(mesh.loc("uAmbSky"), 1, glm::value_ptr(l.ambSky));
  glUniform3fv(mesh.loc("uAmbGround"), 1, glm::value_ptr(l.ambGround));
  glUniform3fv(mesh.loc("uEnvTop"), 1, glm::value_ptr(l.envTop));
  glUniform3fv(mesh.loc("uEnvBottom"), 1, glm::value_ptr(l.envBottom));
  glUniform4fv(mesh.loc("uPointPos[0]"), shaders::kMaxPointLights, glm::value_ptr(l.pointPos[0]));
  glUniform4fv(mesh.loc("uPointColor[0]"), shaders::kMaxPointLights, glm::value_ptr(l.pointColor[0]));
  glUniform4fv(mesh.loc("uFog"), 1, glm::value_ptr(l.fog));
  glUniform3fv(mesh.loc("uFogColor"), 1, glm::value_ptr(l.fogColor));
  glUniform1f(mesh.loc("uTime"), time);
  return true;
}

void GlRenderer::Impl::drawMeshes(const std::vector<MeshDraw>& list, size_t base, ShaderProgram* fixed,
                                  const Mat4& viewProj, const Vec3& eye) {
  int current = -1;
  bool usable = true;
  size_t i = 0;
  while (i < list.size()) {
    size_t j = i + 1;
    while (j < list.size() && list[j].mesh == list[i].mesh && list[j].flipped == list[i].flipped &&
           (fixed || list[j].kind == list[i].kind))
      ++j;
    if (!fixed && list[i].kind != current) {
      current = list[i].kind;
      usable = useMeshProgram(current, viewProj, eye);
    }
    if (!usable) {
      i = j;
      continue;
    }
    GpuMesh* gm = list[i].mesh;
    glFrontFace(list[i].flipped ? GL_CCW : GL_CW);
    glBindVertexArray(gm->vao);
    pointInstances(instanceVbo, base + i);
    draw(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, 0, GLsizei(j - i));
    i = j;
  }
  glFrontFace(GL_CW);
}

void GlRenderer::Impl::drawSky(RenderWorld* rw, const Mat4& view, const Mat4& proj) {
  if (!rw || !rw->settings().skybox) return;
  const Material& m = *rw->settings().skybox;
  float exposure = std::max(0.0f, m.getFloat("exposure", 1.0f));
  Vec3 top = linear(m.getColor("skyTint", Color::hex(0x6fa8dc))) * exposure;
  Vec3 ground = linear(m.getColor("groundColor", Color::hex(0x5b4a3a))) * exposure;
  Vec3 horizon = glm::mix(top, Vec3(0.95f, 0.93f, 0.88f) * exposure, 0.6f);
  Mat4 rotOnly = view;
  rotOnly[3] = Vec4(0, 0, 0, 1);
  Mat4 inv = glm::inverse(proj * rotOnly);
  sky.use();
  glUniformMatrix4fv(sky.loc("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(sky.loc("uSkyTop"), 1, glm::value_ptr(top));
  glUniform3fv(sky.loc("uHorizon"), 1, glm::value_ptr(horizon));
  glUniform3fv(sky.loc("uGround"), 1, glm::value_ptr(ground));
  glUniform3fv(sky.loc("uSunDir"), 1, glm::value_ptr(light.lightDir));
  Vec3 sun = light.lightColor * 1.2f + Vec3(0.05f);
  glUniform3fv(sky.loc("uSunColor"), 1, glm::value_ptr(sun));
  glUniform1f(sky.loc("uSunOn"), light.hasSun ? 1.0f : 0.0f);
  glUniform1f(sky.loc("uRotation"), m.getFloat("_Rotation", 0.0f) * kDeg2Rad);
  // With fog the horizon fades into the fog's colour; without, into a light haze.
  Vec4 haze = light.fog.z > 0.5f ? Vec4(light.fogColor, 0.9f) : Vec4(horizon, 0.3f);
  glUniform4fv(sky.loc("uHaze"), 1, glm::value_ptr(haze));
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao);
  draw(GL_TRIANGLES, 3, 0, 0, 1);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::Impl::drawBlobs(const Mat4& viewProj) {
  if (blobVerts.empty()) return;
  blob.use();
  glUniformMatrix4fv(blob.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -2.0f);
  glBindVertexArray(blobVao);
  draw(GL_TRIANGLES, GLsizei(blobVerts.size() / 4 * 6), GL_UNSIGNED_INT, 0, 1);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlRenderer::Impl::drawBlended(Camera& cam, const Mat4& viewProj) {
  if (blended.empty()) return;
  Vec3 eye = cam.transform().position();
  Vec3 fwd = cam.transform().forward();
  std::stable_sort(blended.begin(), blended.end(), [&](const MeshDraw& a, const MeshDraw& b) {
    return glm::dot(a.center - eye, fwd) > glm::dot(b.center - eye, fwd);
  });
  std::vector<Instance> insts;
  insts.reserve(blended.size());
  for (const MeshDraw& d : blended) insts.push_back(d.inst);
  glBindBuffer(GL_ARRAY_BUFFER, transparentVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(insts.size() * sizeof(Instance)), insts.data(), GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  int current = -1;
  bool usable = true;
  size_t i = 0;
  while (i < blended.size()) {
    // Runs of one mesh, facing and blend stay one call; the back-to-front order is kept.
    size_t j = i + 1;
    while (j < blended.size() && blended[j].mesh == blended[i].mesh && blended[j].flipped == blended[i].flipped &&
           blended[j].pass == blended[i].pass && blended[j].kind == blended[i].kind)
      ++j;
    if (blended[i].kind != current) {
      current = blended[i].kind;
      usable = useMeshProgram(current, viewProj, eye);
    }
    if (!usable) {
      i = j;
      continue;
    }
    if (blended[i].pass == Pass::Additive)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glFrontFace(blended[i].flipped ? GL_CCW : GL_CW);
    glBindVertexArray(blended[i].mesh->vao);
    pointInstances(transparentVbo, i);
    draw(GL_TRIANGLES, blended[i].mesh->indexCount, GL_UNSIGNED_INT, 0, GLsizei(j - i));
    i = j;
  }
  glFrontFace(GL_CW);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlRenderer::Impl::drawSprites(RenderWorld* rw, Camera& cam, const Mat4& viewProj) {
  spriteVerts.clear();
  spriteRuns.clear();
  Vec3 right = cam.transform().right();
  Vec3 up = cam.transform().up();
  Vec3 eye = cam.transform().position();
  Vec3 fwd = cam.transform().forward();

  auto quad = [&](Vec3 c, float half, float rotDeg, Color col, float soft) {
    float a = rotDeg * kDeg2Rad;
    float cs = std::cos(a), sn = std::sin(a);
    Vec3 r = (right * cs + up * sn) * half;
    Vec3 u = (up * cs - right * sn) * half;
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    uint8_t bytes[4] = {toByte(col.r), toByte(col.g), toByte(col.b), toByte(col.a)};
    for (const auto& k : corner) {
      Vec3 p = c + r * k[0] + u * k[1];
      SpriteVertex v{{p.x, p.y, p.z}, {k[0], k[1], soft}, {bytes[0], bytes[1], bytes[2], bytes[3]}};
      spriteVerts.push_back(v);
    }
  };
  auto run = [&](bool additive, size_t firstQuad) {
    size_t quads = spriteVerts.size() / 4 - firstQuad;
    if (quads == 0) return;
    if (!spriteRuns.empty() && spriteRuns.back().additive == additive &&
        spriteRuns.back().firstQuad + spriteRuns.back().quads == firstQuad)
      spriteRuns.back().quads += quads;
    else
      spriteRuns.push_back({firstQuad, quads, additive});
  };

  // Glows first: they sit right on their objects, under any particles flying past.
  size_t start = 0;
  for (size_t i = 0; i < glows.size(); ++i) {
    Color c = glows[i].second;
    quad(glows[i].first, glowRadius[i], 0, Color(c.r, c.g, c.b, 0.5f), 1.0f);
  }
  run(true, start);

  int particleCount = 0;
  if (rw) {
    std::vector<std::pair<float, const Particle*>> order;
    for (ParticleSystem* ps : rw->particleSystems()) {
      if (ps->particles().empty()) continue;
      const Material* m = ps->material.get();
      bool additive = m ? (m->blend() == BlendMode::Additive) : false;
      Color tint = m ? m->color() : kWhite;
      order.clear();
      for (const Particle& p : ps->particles()) order.emplace_back(glm::dot(ps->worldPosition(p) - eye, fwd), &p);
      if (!additive)
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      start = spriteVerts.size() / 4;
      for (const auto& [depth, p] : order) {
        if (depth < cam.nearClip) continue;
        Color c = p->color * tint;
        if (c.a <= 0.003f || p->size <= 0) continue;
        quad(ps->worldPosition(*p), p->size * 0.5f, p->rotation, c, 0.0f);
        ++particleCount;
      }
      run(additive, start);
    }
  }
  stats.particles += particleCount;
  if (spriteVerts.empty()) return;

  ensureQuadIndices(spriteVerts.size() / 4);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteVerts.size() * sizeof(SpriteVertex)), spriteVerts.data(),
               GL_STREAM_DRAW);
  sprite.use();
  glUniformMatrix4fv(sprite.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(spriteVao);
  for (const SpriteRun& r : spriteRuns) {
    if (r.additive)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    draw(GL_TRIANGLES, GLsizei(r.quads * 6), GL_UNSIGNED_INT, r.firstQuad * 6 * sizeof(uint32_t), 1);
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlRenderer::Impl::drawCamera(RenderWorld* rw, Camera& cam, bool first, int fbh) {
  Mat4 view = cam.viewMatrix();
  Mat4 proj = cam.projectionMatrix();
  Mat4 viewProj = proj * view;
  Vec3 eye = cam.transform().position();

  bool skyPass = false;
  if (first) {
    Vec4 bg = cam.backgroundColor;
    const Material* skyMat = rw && rw->settings().skybox ? rw->settings().skybox.get() : nullptr;
    if (skyMat) {
      // A view that sees nothing above the horizon sees only the sky's plain ground colour:
      // clear to it rather than shading a whole screen of sky behind the scene.
      float highest = highestViewElevation(view, proj);
      if (highest < -0.03f) {
        float exposure = std::max(0.0f, skyMat->getFloat("exposure", 1.0f));
        Vec3 ground = linear(skyMat->getColor("groundColor", Color::hex(0x5b4a3a))) * exposure;
        Vec3 c = glm::sqrt(glm::clamp(ground * (1.0f - 0.3f * std::clamp(-highest * 3.0f, 0.0f, 1.0f)), 0.0f, 1.0f));
        bg = Vec4(c, 1);
      } else {
        skyPass = true;
      }
    }
    glClearColor(bg.x, bg.y, bg.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);

  drawMeshes(opaque, opaqueBase, nullptr, viewProj, eye);
  if (!hulls.empty()) {
    hull.use();
    glUniformMatrix4fv(hull.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(hull.loc("uCamPos"), 1, glm::value_ptr(eye));
    Vec3 fwd = cam.transform().forward();
    glUniform3fv(hull.loc("uCamForward"), 1, glm::value_ptr(fwd));
    float tanHalf = std::tan(std::clamp(cam.fieldOfView, 0.01f, 179.0f) * 0.5f * kDeg2Rad);
    glUniform1f(hull.loc("uPixelAtUnitDepth"), 2.0f * tanHalf / float(std::max(1, fbh)));
    glCullFace(GL_FRONT);
    drawMeshes(hulls, hullBase, &hull, viewProj, eye);
    glCullFace(GL_BACK);
  }
  if (skyPass) drawSky(rw, view, proj);
  drawBlobs(viewProj);
  drawBlended(cam, viewProj);
  drawSprites(rw, cam, viewProj);
  if (!uiWorld.vertices().empty()) drawUi(uiWorld, viewProj, true);
}

// ---------------------------------------------------------------- UI

void GlRenderer::Impl::syncAtlas() {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  int size = fonts.atlasSize();
  int y0 = 0, y1 = 0;
  bool dirty = fonts.takeDirtyRows(y0, y1);
  if (atlasTexSize != size || atlasGeneration != fonts.generation()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, fonts.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlasTexSize = size;
    atlasGeneration = fonts.generation();
  } else if (dirty) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, size, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                    fonts.pixels().data() + size_t(y0) * size_t(size));
  }
}

void GlRenderer::Impl::bakeIcons() {
  using namespace shaders;
  glGenTextures(1, &iconAtlas);
  glBindTexture(GL_TEXTURE_2D, iconAtlas);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kIconAtlasSize, kIconAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, iconAtlas, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    std::vector<UiVertex> verts;
    const int count = int(knownSprites().size());
    const float cellNdc = 2.0f * float(kIconCell) / float(kIconAtlasSize);
    for (int id = 0; id < count; ++id) {
      if (uiProgramFor(id) != kUiIcons) continue;
      float x0 = -1.0f + float(id % kIconColumns) * cellNdc, y0 = -1.0f + float(id / kIconColumns) * cellNdc;
      const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (const auto& c : corner) {
        UiVertex v{};
        v.pos[0] = x0 + c[0] * cellNdc;
        v.pos[1] = y0 + c[1] * cellNdc;
        v.local[0] = (c[0] * 2 - 1) * 1.15f;
        v.local[1] = (c[1] * 2 - 1) * 1.15f;
        v.half[0] = v.half[1] = 1;
        v.shape[0] = float(id);
        verts.push_back(v);
      }
    }
    glViewport(0, 0, kIconAtlasSize, kIconAtlasSize);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ensureQuadIndices(verts.size() / 4);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(UiVertex)), verts.data(), GL_STATIC_DRAW);
    iconBake.use();
    glUniformMatrix4fv(iconBake.loc("uProj"), 1, GL_FALSE, glm::value_ptr(Mat4(1)));
    glBindVertexArray(uiVao);
    glDrawElements(GL_TRIANGLES, GLsizei(verts.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
  } else {
    log::error("RENDER", "icon atlas target incomplete; icons will not show");
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fb);
  glEnable(GL_DEPTH_TEST);
}

void GlRenderer::Impl::drawUi(UiBatch& batch, const Mat4& proj, bool depthTest) {
  const auto& verts = batch.vertices();
  if (verts.empty()) return;
  syncAtlas();
  ensureQuadIndices(verts.size() / 4);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(UiVertex)), verts.data(), GL_STREAM_DRAW);
  if (depthTest)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glBindVertexArray(uiVao);
  int current = -1;
  for (const UiRun& run : batch.runs()) {
    if (run.program != current) {
      current = run.program;
      ShaderProgram& p = ui[std::clamp(current, 0, kUiPrograms - 1)];
      p.use();
      glUniformMatrix4fv(p.loc("uProj"), 1, GL_FALSE, glm::value_ptr(proj));
      glUniform1i(p.loc("uAtlas"), 0);
      bool text = current == kUiText;
      float size = text ? float(fonts.atlasSize()) : float(shaders::kIconAtlasSize);
      glUniform2f(p.loc("uAtlasSize"), size, size);
      glBindTexture(GL_TEXTURE_2D, text ? atlasTex : iconAtlas);
    }
    draw(GL_TRIANGLES, GLsizei(run.quads * 6), GL_UNSIGNED_INT, run.firstQuad * 6 * sizeof(uint32_t), 1);
  }
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

// ---------------------------------------------------------------- offscreen

bool GlRenderer::Impl::ensureTarget(int w, int h) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  int samples = std::clamp(offscreenSamples, 0, int(maxSamples));
  if (samples == 1) samples = 0;
  if (fbo && targetW == w && targetH == h && targetSamples == samples) return true;
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
  GLuint rbs[] = {colorRb, depthRb, resolveRb};
  glDeleteRenderbuffers(3, rbs);
  fbo = resolveFbo = colorRb = depthRb = resolveRb = 0;

  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &colorRb);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
  glGenRenderbuffers(1, &depthRb);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete && samples > 0) {
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenRenderbuffers(1, &resolveRb);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    log::error("RENDER", "offscreen target ", w, "x", h, " (", samples, " samples) is incomplete");
    return false;
  }
  targetW = w;
  targetH = h;
  targetSamples = samples;
  return true;
}

// ---------------------------------------------------------------- public

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {
  impl_->ready = impl_->init();
  if (!impl_->ready) log::error("RENDER", "renderer unavailable: ", impl_->error);
}

GlRenderer::~GlRenderer() { impl_->destroy(); }

bool GlRenderer::ok() const { return impl_->ready; }
const std::string& GlRenderer::error() const { return impl_->error; }
const RenderStats& GlRenderer::stats() const { return impl_->stats; }
void GlRenderer::setOffscreenSamples(int samples) { impl_->offscreenSamples = std::max(0, samples); }
int GlRenderer::offscreenSamples() const { return impl_->offscreenSamples; }
FontAtlas& GlRenderer::fonts() { return impl_->fonts; }

void GlRenderer::render(World& world, int fbw, int fbh) {
  Impl& m = *impl_;
  m.stats = {};
  if (!m.ready || fbw <= 0 || fbh <= 0) return;
  ++m.frame;

  // Cameras and canvases read the screen size; for this frame it is the target's.
  Screen saved = world.screen();
  world.screen().width = fbw;
  world.screen().height = fbh;

  glViewport(0, 0, fbw, fbh);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);

  RenderWorld* rw = world.findService<RenderWorld>();
  m.gather(world, rw);

  std::vector<Camera*> cams = Camera::allCameras(world);
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  if (Camera* mainCam = Camera::main(world)) {
    auto it = std::find(cams.begin(), cams.end(), mainCam);
    if (it != cams.end()) std::rotate(it, it + 1, cams.end());
  }
  m.stats.cameras = int(cams.size());
  if (cams.empty()) {
    glClearColor(0.12f, 0.09f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (size_t i = 0; i < cams.size(); ++i) m.drawCamera(rw, *cams[i], i == 0, fbh);

  if (auto* uiSys = world.findService<UiSystem>()) {
    m.uiScreen.build(uiSys->drawList(CanvasSpace::Screen), m.fonts);
    m.stats.uiQuads = int(m.uiScreen.quadCount() + m.uiWorld.quadCount());
    Mat4 ortho = glm::ortho(0.0f, float(fbw), 0.0f, float(fbh), -1.0f, 1.0f);
    m.drawUi(m.uiScreen, ortho, false);
  }

  // Custom meshes nobody drew for a while go back to the driver.
  for (auto it = m.custom.begin(); it != m.custom.end();) {
    if (m.frame - it->second.lastFrame > 120) {
      m.freeMesh(it->second);
      it = m.custom.erase(it);
    } else {
      ++it;
    }
  }
  glBindVertexArray(0);
  glCheck("frame");
  world.screen() = saved;
}

bool GlRenderer::renderOffscreen(World& world, int w, int h) {
  Impl& m = *impl_;
  if (!m.ready || w <= 0 || h <= 0) return false;
  if (!m.ensureTarget(w, h)) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  render(world, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

bool GlRenderer::renderToPixels(World& world, int w, int h, std::vector<uint8_t>& rgba) {
  Impl& m = *impl_;
  if (!renderOffscreen(world, w, h)) return false;
  GLuint readFrom = m.fbo;
  if (m.targetSamples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.resolveFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    readFrom = m.resolveFbo;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, readFrom);
  std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL rows run bottom to top; images top to bottom.
  rgba.resize(raw.size());
  size_t stride = size_t(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&rgba[size_t(y) * stride], &raw[size_t(h - 1 - y) * stride], stride);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return glCheck("read back");
}

bool GlRenderer::saveScreenshot(World& world, const std::string& path, int w, int h) {
  std::vector<uint8_t> rgba;
  if (!renderToPixels(world, w, h, rgba)) return false;
  return writePng(path, w, h, rgba);
}

}  // namespace ef::gl

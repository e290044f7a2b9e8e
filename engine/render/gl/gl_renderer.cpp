#include "engine/render/gl/gl_renderer.hpp"

// The public calls, the renderer's set-up and tear-down, and the order of a frame. The parts
// of a frame live in the renderer_*.cpp files (see renderer_impl.hpp).

#include <cctype>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/renderer_impl.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/sprites.hpp"
#include "engine/ui/ui_system.hpp"

namespace ef::gl {

namespace {
// Which renderer last bound its textures to the fixed units (several may share a context).
uint64_t unitsOwner = 0;
uint64_t renderers = 0;
}  // namespace

// ---------------------------------------------------------------- set-up and tear-down

void GlRenderer::Impl::bindFixedTextures() {
  if (!unitsStale && unitsOwner == id) return;
  auto bind = [](int unit, GLuint tex) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, tex);
  };
  for (int kind = 1; kind < kTextureKinds; ++kind) bind(kPatternUnit + kind, patterns[kind]);
  bind(kCloudsUnit, cloudsTex);
  bind(kHillsUnit, hillsTex);
  bind(kIconAtlasUnit, iconAtlas);
  bind(kGlyphAtlasUnit, atlasTex);
  glActiveTexture(GL_TEXTURE0);
  unitsOwner = id;
  unitsStale = false;
}

bool GlRenderer::Impl::init() {
  using namespace shaders;
  id = ++renderers;
  // Started, not waited for: the driver builds them while the rest is set up and the first
  // frame is gathered, and each is waited for when first used.
  programs.startFixed();
  iconsStarted = sprites::iconsVersion();
  programs.startIconBake(sprites::icons());
  glGenBuffers(1, &instanceVbo);
  glGenBuffers(1, &transparentVbo);
  glGenBuffers(1, &quadEbo);
  glGenBuffers(1, &octagonEbo);
  glGenBuffers(1, &frameUbo);
  glGenQueries(1, &skyWatch.query);
  for (int i = 0; i < 7; ++i) primitives[i] = makeMesh(primitiveMesh(Primitive(i)));
  ensureQuadIndices(1024);
  ensureOctagonIndices(256);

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
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, octagonEbo);

  glGenVertexArrays(1, &blobVao);
  glGenBuffers(1, &blobVbo);
  glBindVertexArray(blobVao);
  glBindBuffer(GL_ARRAY_BUFFER, blobVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BlobVertex), offsetPtr(offsetof(BlobVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BlobVertex), offsetPtr(offsetof(BlobVertex, uvAlpha)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, octagonEbo);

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
  glEnableVertexAttribArray(6);
  glVertexAttribPointer(6, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), offsetPtr(offsetof(UiVertex, veil)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);
  glBindVertexArray(0);

  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  software = isSoftwareRenderer(name ? name : "");
  glGenTextures(1, &atlasTex);
  (void)fonts.loadDefault();  // without the font, texts are skipped (and logged once)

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
  GLuint buffers[] = {instanceVbo, transparentVbo, quadEbo, octagonEbo, spriteVbo, blobVbo, uiVbo, frameUbo};
  glDeleteBuffers(GLsizei(std::size(buffers)), buffers);
  GLuint vaos[] = {emptyVao, spriteVao, blobVao, uiVao};
  glDeleteVertexArrays(GLsizei(std::size(vaos)), vaos);
  if (atlasTex) glDeleteTextures(1, &atlasTex);
  if (iconAtlas) glDeleteTextures(1, &iconAtlas);
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
  GLuint rbs[] = {colorRb, depthRb, resolveRb};
  glDeleteRenderbuffers(GLsizei(std::size(rbs)), rbs);
  for (GLuint& t : patterns)
    if (t) glDeleteTextures(1, &t);
  if (cloudsTex) glDeleteTextures(1, &cloudsTex);
  if (hillsTex) glDeleteTextures(1, &hillsTex);
  if (sampleQuery) glDeleteQueries(1, &sampleQuery);
  if (skyWatch.query) glDeleteQueries(1, &skyWatch.query);
  freeTarget(worldTarget);
  freeTarget(worldResolve);
  freeReuse();
}

GlRenderer::Impl::Counted::Counted(Impl& impl, long long& samples, double& cpuMs)
    : m(impl), into(&samples), ms(&cpuMs) {
  if (m.timePasses) {
    glFinish();  // what came before is not this pass's
    began = std::clock();
  }
#if !defined(__EMSCRIPTEN__)
  if (m.countSamples && m.sampleQuery) glBeginQuery(GL_SAMPLES_PASSED, m.sampleQuery);
#endif
}

GlRenderer::Impl::Counted::~Counted() {
#if !defined(__EMSCRIPTEN__)
  if (m.countSamples && m.sampleQuery) {
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 n = 0;
    glGetQueryObjectui64v(m.sampleQuery, GL_QUERY_RESULT, &n);
    *into += (long long)n;
  }
#endif
  if (m.timePasses) {
    glFinish();
    // Every thread's time (std::clock is the process's): the driver rasterizes on its own.
    *ms += double(std::clock() - began) * 1000.0 / CLOCKS_PER_SEC;
  }
}

// ---------------------------------------------------------------- public

bool isSoftwareRenderer(const std::string& rendererName) {
  std::string n = rendererName;
  // Goes through unsigned char because std::tolower is undefined for negative values, which a
  // plain char may hold.
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* soft : {"llvmpipe", "softpipe", "swiftshader", "swrast", "software", "basic render"})
    if (n.find(soft) != std::string::npos) return true;
  return false;
}

// Doesn't throw on failure: callers have to ask ok() and can read the reason from error().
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
void GlRenderer::setGroundQuery(GroundQuery query) { impl_->groundQuery = std::move(query); }
void GlRenderer::setWorldScale(float scale) { impl_->worldScale = std::clamp(scale, 0.25f, 1.0f); }
float GlRenderer::worldScale() const { return impl_->worldScale; }
void GlRenderer::setWorldSamples(int samples) { impl_->worldSamples = std::clamp(samples, 0, 16); }
int GlRenderer::worldSamples() const { return impl_->worldSamples; }
void GlRenderer::setFrameReuse(bool on) {
  impl_->reuseFrames = on;
  if (!on) impl_->freeReuse();
}
void GlRenderer::setSampleCounting(bool on) {
#if defined(__EMSCRIPTEN__)
  (void)on;  // WebGL 2 answers only whether any sample passed
#else
  impl_->countSamples = on;
  if (on && !impl_->sampleQuery) glGenQueries(1, &impl_->sampleQuery);
#endif
}
void GlRenderer::setPassTiming(bool on) { impl_->timePasses = on; }
bool GlRenderer::softwareDriver() const { return impl_->software; }
FontAtlas& GlRenderer::fonts() { return impl_->fonts; }

void GlRenderer::render(World& world, int fbw, int fbh) {
  Impl& m = *impl_;
  m.stats = {};
  if (!m.ready || fbw <= 0 || fbh <= 0) return;
  ++m.frame;
  world.beginPicture();

  // Cameras and canvases read the screen size; for this frame it is the target's.
  Screen saved = world.screen();
  world.screen().width = fbw;
  world.screen().height = fbh;
  m.frameW = fbw;
  m.frameH = fbh;

  GLint dest = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &dest);
  glViewport(0, 0, fbw, fbh);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);

  RenderWorld* rw = world.findService<RenderWorld>();
  m.gather(world, rw);
  // Every program this frame draws with is under way before the first is waited for.
  for (const std::vector<MeshDraw>* list : {&m.opaque, &m.blended})
    for (const MeshDraw& d : *list) m.programs.prepare(d.variant);
  if (!m.hulls.empty()) m.programs.prepareOutline();
  if (rw && rw->settings().skybox) m.programs.prepareSky();
  // The UI is laid out (its new glyphs drawn) while they build; then what waits for them.
  if (auto* uiSys = world.findService<UiSystem>())
    m.uiScreen.build(uiSys->drawList(CanvasSpace::Screen), m.fonts, /*screen=*/true, fbw, fbh);
  else
    m.uiScreen.build({}, m.fonts);
  if (m.uiScreen.worldVeil() != Vec4(0, 0, 0, 1)) m.uiWorld.applyVeil(m.uiScreen.worldVeil());
  for (const UiBatch* batch : {&m.uiScreen, &m.uiWorld})
    for (const UiRun& run : batch->runs()) m.programs.prepareUi(run.program);
  if (m.worldScale < 0.999f) m.programs.prepareScale();
  // The frame's one wait for the compiler: past it, the bakes and draws queue up behind the
  // builds instead of each waiting for the driver to catch up with all that went before.
  m.programs.finishStarted();
  // Asked while the driver has nothing else to finish (answered once for good).
  for (GLenum format : {GL_R8, GL_RG8, GL_RGBA8}) (void)m.canDrawInto(format);
  m.stats.uiQuads = int(m.uiScreen.quadCount() + m.uiWorld.quadCount());
  m.bakePatterns(rw && rw->settings().skybox);
  if (m.iconsBaked != sprites::iconsVersion()) m.bakeIcons();
  m.bindFixedTextures();

  std::vector<Camera*> cams = Camera::allCameras(world);
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  if (Camera* mainCam = Camera::main(world)) {
    auto it = std::find(cams.begin(), cams.end(), mainCam);
    if (it != cams.end()) std::rotate(it, it + 1, cams.end());
  }
  m.stats.cameras = int(cams.size());
  m.drawFrame(GLuint(dest), fbw, fbh, rw, cams);

  // Custom meshes nobody drew for a while go back to the driver.
  for (auto it = m.custom.begin(); it != m.custom.end();) {
    if (m.frame - it->second.lastFrame > 120) {
      m.freeMesh(it->second);
      it = m.custom.erase(it);
    } else {
      ++it;
    }
  }
  // The programs no frame asked for yet build one a frame, after the first: ready when a scene
  // needs them, without holding up the first frame or making any later one wait long.
  if (m.frame > 1) (void)m.programs.warmUp();
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(dest));
  glCheck("frame");
  world.screen() = saved;
  world.endPicture();
}

}  // namespace ef::gl

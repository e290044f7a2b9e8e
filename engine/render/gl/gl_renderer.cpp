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

// ---------------------------------------------------------------- set-up and tear-down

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

  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  software = isSoftwareRenderer(name ? name : "");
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
  for (GLuint& t : patterns)
    if (t) glDeleteTextures(1, &t);
  if (cloudsTex) glDeleteTextures(1, &cloudsTex);
  if (hillsTex) glDeleteTextures(1, &hillsTex);
  freeTarget(worldTarget);
  freeTarget(worldResolve);
  freeReuse();
}

// ---------------------------------------------------------------- public

bool isSoftwareRenderer(const std::string& rendererName) {
  std::string n = rendererName;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* soft : {"llvmpipe", "softpipe", "swiftshader", "swrast", "software", "basic render"})
    if (n.find(soft) != std::string::npos) return true;
  return false;
}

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

  GLint dest = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &dest);
  glViewport(0, 0, fbw, fbh);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);

  RenderWorld* rw = world.findService<RenderWorld>();
  m.gather(world, rw);
  m.bakePatterns(rw && rw->settings().skybox);
  if (m.iconsBaked != sprites::iconsVersion()) m.bakeIcons();

  std::vector<Camera*> cams = Camera::allCameras(world);
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  if (Camera* mainCam = Camera::main(world)) {
    auto it = std::find(cams.begin(), cams.end(), mainCam);
    if (it != cams.end()) std::rotate(it, it + 1, cams.end());
  }
  m.stats.cameras = int(cams.size());
  if (auto* uiSys = world.findService<UiSystem>())
    m.uiScreen.build(uiSys->drawList(CanvasSpace::Screen), m.fonts);
  else
    m.uiScreen.build({}, m.fonts);
  m.stats.uiQuads = int(m.uiScreen.quadCount() + m.uiWorld.quadCount());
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
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(dest));
  glCheck("frame");
  world.screen() = saved;
  world.endPicture();
}

}  // namespace ef::gl

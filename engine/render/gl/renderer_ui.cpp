// The UI: the glyph atlas kept in step with the font, the icon atlas drawn once, and the pass
// that draws a UI batch (screen canvases over everything, world canvases in the scene).
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.hpp"
#include "engine/render/gl/renderer_impl.hpp"
#include "engine/ui/sprites.hpp"

namespace ef::gl {

void GlRenderer::Impl::syncAtlas() {
  glActiveTexture(GLenum(GL_TEXTURE0 + kGlyphAtlasUnit));  // the atlas lives on its own unit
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
  glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::Impl::bakeIcons() {
  using namespace shaders;
  iconsBaked = sprites::iconsVersion();
  const std::vector<sprites::Icon>& icons = sprites::icons();
  // The bake started with the renderer serves unless the icons changed since.
  if (iconsStarted != iconsBaked) programs.startIconBake(icons);
  iconsStarted = iconsBaked;
  const std::vector<bool> leftOut = programs.finishIconBake();
  // Only the rows that hold icons are made: a game of a few icons does not keep the whole
  // square (4 MB) of empty cells.
  const int cells = std::clamp(int(icons.size()), 1, sprites::kMostIcons);
  const int atlasH = std::min(kIconAtlasSize, (cells + kIconColumns - 1) / kIconColumns * kIconCell);
  auto newAtlas = [atlasH] {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kIconAtlasSize, atlasH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
  };
  // The icons may be baked again mid-run (the game added some): whatever target the frame
  // draws into is put back.
  GLint framebuffer = 0, viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (iconAtlas) glDeleteTextures(1, &iconAtlas);
  // Drawn into a scratch target and copied in: a texture that was never a drawing target
  // samples faster on a software driver.
  iconAtlas = newAtlas();
  GLuint scratch = newAtlas();
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratch, 0);
  if (canDrawInto(GL_RGBA8)) {
    std::vector<UiVertex> verts;
    const float cellW = 2.0f * float(kIconCell) / float(kIconAtlasSize),
                cellH = 2.0f * float(kIconCell) / float(atlasH);
    for (int cell = 0; cell < int(icons.size()) && cell < sprites::kMostIcons; ++cell) {
      if (leftOut[size_t(cell)]) continue;
      float x0 = -1.0f + float(cell % kIconColumns) * cellW, y0 = -1.0f + float(cell / kIconColumns) * cellH;
      const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (const auto& c : corner) {
        UiVertex v{};
        v.pos[0] = x0 + c[0] * cellW;
        v.pos[1] = y0 + c[1] * cellH;
        v.local[0] = (c[0] * 2 - 1) * 1.15f;
        v.local[1] = (c[1] * 2 - 1) * 1.15f;
        v.half[0] = v.half[1] = 1;
        v.shape[0] = float(cell);
        verts.push_back(v);
      }
    }
    glViewport(0, 0, kIconAtlasSize, atlasH);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!verts.empty() && iconBake.ok()) {
      ensureQuadIndices(verts.size() / 4);
      glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(UiVertex)), verts.data(), GL_STATIC_DRAW);
      iconBake.use();
      glUniformMatrix4fv(iconBake.loc("uProj"), 1, GL_FALSE, glm::value_ptr(Mat4(1)));
      glBindVertexArray(uiVao);
      glDrawElements(GL_TRIANGLES, GLsizei(verts.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
      glBindVertexArray(0);
    }
    glBindTexture(GL_TEXTURE_2D, iconAtlas);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kIconAtlasSize, atlasH);
    iconAtlasHeight = atlasH;
    for (UiUniforms& sent : uiSent) sent.valid = false;  // the icon programs take the new height
    unitsStale = true;                                   // the new atlas goes to its unit
  } else {
    log::error("RENDER", "icon atlas target incomplete; icons will not show");
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
  glDeleteFramebuffers(1, &fb);
  glDeleteTextures(1, &scratch);
  // The bake's program is the largest the driver holds and draws nothing else: it goes, and
  // is built again only if the icons change.
  iconBake.release();
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glEnable(GL_DEPTH_TEST);
}

void GlRenderer::Impl::drawOccluders() {
  const std::vector<UiVertex>& verts = uiScreen.occluders();
  if (verts.empty()) return;
  Counted counted(*this, stats.samples.depthOnly, stats.passCpuMs.ui);
  ensureQuadIndices(verts.size() / 4);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(UiVertex)), verts.data(), GL_STREAM_DRAW);
  // The screen's pixels onto depth 0 (a near plane at the quads' own z).
  Mat4 proj = glm::ortho(0.0f, float(frameW), 0.0f, float(frameH), 0.0f, 1.0f);
  ShaderProgram& p = ui[kUiFlat];
  p.use();
  UiUniforms& sent = uiSent[kUiFlat];
  if (!sent.valid || sent.proj != proj) glUniformMatrix4fv(p.loc("uProj"), 1, GL_FALSE, glm::value_ptr(proj));
  sent.proj = proj;
  sent.valid = true;
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_ALWAYS);
  glBindVertexArray(uiVao);
  draw(GL_TRIANGLES, GLsizei(verts.size() / 4 * 6), GL_UNSIGNED_INT, 0, 1);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlRenderer::Impl::drawUi(UiBatch& batch, const Mat4& proj, bool depthTest, size_t fromQuad) {
  const auto& verts = batch.vertices();
  if (verts.empty()) return;
  Counted counted(*this, stats.samples.ui, stats.passCpuMs.ui);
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
  for (UiRun run : batch.runs()) {
    if (run.firstQuad + run.quads <= fromQuad) continue;
    if (run.firstQuad < fromQuad) {
      run.quads -= fromQuad - run.firstQuad;
      run.firstQuad = fromQuad;
    }
    if (run.program != current) {
      current = run.program;
      int k = std::clamp(current, 0, kUiPrograms - 1);
      ShaderProgram& p = ui[k];
      p.use();
      // Each program keeps what it was last sent (its atlas waits on its own unit).
      UiUniforms& sent = uiSent[k];
      Vec2 size = current == kUiText ? Vec2(float(fonts.atlasSize()))
                                     : Vec2(float(shaders::kIconAtlasSize), float(iconAtlasHeight));
      if (!sent.valid || sent.proj != proj) glUniformMatrix4fv(p.loc("uProj"), 1, GL_FALSE, glm::value_ptr(proj));
      if (!sent.valid || sent.atlasSize != size) glUniform2f(p.loc("uAtlasSize"), size.x, size.y);
      sent = {proj, size, true};
    }
    draw(GL_TRIANGLES, GLsizei(run.quads * 6), GL_UNSIGNED_INT, run.firstQuad * 6 * sizeof(uint32_t), 1);
  }
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace ef::gl

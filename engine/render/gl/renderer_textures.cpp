// Textures the renderer makes itself: each surface texture kind baked once into a repeating,
// mipmapped tile the first time a frame draws with it, and the sky's clouds and hills.
#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/gl/renderer_impl.hpp"

namespace ef::gl {

namespace {

// Mipmapped textures filter within the nearest level: a software rasteriser pays for a second
// level on every pixel, and soft patterns show no seam between levels.
GLuint newTexture(GLenum format, int w, int h, bool mipmapped) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  for (int level = 0, lw = w, lh = h;; ++level, lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) {
    glTexImage2D(GL_TEXTURE_2D, level, format, lw, lh, 0, format == GL_R8 ? GL_RED : GL_RG, GL_UNSIGNED_BYTE, nullptr);
    if (!mipmapped || (lw == 1 && lh == 1)) break;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return tex;
}

}  // namespace

bool GlRenderer::Impl::canDrawInto(GLenum format) {
  for (const auto& [f, ok] : drawableFormats)
    if (f == format) return ok;
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  GLuint tex = 0, fb = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  GLenum channels = format == GL_R8 ? GL_RED : format == GL_RG8 ? GL_RG : GL_RGBA;
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), 1, 1, 0, channels, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
  glDeleteFramebuffers(1, &fb);
  glDeleteTextures(1, &tex);
  drawableFormats.emplace_back(format, ok);
  return ok;
}

void GlRenderer::Impl::bakePatterns(bool withSky) {
  bool need[kTextureKinds] = {};
  bool any = withSky && !cloudsTex;
  for (const std::vector<MeshDraw>* list : {&opaque, &blended})
    for (const MeshDraw& d : *list) {
      int kind = d.variant.kind;
      if (kind > 0 && !patterns[kind]) need[kind] = any = true;
    }
  if (!any || !patternBake.ok()) return;

  GLint framebuffer = 0, viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  patternBake.use();
  // Draws bake kind `kind` into a new w x h texture; 0 when the driver cannot draw into one.
  // Each level of a mipmapped one is drawn by the bake itself, at its own texel size.
  auto bake = [&](int kind, GLenum format, int w, int h, float period, bool mipmapped) -> GLuint {
    GLuint tex = newTexture(format, w, h, mipmapped);
    // Each level is drawn into a scratch target and copied in: a texture that was never a
    // drawing target samples faster on a software driver.
    GLuint scratch = newTexture(format, w, h, false);
    if (!canDrawInto(format)) {
      log::error("RENDER", "texture bake target incomplete (kind ", kind, ")");
      glDeleteTextures(1, &scratch);
      glDeleteTextures(1, &tex);
      return 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratch, 0);
    glUniform1i(patternBake.loc("uKind"), kind);
    glUniform1f(patternBake.loc("uPeriod"), period);
    glBindVertexArray(emptyVao);
    glBindTexture(GL_TEXTURE_2D, tex);
    for (int level = 0, lw = w, lh = h;; ++level, lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) {
      glViewport(0, 0, lw, lh);
      glUniform1f(patternBake.loc("uSize"), float(lw));
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glCopyTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, 0, 0, lw, lh);
      if (!mipmapped || (lw == 1 && lh == 1)) break;
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glDeleteTextures(1, &scratch);
    return tex;
  };
  for (int kind = 1; kind < kTextureKinds; ++kind) {
    if (!need[kind]) continue;
    const shaders::PatternTile& tile = shaders::kPatternTiles[kind];
    patterns[kind] = bake(kind, GL_R8, tile.size, tile.size, tile.period, true);
  }
  if (withSky && !cloudsTex) {
    cloudsTex = bake(11, GL_R8, shaders::kCloudTile.size, shaders::kCloudTile.size, shaders::kCloudTile.period, true);
    hillsTex = bake(12, GL_RG8, shaders::kHillTexels, 1, 1, false);
  }
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
  glDeleteFramebuffers(1, &fb);
  unitsStale = true;  // the new textures go to their units
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace ef::gl

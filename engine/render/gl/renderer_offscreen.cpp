// The renderer's own target (multisampled when asked, with a plain one to resolve into), frames
// drawn into it, read back and written out as PNG.
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/render/gl/png_writer.hpp"
#include "engine/render/gl/renderer_impl.hpp"

namespace ef::gl {

// Draws frames into a framebuffer the renderer owns, then reads them back and writes them to disk.
// Each public call builds on the one before: saveScreenshot calls renderToPixels, which calls
// renderOffscreen, which calls ensureTarget. They share the cached framebuffers and the size and
// sample count these were built with, so repeated frames of one shape reuse them. With
// multisampling the picture must be blitted into the resolve framebuffer before its pixels can be
// read.
bool GlRenderer::Impl::ensureTarget(int w, int h) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // The clamped count is what gets compared and stored, so asking for 16 where the driver allows 8
  // settles at 8 and does not rebuild on every call. One sample counts as none.
  int samples = std::clamp(offscreenSamples, 0, int(maxSamples));
  if (samples == 1) samples = 0;
  if (fbo && targetW == w && targetH == h && targetSamples == samples) return true;
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
  GLuint rbs[] = {colorRb, depthRb, resolveRb};
  // GL ignores the name 0 here, so buffers that were never created need no check.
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
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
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

bool GlRenderer::renderOffscreen(World& world, int w, int h) {
  Impl& m = *impl_;
  if (!m.ready || w <= 0 || h <= 0) return false;
  if (!m.ensureTarget(w, h)) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  // Offscreen frames are pictures in their own right: drawn whole, at full resolution.
  m.offscreenPass = true;
  render(world, w, h);
  m.offscreenPass = false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

bool GlRenderer::renderToPixels(World& world, int w, int h, std::vector<uint8_t>& rgba) {
  Impl& m = *impl_;
  if (!renderOffscreen(world, w, h)) return false;
  // glReadPixels cannot read a multisampled framebuffer, so readFrom moves to the resolved copy
  // when there are samples.
  GLuint readFrom = m.fbo;
  if (m.targetSamples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.resolveFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    readFrom = m.resolveFbo;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, readFrom);
  std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
  // Rows must be packed tightly to match raw: at an alignment of 8, a picture 3 pixels wide would
  // take 16 bytes a row, not 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL rows run bottom to top; images top to bottom.
  rgba.resize(raw.size());
  size_t stride = size_t(w) * 4;
  // With h = 3, output row 0 comes from raw row 2.
  for (int y = 0; y < h; ++y) std::memcpy(&rgba[size_t(y) * stride], &raw[size_t(h - 1 - y) * stride], stride);
  // Alpha is forced opaque, whatever the drawing left in the target.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return glCheck("read back");
}

bool GlRenderer::saveScreenshot(World& world, const std::string& path, int w, int h) {
  std::vector<uint8_t> rgba;
  if (!renderToPixels(world, w, h, rgba)) return false;
  return writePng(path, w, h, rgba);
}

}  // namespace ef::gl

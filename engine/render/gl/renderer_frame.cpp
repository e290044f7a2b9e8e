// How a frame is put together on the framebuffer it is drawn into:
//   straight    the cameras draw into it, then the screen UI (full resolution, no
//               multisampling)
//   scaled      the cameras draw into the world target (a fraction of the resolution, or
//               multisampled), which is scaled up or resolved into it; then the screen UI, at
//               full resolution
//   reused      a frame whose still layer (everything of its one camera but the particles) is
//               what the last frame drew: the composed frame is kept, and only where particles
//               are or were, or where the screen UI changed, is it put together again from the
//               still layer, the particles and the UI; then it is copied out
// An opaque flat layer over the whole screen (a loading screen) hides the world: only the UI
// from that layer up is drawn.
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/renderer_impl.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_world.hpp"

namespace ef::gl {

namespace {

constexpr int kFramesBeforeRelease = 180;  // reuse targets unused this long go back to the driver

uint64_t fnv(const void* data, size_t bytes, uint64_t h) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

template <class T>
uint64_t fnvOf(const T& value, uint64_t h) {
  return fnv(&value, sizeof value, h);
}

void blit(GLuint from, GLuint to, const PixelRect& src, const PixelRect& dst, GLbitfield mask, GLenum filter) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  glBlitFramebuffer(src.x0, src.y0, src.x1, src.y1, dst.x0, dst.y0, dst.x1, dst.y1, mask, filter);
}

// The quads of `now` that differ from `before` (same layout assumed), as one pixel rectangle.
PixelRect changedQuads(const std::vector<UiVertex>& now, const std::vector<UiVertex>& before, int w, int h) {
  PixelRect out;
  for (size_t q = 0; q + 4 <= now.size(); q += 4) {
    if (std::memcmp(&now[q], &before[q], 4 * sizeof(UiVertex)) == 0) continue;
    for (const std::vector<UiVertex>* list : {&now, &before}) {
      PixelRect r{w, h, 0, 0};
      for (size_t i = q; i < q + 4; ++i) {
        const float* p = (*list)[i].pos;
        r.x0 = std::min(r.x0, int(std::floor(p[0])) - 2);
        r.y0 = std::min(r.y0, int(std::floor(p[1])) - 2);
        r.x1 = std::max(r.x1, int(std::ceil(p[0])) + 2);
        r.y1 = std::max(r.y1, int(std::ceil(p[1])) + 2);
      }
      out.add(r.clipped(w, h));
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- targets

bool makeTarget(Target& t, int w, int h, int samples, GLuint borrowedDepth) {
  freeTarget(t);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  if (samples > 0) {
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  } else {
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  }
  t.ownsDepth = borrowedDepth == 0;
  if (t.ownsDepth) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
  } else {
    t.depth = borrowedDepth;
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  t.w = w;
  t.h = h;
  t.samples = samples;
  if (!complete) {
    log::error("RENDER", "drawing target ", w, "x", h, " (", samples, " samples) is incomplete");
    freeTarget(t);
  }
  return complete;
}

void freeTarget(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) {
    if (t.samples > 0)
      glDeleteRenderbuffers(1, &t.color);
    else
      glDeleteTextures(1, &t.color);
  }
  if (t.depth && t.ownsDepth) glDeleteRenderbuffers(1, &t.depth);
  t = Target{};
}

void GlRenderer::Impl::freeReuse() {
  freeTarget(reuse.composed);
  freeTarget(reuse.still);
  reuse.stillValid = reuse.composedValid = false;
  reuse.lastUi.clear();
  reuse.lastUiRuns.clear();
}

// ---------------------------------------------------------------- the still layer's signature

uint64_t GlRenderer::Impl::stillSignature(RenderWorld* rw, const Camera& cam, int fbw, int fbh) const {
  uint64_t h = 1469598103934665603ull;
  h = fnvOf(fbw, h);
  h = fnvOf(fbh, h);
  h = fnvOf(worldSamples, h);
  h = fnvOf(cam.viewMatrix(), h);
  h = fnvOf(cam.projectionMatrix(), h);
  h = fnvOf(cam.backgroundColor, h);
  h = fnvOf(cam.fieldOfView, h);
  // Member by member: the lighting record has padding, which holds whatever was there.
  h = fnvOf(light.lightDir, h);
  h = fnvOf(light.lightColor, h);
  h = fnvOf(light.hasSun, h);
  h = fnvOf(light.ambSky, h);
  h = fnvOf(light.ambGround, h);
  h = fnvOf(light.envTop, h);
  h = fnvOf(light.envBottom, h);
  h = fnv(light.pointPos, sizeof light.pointPos, h);
  h = fnv(light.pointColor, sizeof light.pointColor, h);
  h = fnvOf(light.pointCount, h);
  h = fnvOf(light.fog, h);
  h = fnvOf(light.fogColor, h);
  bool drifts = false;  // textures that move with time (lava)
  auto draws = [&](const std::vector<MeshDraw>& list) {
    for (const MeshDraw& d : list) {
      h = fnvOf(d.mesh, h);
      h = fnvOf(d.mesh->hash, h);
      h = fnvOf(d.kind, h);
      h = fnvOf(d.flipped, h);
      h = fnvOf(d.pass, h);
      h = fnv(&d.inst, sizeof d.inst, h);
      if (int(d.inst.tex[0]) == 10) drifts = true;
    }
  };
  draws(opaque);
  draws(hulls);
  draws(blended);
  if (drifts) h = fnvOf(time, h);
  h = fnv(blobVerts.data(), blobVerts.size() * sizeof(BlobVertex), h);
  for (size_t i = 0; i < glows.size(); ++i) {
    h = fnvOf(glows[i], h);
    h = fnvOf(glowRadius[i], h);
  }
  if (rw && rw->settings().skybox) {
    const Material& m = *rw->settings().skybox;
    h = fnvOf(m.getFloat("_Rotation", 0.0f), h);
    h = fnvOf(m.getFloat("exposure", 1.0f), h);
    h = fnvOf(m.getColor("skyTint", Color::hex(0x6fa8dc)), h);
    h = fnvOf(m.getColor("groundColor", Color::hex(0x5b4a3a)), h);
  }
  return h;
}

// ---------------------------------------------------------------- a frame

void GlRenderer::Impl::drawFrame(GLuint dest, int fbw, int fbh, RenderWorld* rw, const std::vector<Camera*>& cams) {
  Mat4 ortho = glm::ortho(0.0f, float(fbw), 0.0f, float(fbh), -1.0f, 1.0f);
  PixelRect whole{0, 0, fbw, fbh};

  size_t cover = uiScreen.coverQuad(fbw, fbh);
  if (cover != kNoQuad) {
    glBindFramebuffer(GL_FRAMEBUFFER, dest);
    glViewport(0, 0, fbw, fbh);
    drawUi(uiScreen, ortho, false, cover);
    reuse.haveLast = false;
    reuse.composedValid = false;
    return;
  }

  bool reusable =
      reuseFrames && !offscreenPass && cams.size() == 1 && worldScale >= 0.999f && uiWorld.vertices().empty();
  if (reusable && tryReuse(dest, fbw, fbh, rw, *cams.front())) {
    reuse.framesUnused = 0;
    return;
  }
  if (!reusable) reuse.haveLast = false;
  reuse.composedValid = false;
  if (++reuse.framesUnused > kFramesBeforeRelease && reuse.still.fbo) freeReuse();

  bool straight = offscreenPass || (worldScale >= 0.999f && worldSamples == 0);
  if (straight) {
    glBindFramebuffer(GL_FRAMEBUFFER, dest);
    glViewport(0, 0, fbw, fbh);
    drawCameras(rw, cams, fbh, Layers::All);
  } else {
    float s = std::clamp(worldScale, 0.25f, 1.0f);
    int ww = std::max(1, int(std::lround(float(fbw) * s))), wh = std::max(1, int(std::lround(float(fbh) * s)));
    if (!worldTarget.matches(ww, wh, worldSamples) && !makeTarget(worldTarget, ww, wh, worldSamples)) {
      worldSamples = 0;  // what this driver cannot do is not asked again
      worldScale = 1;
      glBindFramebuffer(GL_FRAMEBUFFER, dest);
      glViewport(0, 0, fbw, fbh);
      drawCameras(rw, cams, fbh, Layers::All);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, worldTarget.fbo);
      glViewport(0, 0, ww, wh);
      drawCameras(rw, cams, fbh, Layers::All);
      PixelRect src{0, 0, ww, wh};
      GLuint from = worldTarget.fbo;
      if (worldSamples > 0 && (ww != fbw || wh != fbh)) {
        // A multisampled picture resolves at its own size before it is scaled.
        if (!worldResolve.matches(ww, wh, 0)) makeTarget(worldResolve, ww, wh, 0);
        blit(worldTarget.fbo, worldResolve.fbo, src, src, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = worldResolve.fbo;
      }
      blit(from, dest, src, whole, GL_COLOR_BUFFER_BIT, (ww == fbw && wh == fbh) ? GL_NEAREST : GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, dest);
      glViewport(0, 0, fbw, fbh);
    }
  }
  drawUi(uiScreen, ortho, false);
}

bool GlRenderer::Impl::tryReuse(GLuint dest, int fbw, int fbh, RenderWorld* rw, Camera& cam) {
  uint64_t signature = stillSignature(rw, cam, fbw, fbh);
  bool sameAsLast = reuse.haveLast && reuse.lastSignature == signature;
  reuse.lastSignature = signature;
  reuse.haveLast = true;
  bool stillHeld = reuse.stillValid && reuse.stillSignature == signature && reuse.still.matches(fbw, fbh, 0);
  // A picture that changes every frame is drawn straight; one that held still for a frame is
  // likely to hold still for more, and its still layer is kept from now on.
  if (!stillHeld && !sameAsLast) {
    reuse.stillValid = false;
    return false;
  }
  Mat4 ortho = glm::ortho(0.0f, float(fbw), 0.0f, float(fbh), -1.0f, 1.0f);
  PixelRect whole{0, 0, fbw, fbh};
  Mat4 viewProj = cam.projectionMatrix() * cam.viewMatrix();

  if (!stillHeld) {
    if (!reuse.still.matches(fbw, fbh, 0) &&
        (!makeTarget(reuse.still, fbw, fbh, 0) || !makeTarget(reuse.composed, fbw, fbh, 0, reuse.still.depth))) {
      freeReuse();
      reuseFrames = false;  // this driver cannot keep frames: draw every one afresh
      return false;
    }
    std::vector<Camera*> one{&cam};
    if (worldSamples > 0) {
      if (!worldTarget.matches(fbw, fbh, worldSamples) && !makeTarget(worldTarget, fbw, fbh, worldSamples))
        return false;
      glBindFramebuffer(GL_FRAMEBUFFER, worldTarget.fbo);
      glViewport(0, 0, fbw, fbh);
      drawCameras(rw, one, fbh, Layers::Still);
      blit(worldTarget.fbo, reuse.still.fbo, whole, whole, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      blit(worldTarget.fbo, reuse.still.fbo, whole, whole, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, reuse.still.fbo);
      glViewport(0, 0, fbw, fbh);
      drawCameras(rw, one, fbh, Layers::Still);
    }
    reuse.stillSignature = signature;
    reuse.stillValid = true;
    reuse.composedValid = false;
  }

  // Where this frame differs from the composed one: the particles, now and before, and the
  // quads of the screen UI that changed.
  buildSprites(rw, cam, viewProj, Layers::Moving, fbw, fbh);
  PixelRect dirty = whole;
  if (reuse.composedValid) {
    dirty = movingRect;
    dirty.add(reuse.lastMoving);
    const std::vector<UiVertex>& uiNow = uiScreen.vertices();
    bool sameLayout = uiNow.size() == reuse.lastUi.size() && uiScreen.runs().size() == reuse.lastUiRuns.size() &&
                      std::equal(uiScreen.runs().begin(), uiScreen.runs().end(), reuse.lastUiRuns.begin(),
                                 [](const UiRun& a, const UiRun& b) {
                                   return a.firstQuad == b.firstQuad && a.quads == b.quads && a.program == b.program;
                                 });
    if (sameLayout)
      dirty.add(changedQuads(uiNow, reuse.lastUi, fbw, fbh));
    else
      dirty = whole;
  }
  if (!dirty.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, reuse.composed.fbo);
    glViewport(0, 0, fbw, fbh);
    blit(reuse.still.fbo, reuse.composed.fbo, dirty, dirty, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, reuse.composed.fbo);
    bool part = dirty.area() < whole.area();
    if (part) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    drawBuiltSprites(viewProj);
    drawUi(uiScreen, ortho, false);
    glDisable(GL_SCISSOR_TEST);
  }
  stats.reused = true;
  stats.redrawnPixels = dirty.area();
  reuse.composedValid = true;
  reuse.lastMoving = movingRect;
  reuse.lastUi = uiScreen.vertices();
  reuse.lastUiRuns = uiScreen.runs();
  blit(reuse.composed.fbo, dest, whole, whole, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, dest);
  glViewport(0, 0, fbw, fbh);
  return true;
}

}  // namespace ef::gl

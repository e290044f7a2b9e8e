// How a frame is put together on the framebuffer it is drawn into:
//   straight    the cameras draw into it, then the screen UI (full resolution, no
//               multisampling)
//   scaled      the cameras draw into the world target (a fraction of the resolution, or
//               multisampled), which is scaled up or resolved into it; then the screen UI, at
//               full resolution
//   reused      a picture that mostly holds still (one camera that did not move, the same
//               lights and sky): the last frame is kept, and only where something changed (a
//               mesh, a shadow or a glow that moved, now and where it was; particles; screen UI
//               quads) is it drawn again, scissored; then it is copied out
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

// Whether two UI vertices draw the same pixels: positions within a fiftieth of a pixel, the rest
// all but exactly. An element easing into place (each frame a smaller step toward its target)
// moves by far less than that long before its numbers stop changing.
bool drawsTheSame(const UiVertex& a, const UiVertex& b) {
  auto near = [](const float* x, const float* y, int n, float tol) {
    for (int i = 0; i < n; ++i)
      if (std::abs(x[i] - y[i]) > tol) return false;
    return true;
  };
  return std::memcmp(a.color, b.color, sizeof a.color) == 0 && std::memcmp(a.veil, b.veil, sizeof a.veil) == 0 &&
         near(a.pos, b.pos, 3, 0.02f) && near(a.local, b.local, 2, 0.02f) && near(a.half, b.half, 2, 0.02f) &&
         near(a.shape, b.shape, 4, 1e-4f) && near(a.uv, b.uv, 2, 1e-6f);
}

// The quads of `now` that differ from `before` (same layout assumed), where they are and were.
// `before` becomes what is on the screen afterwards: a quad that changed takes its new corners;
// one that did not keeps the corners it was drawn with, so a slow drift is measured from there
// and shows once it adds up.
void changedQuads(const std::vector<UiVertex>& now, std::vector<UiVertex>& before, int w, int h, DirtyRegion& out) {
  for (size_t q = 0; q + 4 <= now.size(); q += 4) {
    if (drawsTheSame(now[q], before[q]) && drawsTheSame(now[q + 1], before[q + 1]) &&
        drawsTheSame(now[q + 2], before[q + 2]) && drawsTheSame(now[q + 3], before[q + 3]))
      continue;
    for (const std::vector<UiVertex>* list : {&now, static_cast<const std::vector<UiVertex>*>(&before)}) {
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
    std::copy(now.begin() + long(q), now.begin() + long(q) + 4, before.begin() + long(q));
  }
}

}  // namespace

// ---------------------------------------------------------------- dirty regions

void DirtyRegion::add(PixelRect r) {
  if (r.empty()) return;
  auto merged = [](const PixelRect& a, const PixelRect& b) {
    PixelRect u = a;
    u.add(b);
    return u;
  };
  // Two nearby pieces cost less as one pass: a pass has a price of its own (every draw call
  // again), worth about a 256-pixel square of drawing on a software driver (measured on the
  // animated menus: smaller squares made four passes that cost more than one full frame).
  auto covered = [](const PixelRect& a, const PixelRect& b) {
    PixelRect i{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return a.area() + b.area() - i.area();
  };
  for (size_t i = 0; i < rects.size();) {
    PixelRect u = merged(rects[i], r);
    if (double(u.area()) <= double(covered(rects[i], r)) * 1.25 + 256.0 * 256.0) {
      r = u;
      rects.erase(rects.begin() + long(i));
      i = 0;  // the larger one may reach others now
    } else {
      ++i;
    }
  }
  rects.push_back(r);
  while (rects.size() > kMostRects) {
    size_t bi = 0, bj = 1;
    long long best = -1;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        long long growth = merged(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
        if (best < 0 || growth < best) {
          best = growth;
          bi = i;
          bj = j;
        }
      }
    rects[bi] = merged(rects[bi], rects[bj]);
    rects.erase(rects.begin() + long(bj));
  }
}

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
  reuse.composedValid = false;
}

// ---------------------------------------------------------------- what changed since the last frame

namespace {

// The pixels a box of world space can reach on a w x h picture, widened by `margin` pixels
// (the whole picture when any of it is behind the camera).
PixelRect footprint(const Mat4& viewProj, const Vec3& lo, const Vec3& hi, float margin, int w, int h) {
  PixelRect r{w, h, 0, 0};
  for (int i = 0; i < 8; ++i) {
    Vec3 p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    Vec4 clip = viewProj * Vec4(p, 1);
    if (clip.w <= 1e-4f) return {0, 0, w, h};
    float x = (clip.x / clip.w * 0.5f + 0.5f) * float(w), y = (clip.y / clip.w * 0.5f + 0.5f) * float(h);
    r.x0 = std::min(r.x0, int(std::floor(x - margin)));
    r.y0 = std::min(r.y0, int(std::floor(y - margin)));
    r.x1 = std::max(r.x1, int(std::ceil(x + margin)));
    r.y1 = std::max(r.y1, int(std::ceil(y + margin)));
  }
  return r.clipped(w, h);
}

}  // namespace

DirtyRegion GlRenderer::Impl::changedSince(RenderWorld* rw, Camera& cam, int fbw, int fbh) {
  Mat4 view = cam.viewMatrix(), proj = cam.projectionMatrix();
  Mat4 viewProj = proj * view;
  PixelRect whole{0, 0, fbw, fbh};

  // All of the picture: the size, the camera, the lights and fog, the sky, world canvases and
  // textures that drift with time.
  uint64_t scene = 1469598103934665603ull;
  scene = fnvOf(fbw, scene);
  scene = fnvOf(fbh, scene);
  scene = fnvOf(worldSamples, scene);
  scene = fnvOf(view, scene);
  scene = fnvOf(proj, scene);
  scene = fnvOf(cam.backgroundColor, scene);
  scene = fnvOf(cam.fieldOfView, scene);
  // Member by member: the lighting record has padding, which holds whatever was there.
  scene = fnvOf(light.lightDir, scene);
  scene = fnvOf(light.lightColor, scene);
  scene = fnvOf(light.hasSun, scene);
  scene = fnvOf(light.ambSky, scene);
  scene = fnvOf(light.ambGround, scene);
  scene = fnv(light.pointPos, sizeof light.pointPos, scene);
  scene = fnv(light.pointColor, sizeof light.pointColor, scene);
  scene = fnvOf(light.pointCount, scene);
  scene = fnvOf(light.fog, scene);
  scene = fnvOf(light.fogColor, scene);
  scene = fnvOf(uiScreen.worldVeil(), scene);
  if (rw && rw->settings().skybox) {
    const Material& m = *rw->settings().skybox;
    scene = fnvOf(m.getFloat("_Rotation", 0.0f), scene);
    scene = fnvOf(m.getFloat("exposure", 1.0f), scene);
    scene = fnvOf(m.getColor("skyTint", Color::hex(0x6fa8dc)), scene);
    scene = fnvOf(m.getColor("groundColor", Color::hex(0x5b4a3a)), scene);
  }
  scene = fnv(uiWorld.vertices().data(), uiWorld.vertices().size() * sizeof(UiVertex), scene);
  bool drifts = false;
  for (const std::vector<MeshDraw>* list : {&opaque, &blended})
    for (const MeshDraw& d : *list) drifts = drifts || d.variant.kind == 10;
  if (drifts) scene = fnvOf(time, scene);
  bool same = reuse.haveLast && reuse.scene == scene;
  reuse.scene = scene;
  reuse.haveLast = true;

  DirtyRegion dirty;
  // Each mesh (and outline shell) by where it comes from: one that changed, came or went
  // dirties where it is and where it was.
  std::unordered_map<uint64_t, DrawRecord> now;
  now.reserve(reuse.draws.size() + 16);
  for (const std::vector<MeshDraw>* list : {&opaque, &blended, &hulls})
    for (const MeshDraw& d : *list) {
      uint64_t key = fnvOf(d.part, fnvOf(d.source, 1469598103934665603ull));
      uint64_t h = fnvOf(d.mesh, 1469598103934665603ull);
      h = fnvOf(d.mesh->hash, h);
      h = fnvOf(d.key, h);
      h = fnvOf(d.flipped, h);
      h = fnvOf(d.pass, h);
      h = fnv(&d.inst, sizeof d.inst, h);
      float shell = d.part < 0 ? d.inst.rim[3] * 1.5f : 0.0f;  // an outline reaches past its mesh
      Vec3 r(d.radius);
      DrawRecord rec{h, footprint(viewProj, d.center - r, d.center + r, 2 + shell, fbw, fbh), frame};
      if (same) {
        auto it = reuse.draws.find(key);
        if (it == reuse.draws.end() || it->second.hash != h) {
          dirty.add(rec.footprint);
          if (it != reuse.draws.end()) dirty.add(it->second.footprint);
        }
      }
      now[key] = rec;
    }
  if (same)
    for (const auto& [key, rec] : reuse.draws)
      if (!now.count(key)) dirty.add(rec.footprint);
  reuse.draws.swap(now);

  // Glows and blob shadows, in order: one that differs dirties where it is and was.
  std::vector<std::pair<uint64_t, PixelRect>> sprites;
  for (size_t i = 0; i < glows.size(); ++i) {
    uint64_t h = fnvOf(glowRadius[i], fnvOf(glows[i], 1469598103934665603ull));
    Vec3 r(glowRadius[i]);
    sprites.emplace_back(h, footprint(viewProj, glows[i].first - r, glows[i].first + r, 2, fbw, fbh));
  }
  for (size_t q = 0; q + kOctagonCorners <= blobVerts.size(); q += kOctagonCorners) {
    uint64_t h = fnv(&blobVerts[q], kOctagonCorners * sizeof(BlobVertex), 1469598103934665603ull);
    Vec3 lo(1e30f), hi(-1e30f);
    for (size_t i = q; i < q + kOctagonCorners; ++i) {
      Vec3 p(blobVerts[i].pos[0], blobVerts[i].pos[1], blobVerts[i].pos[2]);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    sprites.emplace_back(h, footprint(viewProj, lo, hi, 2, fbw, fbh));
  }
  if (same) {
    size_t n = std::max(sprites.size(), reuse.sprites.size());
    for (size_t i = 0; i < n; ++i) {
      bool hereNow = i < sprites.size(), hereBefore = i < reuse.sprites.size();
      if (hereNow && hereBefore && sprites[i].first == reuse.sprites[i].first) continue;
      if (hereNow) dirty.add(sprites[i].second);
      if (hereBefore) dirty.add(reuse.sprites[i].second);
    }
  }
  reuse.sprites.swap(sprites);

  // Particles, now and before.
  buildSprites(rw, cam, viewProj, fbw, fbh);
  if (same) {
    dirty.add(movingRect);
    dirty.add(reuse.lastMoving);
  }
  reuse.lastMoving = movingRect;

  // Screen UI quads that changed; a different layout changes it all.
  const std::vector<UiVertex>& uiNow = uiScreen.vertices();
  bool sameLayout = uiNow.size() == reuse.lastUi.size() && uiScreen.runs().size() == reuse.lastUiRuns.size() &&
                    std::equal(uiScreen.runs().begin(), uiScreen.runs().end(), reuse.lastUiRuns.begin(),
                               [](const UiRun& a, const UiRun& b) {
                                 return a.firstQuad == b.firstQuad && a.quads == b.quads && a.program == b.program;
                               });
  if (same && sameLayout)
    changedQuads(uiNow, reuse.lastUi, fbw, fbh, dirty);
  else
    reuse.lastUi = uiNow;
  reuse.lastUiRuns = uiScreen.runs();
  if (!same || !sameLayout) dirty.rects = {whole};
  return dirty;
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
  if (++reuse.framesUnused > kFramesBeforeRelease && reuse.composed.fbo) freeReuse();

  bool straight = offscreenPass || (worldScale >= 0.999f && worldSamples == 0);
  if (straight) {
    glBindFramebuffer(GL_FRAMEBUFFER, dest);
    glViewport(0, 0, fbw, fbh);
    drawCameras(rw, cams, fbh);
  } else {
    float s = std::clamp(worldScale, 0.25f, 1.0f);
    int ww = std::max(1, int(std::lround(float(fbw) * s))), wh = std::max(1, int(std::lround(float(fbh) * s)));
    if (!worldTarget.matches(ww, wh, worldSamples) && !makeTarget(worldTarget, ww, wh, worldSamples)) {
      worldSamples = 0;  // what this driver cannot do is not asked again
      worldScale = 1;
      glBindFramebuffer(GL_FRAMEBUFFER, dest);
      glViewport(0, 0, fbw, fbh);
      drawCameras(rw, cams, fbh);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, worldTarget.fbo);
      glViewport(0, 0, ww, wh);
      drawCameras(rw, cams, fbh);
      PixelRect src{0, 0, ww, wh};
      if (ww == fbw && wh == fbh) {
        // Multisampled at full size: resolved straight into the framebuffer.
        blit(worldTarget.fbo, dest, src, whole, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, dest);
      } else {
        const Target* picture = &worldTarget;
        if (worldSamples > 0) {
          // A multisampled picture resolves at its own size before it is scaled.
          if (!worldResolve.matches(ww, wh, 0)) makeTarget(worldResolve, ww, wh, 0);
          blit(worldTarget.fbo, worldResolve.fbo, src, src, GL_COLOR_BUFFER_BIT, GL_NEAREST);
          picture = &worldResolve;
        }
        // Scaled up by a draw rather than a blit: a browser refuses blits into its multisampled
        // page, and a software driver filters faster in a shader.
        glBindFramebuffer(GL_FRAMEBUFFER, dest);
        glViewport(0, 0, fbw, fbh);
        drawScaled(*picture);
      }
      glViewport(0, 0, fbw, fbh);
    }
  }
  drawUi(uiScreen, ortho, false);
}

void GlRenderer::Impl::drawScaled(const Target& picture) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, picture.color);
  programs.scale.use();
  glBindVertexArray(emptyVao);
  draw(GL_TRIANGLES, 3, 0, 0, 1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

bool GlRenderer::Impl::tryReuse(GLuint dest, int fbw, int fbh, RenderWorld* rw, Camera& cam) {
  DirtyRegion dirty = changedSince(rw, cam, fbw, fbh);
  PixelRect whole{0, 0, fbw, fbh};
  double changed = double(dirty.area()) / double(whole.area());
  // A picture that changes all over is drawn straight: copying it out would only add to it. One
  // that changed little since the last frame is likely to keep still: it is kept from now on.
  if (changed > 0.6 || (!reuse.composedValid && changed > 0.3)) return false;
  if (!reuse.composedValid) {
    if (!reuse.composed.matches(fbw, fbh, 0) && !makeTarget(reuse.composed, fbw, fbh, 0)) {
      reuseFrames = false;  // this driver cannot keep frames: draw every one afresh
      return false;
    }
    dirty.rects = {whole};
  }
  Mat4 ortho = glm::ortho(0.0f, float(fbw), 0.0f, float(fbh), -1.0f, 1.0f);
  std::vector<Camera*> one{&cam};
  glBindFramebuffer(GL_FRAMEBUFFER, reuse.composed.fbo);
  glViewport(0, 0, fbw, fbh);
  for (const PixelRect& r : dirty.rects) {
    bool part = r.area() < whole.area();
    if (part) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    }
    drawCameras(rw, one, fbh);
    drawUi(uiScreen, ortho, false);
    glDisable(GL_SCISSOR_TEST);
  }
  stats.reused = true;
  stats.redrawnPixels = dirty.area();
  reuse.composedValid = true;
  blit(reuse.composed.fbo, dest, whole, whole, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, dest);
  glViewport(0, 0, fbw, fbh);
  return true;
}

}  // namespace ef::gl

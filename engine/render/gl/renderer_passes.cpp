// One camera's picture: opaque meshes, outline shells, the sky, blob shadows, blended meshes
// back to front, glows and particles, world-space canvases.
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/renderer_impl.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_world.hpp"

namespace ef::gl {

namespace {

// The highest elevation (sine of the angle above the horizon) that any direction in view
// reaches, sampled along the edges of the picture.
float highestViewElevation(const Mat4& view, const Mat4& proj) {
  // Without its translation column the view only turns, so the inverse gives directions from the
  // eye, wherever the camera stands.
  Mat4 rotOnly = view;
  rotOnly[3] = Vec4(0, 0, 0, 1);
  Mat4 inv = glm::inverse(proj * rotOnly);
  float best = -1;
  for (int edge = 0; edge < 4; ++edge)
    for (int i = 0; i <= 8; ++i) {
      // Nine points per edge, from -1 to 1 in steps of 0.25.
      float t = -1.0f + 2.0f * float(i) / 8.0f;
      Vec2 ndc = edge == 0 ? Vec2(t, 1) : edge == 1 ? Vec2(t, -1) : edge == 2 ? Vec2(-1, t) : Vec2(1, t);
      Vec4 far = inv * Vec4(ndc, 1, 1);
      Vec3 d = Vec3(far) / far.w;
      float len = glm::length(d);
      // Dividing the height by the length gives the sine: a direction of (0, 1, 1) yields about
      // 0.71. The length check avoids dividing by zero.
      if (len > 1e-6f) best = std::max(best, d.y / len);
    }
  return best;
}

}  // namespace

ShaderProgram* GlRenderer::Impl::useMeshProgram(int key) {
  MeshVariant v = meshVariant(key);
  v.fog = v.fog || fogEverywhere;
  ShaderProgram* program = programs.mesh(v);
  if (program) program->use();  // the camera and lights are in the frame's block, the texture on its unit
  return program;
}

void GlRenderer::Impl::sendFrameBlock(const Camera& cam, const Mat4& viewProj, int fbh) {
  FrameBlock b{};
  auto put = [](float* out, const Vec3& v, float w) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
  };
  std::memcpy(b.viewProj, glm::value_ptr(viewProj), sizeof b.viewProj);
  float tanHalf = std::tan(std::clamp(cam.fieldOfView, 0.01f, 179.0f) * 0.5f * kDeg2Rad);
  put(b.camPos, cam.transform().position(), time);
  put(b.camForward, cam.transform().forward(), 2.0f * tanHalf / float(std::max(1, fbh)));
  const Lighting& l = light;
  put(b.lightDir, l.lightDir, 0);
  put(b.lightColor, l.lightColor, 0);
  put(b.ambSky, l.ambSky, 0);
  put(b.ambGround, l.ambGround, 0);
  put(b.envTop, l.envTop, 0);
  put(b.envBottom, l.envBottom, 0);
  for (int i = 0; i < shaders::kMaxPointLights; ++i) {
    std::memcpy(b.pointPos[i], glm::value_ptr(l.pointPos[i]), sizeof b.pointPos[i]);
    std::memcpy(b.pointColor[i], glm::value_ptr(l.pointColor[i]), sizeof b.pointColor[i]);
  }
  std::memcpy(b.fog, glm::value_ptr(l.fog), sizeof b.fog);
  put(b.fogColor, l.fogColor, 0);
  std::memcpy(b.veil, glm::value_ptr(uiScreen.worldVeil()), sizeof b.veil);
  glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof b, &b, GL_STREAM_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, shaders::kFrameBinding, frameUbo);
}

void GlRenderer::Impl::drawMeshes(const std::vector<MeshDraw>& list, size_t base, ShaderProgram* fixed) {
  int current = -1;
  bool usable = true;
  size_t i = 0;
  while (i < list.size()) {
    size_t j = i + 1;
    while (j < list.size() && list[j].mesh == list[i].mesh && list[j].flipped == list[i].flipped &&
           (fixed || list[j].key == list[i].key))
      ++j;
    if (!fixed && list[i].key != current) {
      current = list[i].key;
      usable = useMeshProgram(current) != nullptr;
    }
    if (!usable) {
      i = j;
      continue;
    }
    GpuMesh* gm = list[i].mesh;
    glFrontFace(list[i].flipped ? GL_CCW : GL_CW);
    bindInstanced(*gm, instanceVbo, base + i);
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
  // The sun's glow fades to nothing 60 degrees out: a view that far from it draws the sky
  // without it.
  bool sunInView = false;
  if (light.hasSun) {
    auto dirAt = [&](float x, float y) {
      Vec4 far = inv * Vec4(x, y, 1, 1);
      return glm::normalize(Vec3(far) / far.w);
    };
    Vec3 forward = dirAt(0, 0);
    float halfView = 0;
    for (Vec2 c : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)})
      halfView = std::max(halfView, std::acos(std::clamp(glm::dot(forward, dirAt(c.x, c.y)), -1.0f, 1.0f)));
    float toSun = std::acos(std::clamp(glm::dot(forward, light.lightDir), -1.0f, 1.0f));
    sunInView = toSun - halfView < 60.0f * kDeg2Rad;
  }
  ShaderProgram& sky = sunInView ? skySun : skyPlain;
  sky.use();  // the clouds and hills wait on their own units
  glUniformMatrix4fv(sky.loc("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(sky.loc("uSkyTop"), 1, glm::value_ptr(top));
  glUniform3fv(sky.loc("uHorizon"), 1, glm::value_ptr(horizon));
  glUniform3fv(sky.loc("uGround"), 1, glm::value_ptr(ground));
  glUniform3fv(sky.loc("uSunDir"), 1, glm::value_ptr(light.lightDir));
  Vec3 sun = light.lightColor * 1.2f + Vec3(0.05f);
  glUniform3fv(sky.loc("uSunColor"), 1, glm::value_ptr(sun));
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

void GlRenderer::Impl::drawBlobs() {
  if (blobVerts.empty()) return;
  blob.use();
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -2.0f);
  glBindVertexArray(blobVao);
  draw(GL_TRIANGLES, GLsizei(blobVerts.size() / kOctagonCorners * kOctagonIndices), GL_UNSIGNED_INT, 0, 1);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlRenderer::Impl::drawBlended(Camera& cam) {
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
  ShaderProgram* program = nullptr;
  size_t i = 0;
  while (i < blended.size()) {
    // Runs of one mesh, facing and blend stay one call; the back-to-front order is kept.
    size_t j = i + 1;
    while (j < blended.size() && blended[j].mesh == blended[i].mesh && blended[j].flipped == blended[i].flipped &&
           blended[j].pass == blended[i].pass && blended[j].key == blended[i].key)
      ++j;
    if (blended[i].key != current) {
      current = blended[i].key;
      program = useMeshProgram(current);
    }
    if (!program) {
      i = j;
      continue;
    }
    bool additive = blended[i].pass == Pass::Additive;
    if (additive)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Light added to what is there only dims with it (the veil's colour is in it already).
    if (additive) glUniform1f(program->loc("uVeilAdd"), 1.0f);
    glFrontFace(blended[i].flipped ? GL_CCW : GL_CW);
    bindInstanced(*blended[i].mesh, transparentVbo, i);
    draw(GL_TRIANGLES, blended[i].mesh->indexCount, GL_UNSIGNED_INT, 0, GLsizei(j - i));
    if (additive) glUniform1f(program->loc("uVeilAdd"), 0.0f);
    i = j;
  }
  glFrontFace(GL_CW);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlRenderer::Impl::buildSprites(RenderWorld* rw, Camera& cam, const Mat4& viewProj, int w, int h) {
  spriteVerts.clear();
  spriteRuns.clear();
  movingRect = {};
  Vec3 right = cam.transform().right();
  Vec3 up = cam.transform().up();
  Vec3 eye = cam.transform().position();
  Vec3 fwd = cam.transform().forward();

  // Where a sprite lands on the framebuffer, widened by a pixel for the filtering at its edge;
  // one that reaches behind the camera counts as the whole picture.
  auto footprint = [&](const Vec3* corners) {
    PixelRect r{w, h, 0, 0};
    for (int i = 0; i < kOctagonCorners; ++i) {
      Vec4 clip = viewProj * Vec4(corners[i], 1);
      if (clip.w <= 1e-4f) return PixelRect{0, 0, w, h};
      float x = (clip.x / clip.w * 0.5f + 0.5f) * float(w), y = (clip.y / clip.w * 0.5f + 0.5f) * float(h);
      r.x0 = std::min(r.x0, int(std::floor(x)) - 2);
      r.y0 = std::min(r.y0, int(std::floor(y)) - 2);
      r.x1 = std::max(r.x1, int(std::ceil(x)) + 2);
      r.y1 = std::max(r.y1, int(std::ceil(y)) + 2);
    }
    return r.clipped(w, h);
  };
  // `reach`: how far out (of the unit circle) the sprite shows anything: a glow's halo is
  // nothing to see past 0.8 of its radius, so its octagon stops there.
  auto shape = [&](Vec3 c, float half, float rotDeg, Color col, float soft, bool moving, float reach) {
    float a = rotDeg * kDeg2Rad;
    float cs = std::cos(a), sn = std::sin(a);
    Vec3 r = (right * cs + up * sn) * half;
    Vec3 u = (up * cs - right * sn) * half;
    uint8_t bytes[4] = {toByte(col.r), toByte(col.g), toByte(col.b), toByte(col.a)};
    Vec3 points[kOctagonCorners];
    for (int i = 0; i < kOctagonCorners; ++i) {
      Vec2 k = octagon()[size_t(i)] * reach;
      Vec3 p = c + r * k.x + u * k.y;
      points[i] = p;
      SpriteVertex v{{p.x, p.y, p.z}, {k.x, k.y, soft}, {bytes[0], bytes[1], bytes[2], bytes[3]}};
      spriteVerts.push_back(v);
    }
    if (moving) movingRect.add(footprint(points));
  };
  auto run = [&](bool additive, size_t first) {
    size_t count = spriteVerts.size() / kOctagonCorners - first;
    if (count == 0) return;
    if (!spriteRuns.empty() && spriteRuns.back().additive == additive &&
        spriteRuns.back().first + spriteRuns.back().count == first)
      spriteRuns.back().count += count;
    else
      spriteRuns.push_back({first, count, additive});
  };

  // Glows first: they sit right on their objects, under any particles flying past.
  size_t start = 0;
  for (size_t i = 0; i < glows.size(); ++i) {
    Color c = glows[i].second;
    shape(glows[i].first, glowRadius[i], 0, Color(c.r, c.g, c.b, 0.5f), 1.0f, false, 0.8f);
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
      start = spriteVerts.size() / kOctagonCorners;
      for (const auto& [depth, p] : order) {
        if (depth < cam.nearClip) continue;
        Color c = p->color * tint;
        if (c.a <= 0.003f || p->size <= 0) continue;
        shape(ps->worldPosition(*p), p->size * 0.5f, p->rotation, c, 0.0f, true, 1.0f);
        ++particleCount;
      }
      run(additive, start);
    }
  }
  stats.particles += particleCount;
}

void GlRenderer::Impl::drawBuiltSprites() {
  if (spriteVerts.empty()) return;
  ensureOctagonIndices(spriteVerts.size() / kOctagonCorners);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteVerts.size() * sizeof(SpriteVertex)), spriteVerts.data(),
               GL_STREAM_DRAW);
  sprite.use();
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(spriteVao);
  for (const SpriteRun& r : spriteRuns) {
    if (r.additive)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUniform1f(sprite.loc("uVeilAdd"), r.additive ? 1.0f : 0.0f);
    draw(GL_TRIANGLES, GLsizei(r.count * kOctagonIndices), GL_UNSIGNED_INT,
         r.first * kOctagonIndices * sizeof(uint32_t), 1);
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// The first camera clears or fills the background and later ones draw over its picture. With no
// cameras the target still gets a plain colour, not leftovers.
void GlRenderer::Impl::drawCameras(RenderWorld* rw, const std::vector<Camera*>& cams, int fbh) {
  if (cams.empty()) {
    glClearColor(0.12f, 0.09f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  for (size_t i = 0; i < cams.size(); ++i) drawCamera(rw, *cams[i], i == 0, fbh);
}

void GlRenderer::Impl::drawCamera(RenderWorld* rw, Camera& cam, bool first, int fbh) {
  Mat4 view = cam.viewMatrix();
  Mat4 proj = cam.projectionMatrix();
  Mat4 viewProj = proj * view;
  GLint viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  sendFrameBlock(cam, viewProj, fbh);
  ++meshPass;

  fogEverywhere = light.fog.z > 0.5f && &cam != flagsCamera;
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
        // The last answer, if it is in: did anything of the sky show?
        SkyWatch& w = skyWatch;
        SkyWatch::Seen now{viewProj, &cam, rw, opaque.size()};
        if (w.pending) {
          GLuint answered = 0;
          glGetQueryObjectuiv(w.query, GL_QUERY_RESULT_AVAILABLE, &answered);
          if (answered) {
            GLuint any = 1;
            glGetQueryObjectuiv(w.query, GL_QUERY_RESULT, &any);
            w.pending = false;
            w.hidden = any == 0;
            w.hiddenIn = w.asked;
            w.leftOut = 0;
          }
        }
        if (w.hidden && w.hiddenIn == now && w.leftOut < kSkyRetry) {
          // Left out: what clears the picture is the sky's horizon, should anything come to show.
          ++w.leftOut;
          skyPass = false;
          float exposure = std::max(0.0f, skyMat->getFloat("exposure", 1.0f));
          Vec3 top = linear(skyMat->getColor("skyTint", Color::hex(0x6fa8dc))) * exposure;
          Vec3 horizon = glm::mix(top, Vec3(0.95f, 0.93f, 0.88f) * exposure, 0.6f);
          bg = Vec4(glm::sqrt(glm::clamp(horizon, 0.0f, 1.0f)), 1);
        }
      }
    }
    // Depth and stencil go together: a software driver clears the pair at memory speed but
    // keeps the stencil of a depth-only clear one pixel at a time. Under a sky pass the colour
    // needs no clear: the sky fills every pixel nothing else covers.
    glClearColor(bg.x, bg.y, bg.z, 1.0f);
    glClear((skyPass ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  drawOccluders();

  SampleCounts& n = stats.samples;
  PassTimes& t = stats.passCpuMs;
  {
    Counted c(*this, n.meshes, t.meshes);
    drawMeshes(opaque, opaqueBase, nullptr);
  }
  if (!hulls.empty()) {
    Counted c(*this, n.outlines, t.outlines);
    hull.use();
    glCullFace(GL_FRONT);
    drawMeshes(hulls, hullBase, &hull);
    glCullFace(GL_BACK);
  }
  if (skyPass) {
    long long before = n.sky;
    // Asked of a whole picture only (a redrawn piece says nothing of the rest); sample counting
    // answers at once instead (the two cannot be asked together).
    bool ask = !countSamples && !skyWatch.pending && !glIsEnabled(GL_SCISSOR_TEST);
    {
      Counted c(*this, n.sky, t.sky);
      if (ask) glBeginQuery(GL_ANY_SAMPLES_PASSED, skyWatch.query);
      drawSky(rw, view, proj);
      if (ask) glEndQuery(GL_ANY_SAMPLES_PASSED);
    }
    SkyWatch::Seen now{viewProj, &cam, rw, opaque.size()};
    if (ask) {
      skyWatch.pending = true;
      skyWatch.asked = now;
    } else if (countSamples && !glIsEnabled(GL_SCISSOR_TEST)) {
      skyWatch.hidden = n.sky == before;
      skyWatch.hiddenIn = now;
      skyWatch.leftOut = 0;
    }
    stats.sky = true;
  }
  {
    Counted c(*this, n.shadows, t.shadows);
    drawBlobs();
  }
  {
    Counted c(*this, n.blended, t.blended);
    drawBlended(cam);
  }
  buildSprites(rw, cam, viewProj, viewport[2], viewport[3]);
  {
    Counted c(*this, n.sprites, t.sprites);
    drawBuiltSprites();
  }
  if (!uiWorld.vertices().empty()) drawUi(uiWorld, viewProj, true);
}

}  // namespace ef::gl

// One camera's picture: opaque meshes, outline shells, the sky, blob shadows, blended meshes
// back to front, glows and particles, world-space canvases.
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

}  // namespace

bool GlRenderer::Impl::useMeshProgram(int key, const Mat4& viewProj, const Vec3& eye) {
  MeshVariant v;
  v.kind = std::clamp(key / 16, 0, kTextureKinds - 1);
  v.shiny = (key / 8) % 2 != 0;
  v.points = (key & kLampsBit) ? light.pointCount : 0;
  v.fog = (key & kFogBit) || fogEverywhere;
  v.tonemap = (key & kRollOffBit) != 0;
  ShaderProgram* program = programs.mesh(v);
  if (!program) return false;
  ShaderProgram& mesh = *program;
  mesh.use();
  if (v.kind > 0) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, patterns[v.kind]);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(mesh.loc("uPattern"), 1);
  }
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
  sky.use();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, cloudsTex);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, hillsTex);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(sky.loc("uClouds"), 1);
  glUniform1i(sky.loc("uHills"), 2);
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

void GlRenderer::Impl::buildSprites(RenderWorld* rw, Camera& cam, const Mat4& viewProj, int w, int h) {
  spriteVerts.clear();
  spriteRuns.clear();
  movingRect = {};
  Vec3 right = cam.transform().right();
  Vec3 up = cam.transform().up();
  Vec3 eye = cam.transform().position();
  Vec3 fwd = cam.transform().forward();

  // Where a quad lands on the framebuffer, widened by a pixel for the filtering at its edge;
  // one that reaches behind the camera counts as the whole picture.
  auto footprint = [&](const Vec3* corners) {
    PixelRect r{w, h, 0, 0};
    for (int i = 0; i < 4; ++i) {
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
  auto quad = [&](Vec3 c, float half, float rotDeg, Color col, float soft, bool moving) {
    float a = rotDeg * kDeg2Rad;
    float cs = std::cos(a), sn = std::sin(a);
    Vec3 r = (right * cs + up * sn) * half;
    Vec3 u = (up * cs - right * sn) * half;
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    uint8_t bytes[4] = {toByte(col.r), toByte(col.g), toByte(col.b), toByte(col.a)};
    Vec3 points[4];
    for (int i = 0; i < 4; ++i) {
      const auto& k = corner[i];
      Vec3 p = c + r * k[0] + u * k[1];
      points[i] = p;
      SpriteVertex v{{p.x, p.y, p.z}, {k[0], k[1], soft}, {bytes[0], bytes[1], bytes[2], bytes[3]}};
      spriteVerts.push_back(v);
    }
    if (moving) movingRect.add(footprint(points));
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
    quad(glows[i].first, glowRadius[i], 0, Color(c.r, c.g, c.b, 0.5f), 1.0f, false);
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
        quad(ps->worldPosition(*p), p->size * 0.5f, p->rotation, c, 0.0f, true);
        ++particleCount;
      }
      run(additive, start);
    }
  }
  stats.particles += particleCount;
}

void GlRenderer::Impl::drawBuiltSprites(const Mat4& viewProj) {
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
  Vec3 eye = cam.transform().position();
  GLint viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);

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
  buildSprites(rw, cam, viewProj, viewport[2], viewport[3]);
  drawBuiltSprites(viewProj);
  if (!uiWorld.vertices().empty()) drawUi(uiWorld, viewProj, true);
}

}  // namespace ef::gl

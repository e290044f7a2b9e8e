// What a frame draws, gathered once before the cameras: mesh instances (grouped for instanced
// calls), the lighting, blob shadows and the glows around emissive objects.
#include <cstring>

#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/component_wise.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/renderer_impl.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"

namespace ef::gl {

namespace {

// Kinds are numbered by their place in knownTextureKinds() plus one, so the second name gives 2.
// Zero is kept for no texture, and an unknown name falls back to it as well.
int textureKind(const std::string& name) {
  if (name.empty()) return 0;
  const auto& kinds = knownTextureKinds();
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i] == name) return int(i) + 1;
  return 0;
}

// The blend mode is tested before the shader, so a transparent particle material stays
// Transparent; the particle shader turns to Additive only when the blend mode names neither
// blended pass.
Pass passOf(const Material* m) {
  if (!m) return Pass::Opaque;
  if (m->blend() == BlendMode::Additive) return Pass::Additive;
  if (m->blend() == BlendMode::Transparent) return Pass::Transparent;
  if (m->shader() == ShaderKind::Particle) return Pass::Additive;
  return Pass::Opaque;
}

// Expects a zeroed instance: emission stays untouched for a material that doesn't emit, and the
// rim is left to add(). MeshDraw's initialiser provides the zeros.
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
    // Doubles as the "this glows" flag that flagsFor tests.
    in.emission[3] = 1;
  }
  if (m) {
    Vec2 off = m->textureOffset(Material::kMainTex);
    Vec2 scale = m->textureScale(Material::kMainTex);
    in.tex[0] = float(textureKind(m->texture()));
    // Offsets only matter modulo whole repeats; keeping them small keeps the shader precise.
    in.tex[1] = off.x - std::floor(off.x / 64.0f) * 64.0f;
    // Floor, unlike truncation, also brings negative offsets into 0 to 64: 130 becomes 2 and -1
    // becomes 63.
    in.tex[2] = off.y - std::floor(off.y / 64.0f) * 64.0f;
    in.tex[3] = m->shader() == ShaderKind::Lit ? 1.0f : 0.0f;
    in.surface[0] = scale.x;
    in.surface[1] = scale.y;
    in.surface[2] = std::clamp(m->getFloat("metallic", 0.0f), 0.0f, 1.0f);
    in.surface[3] = std::clamp(m->getFloat("smoothness", m->getFloat("smoothness", 0.3f)), 0.0f, 1.0f);
  } else {
    // Without a material the mesh is lit, white and unpatterned, and its smoothness of 0.3 lies
    // under the 0.45 that would select the highlight program.
    in.tex[3] = 1;
    in.surface[0] = in.surface[1] = 1;
    in.surface[3] = 0.3f;
  }
}

// Metals get the per-pixel highlight and reflections (the metal texture makes any surface one).
bool shinyOf(const Instance& in) {
  bool lit = in.tex[3] > 0.5f;
  return lit && (int(in.tex[0]) == 3 || in.surface[2] >= 0.3f);
}

// The most a texture kind multiplies the albedo by (see kPatternBakeFragment), a little over.
constexpr float kPatternMax[kTextureKinds] = {1.0f, 1.05f, 1.2f, 1.06f, 0.9f, 1.15f, 1.11f, 1.56f, 1.3f, 1.01f, 1.0f};

}  // namespace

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
        float range = std::max(lt->range, 0.01f);
        l.pointPos[l.pointCount] = Vec4(p, range);
        l.pointColor[l.pointCount] = Vec4(c, 1.0f / range);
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

  Camera* mainCam = Camera::main(world);
  flagsCamera = mainCam;
  Vec3 eye = mainCam ? mainCam->transform().position() : Vec3(0);
  // What can reach a draw's pixels: the lamps whose range touches it, fog once it reaches past
  // the fog's start, and highlights bright enough to roll off (the roll-off leaves values up to
  // 0.8 as they are).
  Vec3 brightest = glm::max(light.ambSky, light.ambGround) + light.lightColor;
  auto variantFor = [&](MeshDraw& d, bool outlined) {
    MeshVariant v;
    bool lit = d.inst.tex[3] > 0.5f;
    v.kind = std::clamp(int(d.inst.tex[0]), 0, kTextureKinds - 1);
    v.shiny = shinyOf(d.inst);
    for (int i = 0; lit && i < light.pointCount; ++i)
      if (glm::length(Vec3(light.pointPos[i]) - d.center) < light.pointPos[i].w + d.radius)
        d.inst.lamps[v.points++] = float(i);
    v.fog = light.fog.z > 0.5f && (!mainCam || glm::length(d.center - eye) + d.radius > light.fog.x);
    Vec3 albedo = Vec3(d.inst.color[0], d.inst.color[1], d.inst.color[2]);
    albedo = albedo * albedo * kPatternMax[v.kind];
    bool bright = v.points > 0 || v.shiny || outlined || d.inst.emission[3] > 0.5f || v.kind == 10 ||
                  glm::compMax(albedo * brightest) > 0.8f;
    v.tonemap = lit && bright;
    d.variant = v;
    d.key = meshKey(v);
  };

  auto add = [&](const Renderer* source, int part, GpuMesh* gm, const Mat4& model, const Material* mat,
                 const Outline* outline, Vec3 center, float radius) {
    float det = glm::determinant(Mat3(model));
    if (!gm || std::abs(det) < 1e-12f) return;
    MeshDraw d;
    d.mesh = gm;
    d.source = source;
    d.part = part;
    d.flipped = det < 0;
    d.pass = passOf(mat);
    d.center = center;
    d.radius = radius;
    fillInstance(d.inst, model, mat);
    variantFor(d, outline != nullptr);
    if (outline) {
      Color oc = outline->color;
      d.inst.rim[0] = oc.r;
      d.inst.rim[1] = oc.g;
      d.inst.rim[2] = oc.b;
      d.inst.rim[3] = 0.65f;
      if (d.pass == Pass::Opaque && outline->width > 0) {
        MeshDraw h = d;
        h.part = -1 - part;  // the shell, apart from the mesh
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
      add(r, 0, gm, model, mat.get(), outline, b.center(), glm::length(b.size()) * 0.5f);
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
        add(r, 0, customMesh(blade), Mat4(1), mat.get(), outline, (blade.boundsMin + blade.boundsMax) * 0.5f,
            glm::length(blade.boundsMax - blade.boundsMin) * 0.5f);
    }
  }
  stats.meshInstances = int(opaque.size() + blended.size());

  // What the depth test turns away is never shaded, so what is in front goes first (seen from
  // the main camera). Objects small in the view are grouped by program, mesh and facing (each
  // group one instanced call), the nearest first in a group; then the large ones (floors,
  // walls, the ground, a track: what the small ones stand on or in front of), one by one, the
  // one whose far side is nearest first (a track before the ground it lies on).
  for (MeshDraw& d : opaque) {
    d.depth = glm::dot(d.center - eye, d.center - eye);
    float distance = std::sqrt(d.depth);
    d.large = d.radius > 0.25f * distance;
    d.farSide = distance + d.radius;
  }
  std::stable_sort(opaque.begin(), opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
    if (a.large != b.large) return b.large;
    if (a.large && a.farSide != b.farSide) return a.farSide < b.farSide;
    if (a.key != b.key) return a.key < b.key;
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

  gatherBlobShadows(world, renderers, groundQuery, shadows);
  stats.shadows = int(shadows.size());
  blobVerts.clear();
  for (const BlobShadow& s : shadows) {
    Vec3 n = s.normal;
    Vec3 tx = Vec3(1, 0, 0) - n * n.x;
    tx = glm::length(tx) > 1e-4f ? glm::normalize(tx) : Vec3(0, 0, 1);
    Vec3 tz = glm::normalize(glm::cross(tx, n));
    for (const Vec2& c : octagon()) {
      Vec3 p = s.center + tx * (c.x * s.halfSize.x) + tz * (c.y * s.halfSize.y);
      blobVerts.push_back({{p.x, p.y, p.z}, {c.x, c.y, s.darkness}});
    }
  }
  if (!blobVerts.empty()) {
    ensureOctagonIndices(blobVerts.size() / kOctagonCorners);
    glBindBuffer(GL_ARRAY_BUFFER, blobVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(blobVerts.size() * sizeof(BlobVertex)), blobVerts.data(), GL_STREAM_DRAW);
  }
}

}  // namespace ef::gl

/*
 * Holds the GLSL for the renderer's 3D, baking and UI programs as bodies without a version line,
 * so a body compiles only after the parts joined in front of it: shared helpers, the frame block,
 * and defines such as TEX_KIND, UI_KIND or PATTERN_PERIOD. Some programs feed others: the pattern
 * bake fills tiles the mesh and sky shaders sample, and the icon bake fills the atlas UI_KIND 1
 * reads. Writer and reader must change together; icon red 0.8 decodes as (0.5 - 0.8) / 3 = -0.1,
 * inside the outline. kSdfLibrary and kUiFragment both define sdBox and cov, so one shader cannot
 * join them.
 */
#include "engine/render/gl/shader_sources.hpp"

// Section index: common helpers, meshes, outline shell, sky, blob shadows, sprites, UI.
// Colours arrive as authored (sRGB-looking values); lit shaders light in linear space and
// convert back, so an unlit or fully lit surface shows the colour its author picked.

namespace ef::gl::shaders {

// ---------------------------------------------------------------- common

const char* const kCommon = R"GLSL(
float hash12(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}
float vnoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = hash12(i);
  float b = hash12(i + vec2(1.0, 0.0));
  float c = hash12(i + vec2(0.0, 1.0));
  float d = hash12(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}
float fbm(vec2 p) {
  return vnoise(p) * 0.55 + vnoise(p * 2.07 + vec2(17.1, 5.3)) * 0.3 + vnoise(p * 4.13 + vec2(3.7, 11.9)) * 0.15;
}
// Gamma 2 rather than 2.2: indistinguishable here, and far cheaper than pow() per pixel.
vec3 toLinear(vec3 c) { return c * c; }
vec3 toSrgb(vec3 c) { return sqrt(clamp(c, vec3(0.0), vec3(1.0))); }
// Linear below 0.8, then a soft shoulder toward 1: authored colours stay as they are and hot
// highlights and glows roll off instead of clipping flat.
vec3 tonemap(vec3 c) {
  vec3 x = max(c - vec3(0.8), vec3(0.0));
  return min(c, vec3(0.8)) + 0.2 * x / (x + vec3(0.2));
}
)GLSL";

// ---------------------------------------------------------------- surface textures
//
// Each texture kind is baked once into a tile of PATTERN_PERIOD metres that repeats without a
// seam: the noise lattices wrap after a whole number of cells (frequencies rounded to fit the
// tile). Every mipmap level is baked by the same body at its own texel size. Red holds the
// albedo factor / 2 (lava: its crust noise, 0-1). Kinds 11 and 12 are the sky's: its cloud
// noise and its two rows of hills.

const char* const kPatternBakeVertex = R"GLSL(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)GLSL";

// Seams stay hidden because hashP wraps lattice cells at the tile's edge, which works only for a
// whole number of cells. fbmP rounds to get one: f = 1.8 on an 8 metre tile gives 14, 30 and 59
// cells. Fixed frequencies are not rounded, so the period must suit them: wood's 1.25 grain needs
// a multiple of 4 metres, the checker an even number. uSize shrinks with the mipmap level, which
// widens fwidth and lets detail() flatten the pattern. Halving v leaves room for factors above 1,
// such as mortar's 1.55 stored as 0.775; kinds 10 to 12 return before that and store raw values.
const char* const kPatternBakeFragment = R"GLSL(
uniform int uKind;
uniform float uPeriod;   // metres in the tile
uniform float uSize;     // texels across it, at the level being baked
layout(location = 0) out vec4 fragColor;

float hashP(vec2 cell, vec2 period) { return hash12(mod(cell, period)); }
float vnoiseP(vec2 p, vec2 period) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = hashP(i, period);
  float b = hashP(i + vec2(1.0, 0.0), period);
  float c = hashP(i + vec2(0.0, 1.0), period);
  float d = hashP(i + vec2(1.0, 1.0), period);
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}
// Three octaves at f, about 2f and about 4f cells per metre, each rounded to whole cells per tile.
float fbmP(vec2 uv, float f) {
  float c1 = floor(f * uPeriod + 0.5), c2 = floor(f * 2.07 * uPeriod + 0.5), c3 = floor(f * 4.13 * uPeriod + 0.5);
  return vnoiseP(uv * (c1 / uPeriod), vec2(c1)) * 0.55 +
         vnoiseP(uv * (c2 / uPeriod) + vec2(17.1, 5.3), vec2(c2)) * 0.3 +
         vnoiseP(uv * (c3 / uPeriod) + vec2(3.7, 11.9), vec2(c3)) * 0.15;
}
float lineMask(float t, float width, float aa) {
  float d = min(t, 1.0 - t);
  return smoothstep(width - aa, width + aa, d);
}
float ridge(float turns, float segments, float seed) {
  float t = turns * segments;
  float i = floor(t);
  float a = hash12(vec2(mod(i, segments), seed));
  float b = hash12(vec2(mod(i + 1.0, segments), seed));
  return mix(a, b, t - i);
}

// A pattern's contrast fades out where it would be finer than a texel of the level being
// baked: each mipmap level is baked on its own, so far surfaces fade the way the pattern
// itself says (the procedural fading) rather than to an average.
float detail(vec2 uv, float freq) {
  vec2 w = fwidth(uv) * freq;
  return 1.0 - smoothstep(0.35, 1.0, max(w.x, w.y));
}

void main() {
  vec2 uv = gl_FragCoord.xy / uSize * uPeriod;
  float v = 1.0;
  if (uKind == 1) {
    // wood: planks along u, each its own tone, with a slanting grain and dark joints
    float rows = uv.y * 5.0;
    float plank = floor(rows);
    float within = rows - plank;
    float aa = fwidth(rows);
    float k = 1.0 - smoothstep(0.35, 1.0, aa);
    float h = hashP(vec2(plank, 3.0), vec2(5.0 * uPeriod, 1e4));
    float grain = abs(fract(uv.x * 1.25 + within * 0.9 + h * 7.0) - 0.5);
    float gap = smoothstep(0.035 - aa, 0.045 + aa, min(within, 1.0 - within));
    v = (0.86 + 0.16 * h) * (0.86 + 0.28 * grain * k) * mix(1.0, mix(0.55, 1.0, gap), k);
  } else if (uKind == 2) {
    // stone: speckled granite with a slow mottle
    float k = detail(uv, 12.0);
    v = 0.82 + 0.26 * vnoiseP(uv * 2.5, vec2(2.5 * uPeriod)) +
        (hashP(floor(uv * 24.0), vec2(24.0 * uPeriod)) - 0.5) * 0.16 * k;
  } else if (uKind == 3) {
    // metal: brushed streaks
    v = 0.93 + 0.12 * hashP(vec2(floor(uv.y * 70.0), 1.0), vec2(70.0 * uPeriod, 1e4)) * detail(uv, 70.0);
  } else if (uKind == 4) {
    // checker, one-metre squares
    float c = mod(floor(uv.x) + floor(uv.y), 2.0);
    v = mix(1.0, mix(0.88, 0.72, c), detail(uv, 1.0));
  } else if (uKind == 5) {
    // grass: patches and blades
    v = 0.84 + 0.24 * vnoiseP(uv * 3.0, vec2(3.0 * uPeriod)) +
        0.1 * (hashP(floor(uv * 30.0), vec2(30.0 * uPeriod)) - 0.5) * detail(uv, 30.0);
  } else if (uKind == 6) {
    // sand: dunes and grains
    v = 0.9 + 0.12 * vnoiseP(uv * 1.5, vec2(1.5 * uPeriod)) +
        0.07 * hashP(floor(uv * 60.0), vec2(60.0 * uPeriod)) * detail(uv, 60.0);
  } else if (uKind == 7) {
    // brick: half-metre bricks in staggered rows, light mortar
    vec2 b = vec2(uv.x * 2.0, uv.y * 4.0);
    float row = floor(b.y);
    b.x += mod(row, 2.0) * 0.5;
    vec2 f = fract(b);
    float k = detail(uv, 4.0);
    float mortar = lineMask(f.x, 0.03, fwidth(b.x) + 0.01) * lineMask(f.y, 0.06, fwidth(b.y) + 0.01);
    vec2 brick = mod(floor(b), vec2(2.0 * uPeriod, 4.0 * uPeriod));
    float tone = 0.84 + 0.2 * hash12(brick + vec2(brick.y * 3.1, 0.0));
    v = mix(0.95, mix(1.55, tone, mortar), k);
  } else if (uKind == 8) {
    // noise
    v = 0.75 + 0.5 * fbmP(uv, 3.0);
  } else if (uKind == 9) {
    // stripes: diagonal bands (hazard markings)
    float t = fract((uv.x + uv.y) * 2.0);
    float aa = fwidth((uv.x + uv.y) * 2.0) + 0.01;
    float band = smoothstep(0.5 - aa, 0.5 + aa, t) * (1.0 - smoothstep(1.0 - aa, 1.0, t));
    v = mix(1.0, 0.3, band * detail(uv, 2.0));
  } else if (uKind == 10) {
    // lava's crust noise
    fragColor = vec4(fbmP(uv, 1.8), 0.0, 0.0, 1.0);
    return;
  } else if (uKind == 11) {
    // the sky's clouds: one cell per unit of the sky's cloud plane
    fragColor = vec4(fbmP(uv, 1.0), 0.0, 0.0, 1.0);
    return;
  } else if (uKind == 12) {
    // the sky's hills: low-poly ridges, straight segments between random heights, once around;
    // x runs along the sky shader's aroundHorizon() measure, turned back into an angle here
    float q = gl_FragCoord.x / uSize * 4.0;
    vec2 d = q < 1.0 ? vec2(1.0 - q, q) : (q < 3.0 ? vec2(-(1.0 - abs(2.0 - q)), 2.0 - q) : vec2(1.0 - abs(q - 4.0), q - 4.0));
    float turns = atan(d.y, d.x) * 0.15915494 + 0.5;
    fragColor = vec4(ridge(turns, 11.0, 1.0), ridge(turns + 0.07, 17.0, 2.0), 0.0, 1.0);
    return;
  }
  fragColor = vec4(clamp(v * 0.5, 0.0, 1.0), 0.0, 0.0, 1.0);
}
)GLSL";

// ---------------------------------------------------------------- the frame's block
//
// What every 3D program reads of the camera and the lighting, sent once per camera (a uniform
// buffer bound to kFrameBinding) rather than to each program it switches to.

const char* const kFrameBlock = R"GLSL(
layout(std140) uniform Frame {
  mat4 uViewProj;
  vec4 uCamPos;      // xyz; w: game seconds (textures that drift)
  vec4 uCamForward;  // xyz; w: world size of one pixel one unit in front of the camera
  vec4 uLightDir;    // toward the sun
  vec4 uLightColor;  // linear, times intensity
  vec4 uAmbSky;
  vec4 uAmbGround;
  vec4 uEnvTop;
  vec4 uEnvBottom;
  vec4 uPointPos[4];    // xyz, range
  vec4 uPointColor[4];  // linear rgb times intensity, 1 / range
  vec4 uFog;            // start, 1 / (end - start), on (1) / off (0)
  vec4 uFogColor;       // linear
  // The screen UI's full-screen translucent layers (a popup's dim), folded into the world's
  // own pixels: out = colour * a + rgb (display values); a drawn-additively pixel only scales.
  vec4 uVeil;
};
// What a 3D program writes, under the veil (uVeilAdd: 1 while it draws additively).
uniform float uVeilAdd;
vec3 veiled(vec3 c) { return c * uVeil.a + uVeil.rgb * (1.0 - uVeilAdd); }
)GLSL";

// ---------------------------------------------------------------- meshes
//
// A software rasteriser runs both sides of every branch, so the mesh program comes in compiled
// variants instead: TEX_KIND picks the surface texture (baked once, kPatternBakeFragment),
// SHINY adds the per-pixel specular highlight and reflections (metals), POINT_LIGHTS (0-4) how
// many lamps reach the object (which ones: its instance's lamp list), FOG the distance fog and
// TONEMAP the highlight roll-off; the renderer leaves out what cannot change a draw's pixels (no
// lamp in reach, nearer than the fog starts, never bright enough to roll off).
// Everything that is the same across a face is worked out per vertex: sun and sky light are
// exact there on flat low-poly faces.

const char* const kMeshVertex = R"GLSL(
#ifndef TEX_KIND
#define TEX_KIND 0
#endif
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iTex;
layout(location = 10) in vec4 iSurface;
layout(location = 11) in vec4 iRim;
layout(location = 12) in vec4 iLamps;  // the lamps that reach it (indices into uPointPos)

out vec3 vWorldPos;
out vec3 vNormal;    // unit length at the vertices
out vec3 vTexPos;
out vec3 vLight;     // sun and sky light arriving here (linear)
out float vRim;      // rim amount
flat out vec3 vTexNormal;
flat out vec4 vColor;     // linear albedo, alpha
flat out vec3 vEmission;  // linear, zero while the emission keyword is off
flat out vec4 vTex;       // kind, offset u, offset v, lit (1) or unlit (0)
flat out vec4 vSurface;   // scale u, scale v, metallic, smoothness
flat out vec3 vRimColor;
flat out float vSpecPower;
flat out ivec4 vLamps;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPos, 1.0);
  // For a rotation-and-scale matrix R*S the normal matrix is R*S^-1 = M*S^-2.
  vec3 s2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
  s2 = max(s2, vec3(1e-10));
  vec3 n = normalize(mat3(model) * (aNormal / s2));
  vNormal = n;
  // Textures are laid out in metres on the object's own surface, so a long plank is not a
  // stretched short one.
  vTexPos = aPos * sqrt(s2);
  vTexNormal = aNormal;
  vWorldPos = world.xyz;
  vColor = vec4(toLinear(iColor.rgb), iColor.a);
  vEmission = iEmission.a > 0.5 ? toLinear(iEmission.rgb) * 1.2 : vec3(0.0);
  vTex = iTex;
  vec4 surface = iSurface;
#if TEX_KIND == 1
  surface.w = max(surface.w, 0.2);
#elif TEX_KIND == 3
  surface.z = max(surface.z, 0.85);  // metal whatever the material says
  surface.w = max(surface.w, 0.65);
#endif
  vSurface = surface;
  vSpecPower = exp2(2.0 + surface.w * 8.0);
  vLamps = ivec4(iLamps + vec4(0.5));
  // A little wrap keeps the terminator soft, as under a large warm window.
  float ndl = clamp((dot(n, uLightDir.xyz) + 0.15) * 0.8696, 0.0, 1.0);
  vLight = iTex.w > 0.5 ? mix(uAmbGround.rgb, uAmbSky.rgb, n.y * 0.5 + 0.5) + uLightColor.rgb * ndl : vec3(1.0);
  vec3 toCam = uCamPos.xyz - world.xyz;
  float dist = length(toCam);
  float edge = 1.0 - max(dot(n, toCam / max(dist, 1e-5)), 0.0);
  vRim = clamp(edge * edge * iRim.a, 0.0, 1.0);
  vRimColor = toLinear(iRim.rgb) * 1.6;
  gl_Position = uViewProj * world;
}
)GLSL";

// surfaceUv() projects along the largest axis of the object-space normal, which is flat, so one
// triangle never mixes projections. POINT_LIGHTS = N reads the first N entries of vLamps, so the
// lamps in reach must be packed from x onward. In pointLight, dd * inv is the distance: at 5 units
// from a lamp of range 10 the falloff is (1 - 0.5) squared, 0.25, and it reaches zero at the
// range. The normal is flipped for back faces only after the lamps are summed, so the flip affects
// just highlight and reflection. Rim colour replaces the lit result before fog, so distance hides
// it too. The veil comes after toSrgb because it is given in display values.
const char* const kMeshFragment = R"GLSL(
#ifndef TEX_KIND
#define TEX_KIND 0
#endif
#ifndef SHINY
#define SHINY 0
#endif
#ifndef POINT_LIGHTS
#define POINT_LIGHTS 0
#endif
#ifndef FOG
#define FOG 0
#endif
#ifndef TONEMAP
#define TONEMAP 1
#endif
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vTexPos;
in vec3 vLight;
in float vRim;
flat in vec3 vTexNormal;
flat in vec4 vColor;
flat in vec3 vEmission;
flat in vec4 vTex;
flat in vec4 vSurface;
flat in vec3 vRimColor;
flat in float vSpecPower;
flat in ivec4 vLamps;

layout(location = 0) out vec4 fragColor;

#if TEX_KIND > 0
uniform sampler2D uPattern;  // the surface texture, baked once (kPatternBakeFragment)

vec2 surfaceUv() {
  vec3 n = abs(vTexNormal);
  vec2 uv = n.y >= n.x && n.y >= n.z ? vTexPos.xz : (n.x >= n.z ? vTexPos.zy : vTexPos.xy);
  return uv * vSurface.xy + vTex.yz;
}

// Multiplies the albedo; may add a glow of its own. The baked tile repeats every
// PATTERN_PERIOD metres; its mipmaps fade detail finer than a pixel (no shimmer).
vec3 pattern(vec2 uv, inout vec3 glow) {
#if TEX_KIND == 10
  // lava: dark crust over glowing cracks, drifting slowly
  float n = texture(uPattern, (uv + vec2(uCamPos.w * 0.03, uCamPos.w * 0.02) / 1.8) / PATTERN_PERIOD).r;
  float hot = smoothstep(0.42, 0.58, n);
  glow += vColor.rgb * hot * 1.4;
  return vec3(mix(0.22, 1.0, hot));
#else
  return vec3(texture(uPattern, uv / PATTERN_PERIOD).r * 2.0);
#endif
}
#endif

// One of the lamps that reach this object (unrolled by POINT_LIGHTS: a loop over a uniform
// count is slow on a software rasteriser).
vec3 pointLight(int i, vec3 n) {
  vec3 d = uPointPos[i].xyz - vWorldPos;
  float dd = dot(d, d);
  float inv = inversesqrt(max(dd, 1e-8));  // 1 / distance, without a square root and a division
  float fall = clamp(1.0 - dd * inv * uPointColor[i].w, 0.0, 1.0);
  return uPointColor[i].rgb * (fall * fall * max(dot(n, d) * inv, 0.0));
}

void main() {
  vec3 albedo = vColor.rgb;
  vec3 glow = vEmission;
#if TEX_KIND > 0
  albedo *= pattern(surfaceUv(), glow);
#endif
  vec3 n = vNormal;
  vec3 light = vLight;
#if POINT_LIGHTS > 0
  light += pointLight(vLamps.x, n);
#endif
#if POINT_LIGHTS > 1
  light += pointLight(vLamps.y, n);
#endif
#if POINT_LIGHTS > 2
  light += pointLight(vLamps.z, n);
#endif
#if POINT_LIGHTS > 3
  light += pointLight(vLamps.w, n);
#endif
#if SHINY
  float metallic = vSurface.z;
  vec3 color = albedo * light * (1.0 - metallic * 0.85);
  n = normalize(n);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCamPos.xyz - vWorldPos);
  float smoothness = vSurface.w;
  float edge = 1.0 - max(dot(n, v), 0.0);
  vec3 h = normalize(uLightDir.xyz + v);
  float shine = pow(max(dot(n, h), 0.0), vSpecPower) * (vSpecPower + 8.0) * 0.0417 * clamp(dot(n, uLightDir.xyz) * 4.0, 0.0, 1.0);
  // Metals reflect in their own colour (taken a little brighter than authored, so an iron
  // grey still shines).
  vec3 f0 = mix(vec3(0.04), sqrt(albedo), metallic);
  float e2 = edge * edge;
  vec3 fresnel = f0 + (vec3(1.0) - f0) * (e2 * e2 * edge * smoothness);
  // Metal reads as metal through what it reflects, so the room it mirrors has contrast: a dim
  // floor, the walls, a bright band of window light, a darker ceiling. Faces turned different
  // ways pick up different bands.
  vec3 r = reflect(-v, n);
  vec3 env = mix(uEnvBottom.rgb, uEnvTop.rgb * 0.45, smoothstep(-0.3, 0.1, r.y));
  env = mix(env, uEnvTop.rgb * 1.5, smoothstep(0.12, 0.3, r.y) * (1.0 - smoothstep(0.55, 0.75, r.y)));
  env = mix(env, uEnvTop.rgb * 0.35, smoothstep(0.6, 0.85, r.y));
  float envAmount = mix(0.15, 1.0, metallic) * mix(0.35, 1.0, smoothness);
  color += (uLightColor.rgb * (shine * (0.3 + 0.7 * smoothness)) + env * envAmount) * fresnel;
#else
  vec3 color = albedo * light * (1.0 - vSurface.z * vTex.w * 0.85);
#endif
  color += glow;
  color = mix(color, vRimColor, vRim);
#if FOG
  // Fog per pixel: a large floor's corners are all far away, its middle is not.
  color = mix(color, uFogColor.rgb, clamp((length(vWorldPos - uCamPos.xyz) - uFog.x) * uFog.y, 0.0, 1.0));
#endif
#if TONEMAP
  // Lit surfaces roll off their highlights (unlit ones keep their authored colour exactly: the
  // renderer never asks the roll-off of them).
  color = tonemap(color);
#endif
  fragColor = vec4(veiled(toSrgb(color)), vColor.a);
}
)GLSL";

// ---------------------------------------------------------------- outline shell

const char* const kHullVertex = R"GLSL(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 11) in vec4 iRim;  // colour, width in pixels

flat out vec4 vColor;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec3 world = (model * vec4(aPos, 1.0)).xyz;
  // Push out from the object's centre rather than along the face normals, so the corners of a
  // box close up instead of splitting apart.
  vec3 dir = world - iModel3.xyz;
  float len = length(dir);
  dir = len > 1e-5 ? dir / len : normalize(mat3(model) * aNormal);
  float depth = max(dot(world - uCamPos.xyz, uCamForward.xyz), 0.05);
  // Corners push out diagonally, edges less than that: 1.4 brings the silhouette close to the
  // asked width.
  world += dir * (iRim.a * 1.4) * uCamForward.w * depth;
  vColor = iRim;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)GLSL";

const char* const kHullFragment = R"GLSL(
flat in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(veiled(min(vColor.rgb * 1.1 + vec3(0.05), vec3(1.0))), 1.0); }
)GLSL";

// ---------------------------------------------------------------- sky

const char* const kSkyVertex = R"GLSL(
uniform mat4 uInvViewProj;  // of the view without its translation
uniform float uRotation;    // radians about the vertical
out vec3 vDir;              // toward the sky at this point of the picture (not unit length)
out vec3 vSkyDir;           // the same, turned with the sky
void main() {
  // One triangle that covers the screen, on the far plane. The direction of a point on the far
  // plane is linear across the picture, so it is worked out here and only normalised per pixel.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vec3 d = far.xyz / far.w;
  float c = cos(uRotation);
  float s = sin(uRotation);
  vDir = d;
  vSkyDir = vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
  gl_Position = vec4(p, 1.0, 1.0);
}
)GLSL";

// Layers are painted back to front by the height y of the unit direction, so their order matters:
// sky, clouds, far hills, near hills, ground, haze, then the sun, which the haze therefore does
// not dim. aroundHorizon() gives 0 for +x, 0.25 for +z, 0.5 for -x and 0.75 for -z; bake kind 12
// inverts exactly this measure, so changing one alone would distort the hills. It jumps from 1 to
// 0 at +x, which the repeating, unmipmapped hill texture absorbs. The 0.12 added to abs(y) keeps
// cloud coordinates finite at the horizon. In the tight halo, the powers 256 + 32 + 8 + 4 make
// 300.
const char* const kSkyFragment = R"GLSL(
in vec3 vDir;
in vec3 vSkyDir;
uniform vec3 uSkyTop;       // linear
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;       // toward the sun
uniform vec3 uSunColor;
uniform vec4 uHaze;         // colour the horizon fades into (the fog's when there is fog), amount
uniform sampler2D uClouds;  // the cloud noise, baked (kPatternBakeFragment, kind 11)
uniform sampler2D uHills;   // the two ridges around the horizon, baked (kind 12)
layout(location = 0) out vec4 fragColor;

// Where a horizontal direction is once around the horizon, 0-1, without an arctangent:
// monotonic in the angle, and the hills were baked along this same measure.
float aroundHorizon(vec2 v) {
  float p = v.y / (abs(v.x) + abs(v.y) + 1e-8);
  return (v.x < 0.0 ? 2.0 - p : (v.y < 0.0 ? 4.0 + p : p)) * 0.25;
}

void main() {
  // The turned direction is as long as the other: one length for both.
  float inv = inversesqrt(dot(vDir, vDir));
  vec3 d = vDir * inv;
  vec3 rd = vSkyDir * inv;
  float y = d.y;

  vec3 col = mix(uHorizon, uSkyTop, sqrt(clamp(y, 0.0, 1.0)));
  // Clouds: one noise, drifting with the sky's turn, thinning toward the horizon.
  vec2 cp = rd.xz / (abs(y) + 0.12) * 0.9;
  float n = texture(uClouds, (cp + vec2(3.0, 7.0)) * CLOUD_TILE_INV).r;
  float cloud = smoothstep(0.52, 0.75, n) * smoothstep(0.02, 0.25, y);
  col = mix(col, vec3(0.97, 0.96, 0.94) * (0.9 + 0.2 * n), cloud * 0.85);

  // Two rows of distant hills, hazy blue-green, then the ground.
  vec2 ridges = texture(uHills, vec2(aroundHorizon(rd.xz), 0.5)).rg;
  float farHill = 0.012 + 0.04 * ridges.r;
  float nearHill = 0.004 + 0.025 * ridges.g;
  vec3 hillFar = mix(uHorizon, uGround * vec3(0.8, 1.0, 0.9) + uSkyTop * 0.25, 0.35);
  vec3 hillNear = mix(uHorizon, uGround, 0.55);
  col = y < farHill ? hillFar : col;
  col = y < nearHill ? hillNear : col;
  col = y < 0.0 ? mix(mix(uGround, uHorizon, 0.35), uGround * 0.8, clamp(-y * 2.5, 0.0, 1.0)) : col;
  // The horizon melts into the haze (the fog, outdoors).
  col = mix(col, uHaze.rgb, uHaze.a * (1.0 - smoothstep(0.0, 0.18, abs(y))));
#if SUN
  // The sun: a disc, a tight halo (sd^300) and a wide one (sd^12), by repeated squaring.
  float sd = max(dot(d, uSunDir), 0.0);
  float s2 = sd * sd;
  float s4 = s2 * s2;
  float s8 = s4 * s4;
  float s32 = s8 * s8;
  s32 *= s32;
  float s256 = s32 * s32;
  s256 *= s256;
  s256 *= s256;
  float sun = smoothstep(0.9993, 0.9996, sd) * 2.0 + s256 * s32 * s8 * s4 * 0.6 + s8 * s4 * 0.12;
  col += uSunColor * (sun * step(-0.02, y));
#endif
  fragColor = vec4(veiled(toSrgb(tonemap(col))), 1.0);
}
)GLSL";

// ---------------------------------------------------------------- the 3D picture scaled up

const char* const kScaleVertex = R"GLSL(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)GLSL";

// The vertex stage's single triangle has its corners at (-1,-1), (3,-1) and (-1,3), so vUv runs to
// 2 at the far corners but spans exactly 0 to 1 across the viewport, with no diagonal edge through
// the picture. How smooth the enlargement looks depends on the filter set on uPicture, since one
// sample is taken per pixel. The scene shaders have already converted to display values and
// applied the veil, so doing either again here would darken or tint the picture twice. Alpha is
// written as 1 because the picture's own alpha is left over from blending and does not mean
// coverage.
const char* const kScaleFragment = R"GLSL(
in vec2 vUv;
uniform sampler2D uPicture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(texture(uPicture, vUv).rgb, 1.0); }
)GLSL";

// ---------------------------------------------------------------- blob shadows

const char* const kBlobVertex = R"GLSL(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aUvAlpha;  // ellipse coordinates (-1..1), darkness
out vec3 vUvAlpha;
void main() {
  vUvAlpha = aUvAlpha;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)GLSL";

// The quad's coordinates reach 1 at the middle of each side and about 1.41 at the corners, so the
// fade ends at r = 1 and the corners add nothing. Darkness is full out to r = 0.25, half at r =
// 0.625 and zero at the rim, scaled by the per-vertex amount in z. That strength goes out as
// alpha, so the pass needs alpha blending to darken the ground. Only the colour is veiled: mixing
// two veiled colours by alpha gives the same result as veiling their mix, so the shadow keeps its
// strength under a dimmed popup.
const char* const kBlobFragment = R"GLSL(
in vec3 vUvAlpha;
layout(location = 0) out vec4 fragColor;
void main() {
  float r = length(vUvAlpha.xy);
  float a = vUvAlpha.z * (1.0 - smoothstep(0.25, 1.0, r));
  fragColor = vec4(veiled(vec3(0.09, 0.05, 0.04)), a);
}
)GLSL";

// ---------------------------------------------------------------- sprites (particles, glows)

const char* const kSpriteVertex = R"GLSL(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aUvSoft;  // quad coordinates (-1..1), softness (0 particle, 1 glow)
layout(location = 2) in vec4 aColor;
out vec3 vUvSoft;
out vec4 vColor;
void main() {
  vUvSoft = aUvSoft;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)GLSL";

// Softness in z blends two profiles. At r = 0.5 the particle disc is still about 0.98 while the
// glow halo, squared to fall off faster, is down to 0.25; both are zero from r = 1. The discard
// drops those empty quad corners, so they cannot write depth or cost a blend. The colour is used
// as a display value, without tonemap or conversion. When sprites are drawn additively uVeilAdd
// must be 1: the pixel underneath already carries the veil's own colour, and adding it again for
// each overlapping sprite would brighten the picture, so the sprite is only scaled by uVeil.a.
const char* const kSpriteFragment = R"GLSL(
in vec3 vUvSoft;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  float r = length(vUvSoft.xy);
  float disc = 1.0 - smoothstep(0.45, 1.0, r);
  float halo = 1.0 - smoothstep(0.0, 1.0, r);
  halo *= halo;
  float m = mix(disc, halo, vUvSoft.z);
  if (m <= 0.0) discard;
  fragColor = vec4(veiled(vColor.rgb), vColor.a * m);
}
)GLSL";

// ---------------------------------------------------------------- UI

const char* const kUiVertex = R"GLSL(
#ifndef UI_KIND
#define UI_KIND 0
#endif
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aLocal;  // from the rect's centre, canvas units
layout(location = 2) in vec2 aHalf;   // the rect's half size, canvas units
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;  // shape or icon, fill (method * 4 + origin), fill amount, flags
layout(location = 5) in vec2 aUv;
layout(location = 6) in vec4 aVeil;   // the full-screen layers over it, folded in: rgb, keep
uniform mat4 uProj;
out vec2 vLocal;
out vec2 vUv;
flat out vec2 vHalf;
flat out vec4 vColor;
flat out vec4 vVeil;
flat out vec4 vShape;
flat out vec4 vParams;
void main() {
  vLocal = aLocal;
  vHalf = max(aHalf, vec2(1e-3));
  vColor = aColor;
  vVeil = aVeil;
  vShape = aShape;
  vUv = aUv;
  int id = int(aShape.x + 0.5);
  float m = min(vHalf.x, vHalf.y);
#if UI_KIND == 0
  // Every plain shape is a rounded box: corner radius, border width, ring half-thickness
  // (huge: filled), and a mode (0 box, 1 ellipse, 2 vignette, 3 glow).
  vec4 p = vec4(0.0, 0.0, 1e5, 0.0);
  // The SHAPE_ numbers come from the PlainShape enumeration, defined in front of this body.
  if (id == SHAPE_ROUNDED) p.x = min(m, 28.0);
  else if (id == SHAPE_PANEL) p.xy = vec2(min(m, 36.0), min(9.0, m * 0.2));
  else if (id == SHAPE_BAR) p.x = m;
  else if (id == SHAPE_CIRCLE) p = vec4(m, 0.0, 1e5, 1.0);
  else if (id == SHAPE_RING) p = vec4(m, 0.0, 0.12 * m, 1.0);
  else if (id == SHAPE_VIGNETTE) p.w = 2.0;
  else if (id == SHAPE_GLOW) p.w = 3.0;
  vParams = p;
#elif UI_KIND == 1
  // The icon's cell in the icon atlas (its place among the icons), eight cells a row.
  vParams = vec4(mod(float(id), 8.0), floor(float(id) / 8.0), m, 0.0);
#else
  vParams = vec4(0.0);
#endif
  gl_Position = uProj * vec4(aPos, 1.0);
}
)GLSL";

// UI_KIND (defined in front of this body): 0 shapes by distance field, 1 icons (from the icon
// atlas), 2 text (from the glyph atlas), 3 one flat colour (plain rectangles and the flat middles
// of large rounded ones). RADIAL adds the pie-shaped fill. Each is its own program so that no
// pixel pays for what it does not draw.
const char* const kUiFragment = R"GLSL(
#ifndef UI_KIND
#define UI_KIND 0
#endif
#ifndef RADIAL
#define RADIAL 0
#endif
in vec2 vLocal;
in vec2 vUv;
flat in vec2 vHalf;
flat in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vParams;
flat in vec4 vVeil;
uniform sampler2D uAtlas;
uniform vec2 uAtlasSize;  // texels
layout(location = 0) out vec4 fragColor;

float sdBox(vec2 p, vec2 b) {
  vec2 d = abs(p) - b;
  return length(max(d, vec2(0.0))) + min(max(d.x, d.y), 0.0);
}
float cov(float d, float px) { return clamp(0.5 - d / px, 0.0, 1.0); }

void main() {
#if UI_KIND == 3
  fragColor = vec4(vColor.rgb * vVeil.a + vVeil.rgb, vColor.a);
#else
  int flags = int(vShape.w + 0.5);
  vec4 color = vColor;
#if UI_KIND == 2
  float dist = texture(uAtlas, vUv).r;
  float w = max(fwidth(dist) * 0.55, 0.004);
  float fill = smoothstep(0.5 - w, 0.5 + w, dist);
  // Light text gets a thin dark edge, so it reads on any background.
  float edgeA = smoothstep(0.36 - w, 0.36 + w, dist) * 0.55 * float((flags & 2) != 0);
  vec3 rgb = mix(vec3(0.08, 0.05, 0.04), color.rgb, fill);
  fragColor = vec4(rgb * vVeil.a + vVeil.rgb, color.a * max(fill, edgeA));
#else
  vec2 p = vLocal;
  vec2 h = vHalf;
  float px = max(max(fwidth(p.x), fwidth(p.y)), 1e-4);
  float a;
  float shade = 1.0;
#if UI_KIND == 0
  float m = min(h.x, h.y);
  float ellipse = float(vParams.w == 1.0);
  vec2 q = mix(p, p * (m / h), ellipse);
  vec2 b = mix(h, vec2(m), ellipse);
  float r = vParams.x;
  float d = sdBox(q, b - vec2(r)) - r;
  d = max(d, -(d + 2.0 * vParams.z));
  a = cov(d, px);
  shade = vParams.y > 0.0 ? mix(0.72, 1.0, cov(d + vParams.y, px)) : 1.0;
  float rl = length(p / h);
  float glow = 1.0 - smoothstep(0.0, 1.0, rl);
  a = vParams.w == 2.0 ? smoothstep(0.55, 1.35, rl) : (vParams.w == 3.0 ? glow * sqrt(glow) : a);
#else
  // Icon cells cover -1.15..1.15 of the square of the rect's shorter side.
  float m = vParams.z;
  vec2 cell = (p / m) * (0.5 / 1.15) + 0.5;
  vec2 inside = step(vec2(0.0), cell) * step(cell, vec2(1.0));
  vec2 uv = (vParams.xy + clamp(cell, vec2(0.02), vec2(0.98))) * 128.0 / uAtlasSize;
  vec4 t = texture(uAtlas, uv);
  float dq = (0.5 - t.r) / 3.0;
  a = cov(dq * m, px) * t.b * inside.x * inside.y;
  shade = t.g * 2.0;
#endif
#if RADIAL
  // Keep the sweep of fillAmount turns from the origin side.
  int origin = int(vShape.y + 0.5) - 12;
  vec2 rq = p / h;
  float start = origin == 0 ? -1.5707963 : (origin == 1 ? 0.0 : (origin == 2 ? 1.5707963 : 3.14159265));
  float ang = atan(rq.y, rq.x) - start;
  if ((flags & 1) != 0) ang = -ang;
  ang = mod(ang, 6.2831853);
  float edgeLen = (vShape.z * 6.2831853 - ang) * length(p);
  a *= vShape.z >= 1.0 ? 1.0 : clamp(edgeLen / px + 0.5, 0.0, 1.0);
#endif
  fragColor = vec4(min(color.rgb * shade, vec3(1.0)) * vVeil.a + vVeil.rgb, color.a * a);
#endif
#endif
}
)GLSL";

// Signed-distance helpers of the icon library.
const char* const kSdfLibrary = R"GLSL(
float dot2(vec2 v) { return dot(v, v); }
float sdBox(vec2 p, vec2 b) {
  vec2 d = abs(p) - b;
  return length(max(d, vec2(0.0))) + min(max(d.x, d.y), 0.0);
}
float sdRoundBox(vec2 p, vec2 b, float r) { return sdBox(p, b - vec2(r)) - r; }
float sdSegment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a;
  vec2 ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}
float sdTriangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
  vec2 e0 = p1 - p0;
  vec2 e1 = p2 - p1;
  vec2 e2 = p0 - p2;
  vec2 v0 = p - p0;
  vec2 v1 = p - p1;
  vec2 v2 = p - p2;
  vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
  vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
  vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
  float s = sign(e0.x * e2.y - e0.y * e2.x);
  vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                   vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
               vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -sqrt(d.x) * sign(d.y);
}
// Any simple polygon of up to five corners (n of them used).
float sdPoly(vec2 p, vec2 v0, vec2 v1, vec2 v2, vec2 v3, vec2 v4, int n) {
  vec2 v[5];
  v[0] = v0; v[1] = v1; v[2] = v2; v[3] = v3; v[4] = v4;
  float d = dot2(p - v[0]);
  float s = 1.0;
  for (int i = 0; i < 5; ++i) {
    if (i >= n) break;
    int j = i == 0 ? n - 1 : i - 1;
    vec2 e = v[j] - v[i];
    vec2 w = p - v[i];
    vec2 b = w - e * clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
    d = min(d, dot2(b));
    bool c1 = p.y >= v[i].y;
    bool c2 = p.y < v[j].y;
    bool c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * sqrt(d);
}
float sdStar5(vec2 p, float r, float rf) {
  vec2 k1 = vec2(0.809016994375, -0.587785252292);
  vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float sdHeart(vec2 p) {
  p.x = abs(p.x);
  if (p.y + p.x > 1.0) return sqrt(dot2(p - vec2(0.25, 0.75))) - sqrt(2.0) / 4.0;
  return sqrt(min(dot2(p - vec2(0.0, 1.0)), dot2(p - 0.5 * max(p.x + p.y, 0.0)))) * sign(p.x - p.y);
}
vec2 rot(vec2 p, float a) {
  float c = cos(a);
  float s = sin(a);
  return vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}
float cov(float d, float px) { return clamp(0.5 - d / px, 0.0, 1.0); }
)GLSL";

// Draws every icon once into the icon atlas (one 128-texel cell each, eight a row): signed
// distance in red (0.5 on the outline, 3 units per q unit), shade / 2 in green, alpha factor
// in blue. Fed the UI vertex stream with q in aLocal and the icon's cell in aShape.x; icon()
// comes from the icons' shapes (iconLibrary(), in front of this body).
const char* const kIconBakeFragment = R"GLSL(
in vec2 vLocal;
flat in vec4 vShape;
layout(location = 0) out vec4 fragColor;
void main() {
  vec2 q = vLocal;
  float px = max(fwidth(q.x), 1e-4);
  vec3 r = icon(int(vShape.x + 0.5), q, px);
  fragColor = vec4(clamp(0.5 - r.x * 3.0, 0.0, 1.0), clamp(r.y * 0.5, 0.0, 1.0), clamp(r.z, 0.0, 1.0), 1.0);
}
)GLSL";

}  // namespace ef::gl::shaders

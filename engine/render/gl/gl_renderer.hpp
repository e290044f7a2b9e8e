#pragma once
// GlRenderer: draws a whole frame of a world with OpenGL 3.3 core (the same shaders run on
// OpenGL ES 3 / WebGL 2). Create it once a context is current on this thread; it keeps its GPU
// objects until destroyed (destroy it while that context is still current).
//
// A frame, as render() draws it:
//   every enabled camera on an active object, by ascending depth, the main camera last; the
//   first one clears (the procedural sky when the render settings have one, else its
//   background colour), later ones draw over it. For each camera:
//     opaque meshes (instanced by mesh; lit by the first directional light, a hemisphere
//     ambient and up to four point lights; metal with a specular highlight and a reflected
//     room; "_EMISSION" glow; surface textures by name, baked once, scrolled by "_MainTex"
//     offsets),
//     skinned blades as boxes along their bones, the outline marker as a bright rim and shell,
//     the sky behind everything, soft blob shadows under small objects, transparent meshes
//     back to front, glows around emissive objects, particles (by sorting order), world-space
//     canvases;
//   then the screen canvases in drawing order (procedural sprites, fills, text, button looks).
//
//   GlRenderer r;  if (!r.ok()) log r.error()
//   r.render(world, fbWidth, fbHeight)       into the bound framebuffer (0: the window);
//                                            world.screen() reads fbWidth x fbHeight meanwhile
//   r.setWorldScale(s)                       render() draws the 3D part at s (0.25 to 1) of
//                                            the framebuffer's resolution, scaled up; the
//                                            screen UI stays at full resolution (default 1)
//   r.setWorldSamples(n)                     multisampling of the 3D part in render() (default
//                                            0: none, straight into the framebuffer)
//   r.setFrameReuse(on)                      render() keeps the last frame of a camera that
//                                            did not move (same lights and sky) and redraws
//                                            only where a mesh, shadow, glow, particle or UI
//                                            quad changed (default on; one camera, full scale,
//                                            no multisampling); stats().reused says it did
//   r.softwareDriver()                       the driver rasterizes on the processor (llvmpipe,
//                                            SwiftShader, ...): multisampling is not cheap there
//   r.renderOffscreen(world, w, h)           into the renderer's own w x h target (no read back)
//   r.renderToPixels(world, w, h, rgba)      offscreen at w x h; rows top to bottom, opaque
//   r.saveScreenshot(world, path, w, h)      the same, written as PNG
//   r.stats()                                of the last frame: draw calls, instances, ...
//   r.setSampleCounting(on)                  stats().samples counts the fragments each pass
//                                            wrote (desktop OpenGL only; each pass then waits
//                                            for the driver: for measuring, not for play)
//   r.setPassTiming(on)                      stats().passCpuMs: the processor time of every
//                                            thread (the driver's too) each pass took, the
//                                            driver finishing before and after it (measuring
//                                            only, as above)
//   r.setOffscreenSamples(n)                 multisampling of offscreen frames (default 4)
//   r.setGroundQuery(q)                      where blob shadows land (engine/render/
//                                            ground_query.hpp); the front end answers from its
//                                            physics. Without one they land on y = 0
//   r.fonts()                                the glyph atlas (text measurement)
//
// Drawing reads the world and never advances it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/ground_query.hpp"

namespace ef {
class World;
}

namespace ef::gl {

class FontAtlas;

// Fragments that passed the depth test, by the pass that drew them.
struct SampleCounts {
  long long meshes = 0;    // opaque meshes
  long long outlines = 0;  // outline shells
  long long sky = 0;
  long long shadows = 0;  // blob shadows
  long long blended = 0;  // transparent and additive meshes
  long long sprites = 0;  // glows and particles
  long long ui = 0;       // screen and world canvases
  // Not shaded, only written to the depth buffer: the screen UI's opaque quads, so that the
  // world under them is turned away (not in the total).
  long long depthOnly = 0;
  [[nodiscard]] long long total() const { return meshes + outlines + sky + shadows + blended + sprites + ui; }
  SampleCounts& operator+=(const SampleCounts& o) {
    meshes += o.meshes, outlines += o.outlines, sky += o.sky, shadows += o.shadows;
    blended += o.blended, sprites += o.sprites, ui += o.ui, depthOnly += o.depthOnly;
    return *this;
  }
};

// Processor milliseconds each pass took (setPassTiming), by the same passes.
struct PassTimes {
  double meshes = 0, outlines = 0, sky = 0, shadows = 0, blended = 0, sprites = 0, ui = 0;
  [[nodiscard]] double total() const { return meshes + outlines + sky + shadows + blended + sprites + ui; }
  PassTimes& operator+=(const PassTimes& o) {
    meshes += o.meshes, outlines += o.outlines, sky += o.sky, shadows += o.shadows;
    blended += o.blended, sprites += o.sprites, ui += o.ui;
    return *this;
  }
};

struct RenderStats {
  int drawCalls = 0;
  int cameras = 0;
  int meshInstances = 0;
  int shadows = 0;
  int particles = 0;
  int uiQuads = 0;
  bool reused = false;          // the frame was put together from a kept still layer
  bool sky = false;             // the sky was drawn (not left out as hidden, or looked away from)
  long long redrawnPixels = 0;  // of a reused frame: the pixels put together again
  SampleCounts samples;         // with setSampleCounting(true)
  PassTimes passCpuMs;          // with setPassTiming(true)
};

// Whether a GL_RENDERER string names a driver that rasterizes on the processor.
[[nodiscard]] bool isSoftwareRenderer(const std::string& rendererName);

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  [[nodiscard]] bool ok() const;
  [[nodiscard]] const std::string& error() const;

  void render(World& world, int framebufferWidth, int framebufferHeight);
  bool renderOffscreen(World& world, int width, int height);
  bool renderToPixels(World& world, int width, int height, std::vector<uint8_t>& rgba);
  bool saveScreenshot(World& world, const std::string& path, int width, int height);

  [[nodiscard]] const RenderStats& stats() const;
  void setOffscreenSamples(int samples);
  [[nodiscard]] int offscreenSamples() const;
  void setGroundQuery(GroundQuery query);
  void setWorldScale(float scale);
  [[nodiscard]] float worldScale() const;
  void setWorldSamples(int samples);
  [[nodiscard]] int worldSamples() const;
  void setFrameReuse(bool on);
  void setSampleCounting(bool on);
  void setPassTiming(bool on);
  [[nodiscard]] bool softwareDriver() const;
  FontAtlas& fonts();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ef::gl

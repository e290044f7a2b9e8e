#pragma once
// RenderWorld: everything the drawing back end needs to draw a frame, kept in one place
// (world.service<RenderWorld>()). Renderers, lights, particle systems and outlines register
// themselves when they wake and drop out when destroyed; the queries list only those whose
// object is active and whose component is enabled, in the order they woke.
//
//   rw.settings()              ambient colour, fog and the sky material ("_Rotation" in degrees)
//   rw.renderers()             mesh and skinned mesh renderers to draw
//   rw.lights()                lights to light them with
//   rw.particleSystems()       active systems, by sortingOrder (ties: wake order)
//   rw.outlines() / rw.isOutlined(obj)
//   rw.trackedCount()          everything registered, shown or not (tests and statistics)
//
// Each frame, after the late updates, every active particle system advances by the frame's
// game time. Each new scene starts from the default settings; its builder changes them.

#include <memory>
#include <vector>

#include "engine/core/subsystem.hpp"
#include "engine/render/color.hpp"
#include "engine/render/material.hpp"

namespace ef {

class Renderer;
class Light;
class ParticleSystem;
class Outline;

struct RenderSettings {
  Color ambientColor{0.42f, 0.42f, 0.48f, 1};
  std::shared_ptr<Material> skybox;  // ShaderKind::Sky
  bool fog = false;
  Color fogColor{0.6f, 0.65f, 0.7f, 1};
  float fogStart = 20;
  float fogEnd = 80;
};

// A fresh set: a procedural sky (blue above, brown below) turned by 0 degrees, no fog.
[[nodiscard]] RenderSettings defaultRenderSettings();

class RenderWorld : public Subsystem {
 public:
  RenderWorld();

  RenderSettings& settings() { return settings_; }
  const RenderSettings& settings() const { return settings_; }

  [[nodiscard]] std::vector<Renderer*> renderers() const;
  [[nodiscard]] std::vector<Light*> lights() const;
  [[nodiscard]] std::vector<ParticleSystem*> particleSystems() const;
  [[nodiscard]] std::vector<Outline*> outlines() const;
  [[nodiscard]] bool isOutlined(const GameObject& obj) const;
  [[nodiscard]] size_t trackedCount() const;

  // Registration, called by the components themselves.
  void add(Renderer* r);
  void add(Light* l);
  void add(ParticleSystem* p);
  void add(Outline* o);

  void afterMotion() override;
  void componentDestroyed(Component& c) override;
  void sceneUnloading() override;

 private:
  RenderSettings settings_;
  std::vector<Renderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<ParticleSystem*> particles_;
  std::vector<Outline*> outlines_;
};

}  // namespace ef

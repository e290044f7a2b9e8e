/*
 * Keeps lists of the components that take part in drawing and answers queries about them.
 * Components stay listed while disabled; the queries filter by state at the moment of the call and
 * return copies, so a caller may keep iterating while registrations change. After motion the
 * particle systems are stepped straight from the stored list, and destruction removes a component
 * from its list.
 */
#include "engine/render/render_world.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/light.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"

namespace ef {

namespace {

// A component marked for destruction stays listed until componentDestroyed, so it is filtered out
// here.
bool shown(const Component* c) { return c->liveAndEnabled() && !c->destroying(); }

template <class T>
std::vector<T*> shownOf(const std::vector<T*>& all) {
  std::vector<T*> out;
  out.reserve(all.size());
  for (T* c : all)
    if (shown(c)) out.push_back(c);
  return out;
}

template <class T>
void addOnce(std::vector<T*>& list, T* c) {
  // Null and repeated registrations are ignored; the first one fixes the order.
  if (c && std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}

template <class T>
void dropOne(std::vector<T*>& list, const Component& c) {
  // Compared as base pointers, because the caller only has a Component reference. Erasing keeps
  // the order of the rest.
  auto it = std::find_if(list.begin(), list.end(), [&](T* p) { return static_cast<const Component*>(p) == &c; });
  if (it != list.end()) list.erase(it);
}

}  // namespace

RenderSettings defaultRenderSettings() {
  RenderSettings s;
  s.skybox = Material::create("Sky", ShaderKind::Sky, kWhite);
  s.skybox->setColor("skyTint", Color::hex(0x6fa8dc));
  s.skybox->setColor("groundColor", Color::hex(0x5b4a3a));
  s.skybox->setFloat("exposure", 1.0f);
  s.skybox->setFloat("_Rotation", 0.0f);
  return s;
}

RenderWorld::RenderWorld() : settings_(defaultRenderSettings()) {}

std::vector<Renderer*> RenderWorld::renderers() const { return shownOf(renderers_); }
std::vector<Light*> RenderWorld::lights() const { return shownOf(lights_); }
std::vector<Outline*> RenderWorld::outlines() const { return shownOf(outlines_); }

std::vector<ParticleSystem*> RenderWorld::particleSystems() const {
  auto out = shownOf(particles_);
  std::stable_sort(out.begin(), out.end(),
                   [](const ParticleSystem* a, const ParticleSystem* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

bool RenderWorld::isOutlined(const GameObject& obj) const {
  for (const Outline* o : outlines_)
    if (&o->gameObject() == &obj && shown(o)) return true;
  return false;
}

size_t RenderWorld::trackedCount() const {
  return renderers_.size() + lights_.size() + particles_.size() + outlines_.size();
}

void RenderWorld::add(Renderer* r) { addOnce(renderers_, r); }
void RenderWorld::add(Light* l) { addOnce(lights_, l); }
void RenderWorld::add(ParticleSystem* p) { addOnce(particles_, p); }
void RenderWorld::add(Outline* o) { addOnce(outlines_, o); }

void RenderWorld::afterMotion() {
  float dt = world().time().deltaTime();
  for (ParticleSystem* p : particles_)
    if (shown(p)) p->simulate(dt);
}

void RenderWorld::componentDestroyed(Component& c) {
  // These casts need the derived object intact, so this must run before the component's destructor
  // does.
  if (dynamic_cast<Renderer*>(&c))
    dropOne(renderers_, c);
  else if (dynamic_cast<Light*>(&c))
    dropOne(lights_, c);
  else if (dynamic_cast<ParticleSystem*>(&c))
    dropOne(particles_, c);
  else if (dynamic_cast<Outline*>(&c))
    dropOne(outlines_, c);
}

// Replaces the values in place: references from settings() stay valid, but the sky material is a
// new one. The component lists are left alone.
void RenderWorld::sceneUnloading() { settings_ = defaultRenderSettings(); }

}  // namespace ef

#pragma once
// Subsystem: an engine module that the world drives in the phases of a frame (physics in the
// fixed step, input before the updates, tweens after them, drawing near the end).
//
// Phase order of World::frame: beginFrame, [fixedStep per physics step], input, (component
// updates, routines), afterUpdate, (late updates), afterMotion, draw, endOfFrame. Within a phase
// subsystems run in the order they were added.

namespace ef {

class World;
class GameObject;
class Component;

class Subsystem {
 public:
  virtual ~Subsystem() = default;

  virtual void beginFrame() {}
  virtual void fixedStep() {}
  virtual void input() {}
  virtual void afterUpdate() {}
  virtual void afterMotion() {}
  virtual void draw() {}
  virtual void endOfFrame() {}
  // Called by a drawing back end just before it draws a picture of the world (outside the
  // frame; a headless run that draws nothing never calls it).
  virtual void beforeDrawing() {}
  // Around one picture (World::beginPicture / endPicture): what the picture alone shows is put
  // in place, after the drawing updates, and taken back once it is drawn; a replay never sees it.
  virtual void beforePicture() {}
  virtual void afterPicture() {}
  // Called when the old scene's objects are about to be destroyed / the new one is live.
  virtual void sceneUnloading() {}
  virtual void sceneLoaded() {}
  // Called as an object or component is finally destroyed (after its onDestroy hooks).
  virtual void objectDestroyed(GameObject& /*obj*/) {}
  virtual void componentDestroyed(Component& /*c*/) {}

  World& world() const { return *world_; }

 private:
  friend class World;
  World* world_ = nullptr;
};

}  // namespace ef

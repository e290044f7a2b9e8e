// Scene loads: by name or build index at the end of the frame, now (outside a frame), or in the
// background with progress.
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/world.hpp"

namespace ef {

// A linear scan that returns the first match, so of two scenes with the same name the one with the
// lower build index is found.
int SceneManager::indexOf(std::string_view name) const {
  for (size_t i = 0; i < defs_.size(); ++i)
    if (defs_[i].name == name) return int(i);
  return -1;
}

bool SceneManager::load(std::string_view name) {
  int idx = indexOf(name);
  if (idx < 0) {
    log::error("CORE", "load: unknown scene '", name, "'");
    return false;
  }
  // Only notes the request. A later load() in the same frame overwrites it, and endOfFrame()
  // switches once, to the last index asked for.
  pendingIndex_ = idx;
  return true;
}

bool SceneManager::load(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= int(defs_.size())) {
    log::error("CORE", "load: no scene at build index ", buildIndex);
    return false;
  }
  pendingIndex_ = buildIndex;
  return true;
}

bool SceneManager::loadNow(std::string_view name) {
  int idx = indexOf(name);
  if (idx < 0) {
    log::error("CORE", "load: unknown scene '", name, "'");
    return false;
  }
  switchTo(idx);
  return true;
}

std::shared_ptr<AsyncLoad> SceneManager::loadAsync(std::string_view name) {
  int idx = indexOf(name);
  if (idx < 0) {
    log::error("CORE", "loadAsync: unknown scene '", name, "'");
    return nullptr;
  }
  auto op = std::make_shared<AsyncLoad>();
  op->name_ = std::string(name);
  op->index_ = idx;
  op->framesTotal_ = op->framesLeft_ = kAsyncFrames;
  async_.push_back(op);
  return op;
}

void SceneManager::beginFrame() {
  for (auto& op : async_) {
    if (op->done_ || op->cancelled_) continue;
    --op->framesLeft_;
    // Counts up to 0.9 only. With 4 frames in total the first call gives 0.9 * 1 / 4 = 0.225.
    op->progress_ = 0.9f * float(op->framesTotal_ - op->framesLeft_) / float(op->framesTotal_);
    if (op->framesLeft_ <= 0) {
      op->done_ = true;
      op->progress_ = 0.9f;
      // Uses the same slot as load(), so the switch comes at the end of this very frame. If two
      // operations finish together, the later one in the list wins.
      pendingIndex_ = op->index_;
    }
  }
  async_.erase(std::remove_if(async_.begin(), async_.end(),
                              [](const std::shared_ptr<AsyncLoad>& op) { return op->done_ || op->cancelled_; }),
               async_.end());
}

void SceneManager::endOfFrame() {
  if (pendingIndex_ < 0) return;
  int idx = pendingIndex_;
  // Cleared before the switch, so that a load requested by a hook during it stays pending for the
  // next frame's end.
  pendingIndex_ = -1;
  switchTo(idx);
}

void SceneManager::switchTo(int index) {
  world_.unloadScene(activeSceneId_);
  // The id must change between unload and build: createObject() stamps it on every new object, and
  // the next unload picks its roots by it.
  ++activeSceneId_;
  activeIndex_ = index;
  activeName_ = defs_[size_t(index)].name;
  log::info("CORE", "scene '", activeName_, "'");
  world_.beginBuild();
  defs_[size_t(index)].build(world_);
  world_.endBuild();
  for (size_t i = 0; i < world_.subsystems_.size(); ++i) world_.subsystems_[i]->sceneLoaded();
}

}  // namespace ef

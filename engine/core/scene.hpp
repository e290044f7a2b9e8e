#pragma once
// Scenes: a build list of named scenes, each made by a builder function, and the loads that
// switch between them. A load is carried out at the end of the frame that asked for it: every
// object of the old scene (except kept ones) gets its disable and destroy hooks, then the new
// scene is built and every component of its active objects wakes and is enabled before any of
// them starts.
//
//   SceneManager& sm = world.scenes();
//   sm.setBuildList({{"0_MainMenu", buildMainMenu}, ...});
//   sm.load("SwordMaking"); sm.load(3);          at the end of this frame
//   auto op = sm.loadAsync("Training");          op->progress() in [0, 1), op->isDone()
//   sm.activeName(), sm.activeIndex()

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ef {

class World;

struct SceneDef {
  std::string name;
  std::function<void(World&)> build;
};

// A background load: its progress grows over a few frames; once done, the new scene replaces
// the old one at the end of that frame.
class AsyncLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  int index_ = -1;
  int framesLeft_ = 0;
  int framesTotal_ = 0;
  float progress_ = 0;
  bool done_ = false;
  bool cancelled_ = false;
};

class SceneManager {
 public:
  explicit SceneManager(World& world) : world_(world) {}

  void setBuildList(std::vector<SceneDef> defs) { defs_ = std::move(defs); }
  const std::vector<SceneDef>& buildList() const { return defs_; }
  [[nodiscard]] int indexOf(std::string_view name) const;

  // Synchronous load, carried out at the end of the current frame. Unknown names are logged.
  bool load(std::string_view name);
  bool load(int buildIndex);
  // Loads now, outside any frame (front ends and tests start a scene this way).
  bool loadNow(std::string_view name);
  std::shared_ptr<AsyncLoad> loadAsync(std::string_view name);

  const std::string& activeName() const { return activeName_; }
  int activeIndex() const { return activeIndex_; }
  // Bumped by every scene switch.
  int activeSceneId() const { return activeSceneId_; }
  bool switchPending() const { return pendingIndex_ >= 0; }

  // Frames a background load takes; its progress climbs to 0.9 before it is done.
  static constexpr int kAsyncFrames = 6;

 private:
  friend class World;
  void beginFrame();  // advances background loads
  void endOfFrame();  // carries out a pending switch
  void switchTo(int index);

  World& world_;
  std::vector<SceneDef> defs_;
  std::string activeName_;
  int activeIndex_ = -1;
  int activeSceneId_ = 1;
  int pendingIndex_ = -1;
  std::vector<std::shared_ptr<AsyncLoad>> async_;
};

}  // namespace ef

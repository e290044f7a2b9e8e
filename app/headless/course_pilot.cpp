/*
 * Plays the training courses unattended, steering the runner with the on-screen stick along each
 * course's waypoints. The entry point either plays the one training course or taps through the
 * menus and then plays course after course until one is lost or the last is won. For each course a
 * CourseRun builds a model of every obstacle its route names, observes these models before each
 * step along the route, and at a waiting point dashes only once the predicted poses leave room.
 * The Driver supplies the pointer, the button taps and the frame budget, and a failure it records
 * ends the run. Each finished course prints one result line.
 */
#include "app/headless/course_pilot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/headless/driver.hpp"
#include "app/headless/runner.hpp"
#include "engine/character/character_health.hpp"
#include "engine/character/character_motor.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "game/names.hpp"
#include "game/play/end_panels.hpp"
#include "game/play/game_controller.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"
#include "game/training/course_record.hpp"
#include "game/training/health_controller.hpp"
#include "game/training/obstacles.hpp"
#include "game/training/player_collision.hpp"
#include "game/training/training_run.hpp"
#include "scenes/course.hpp"

namespace app {

namespace {

using ef::GameObject;
using ef::Quat;
using ef::Vec3;

// Taken off every measured distance in gap(), which otherwise treats the runner as a bare line.
constexpr float kRunnerRadius = 0.28f;
constexpr float kClearance = 0.18f;  // kept between the runner and a moving obstacle, metres
constexpr float kTimeSlack = 0.06f;  // seconds either side of when the runner should pass
// Seconds between two checked moments of a dash. At 4 metres a second the runner covers 0.16 m
// between samples, a little less than kClearance.
constexpr float kSampleStep = 0.04f;
constexpr float kReactionTime = 0.05f;  // from a push of the stick to the body moving
constexpr float kMaxWait = 15;          // seconds at a waiting point before it goes anyway
// Counted in frames: 5400, which is ninety seconds at the 60 frames a second that the waiting
// limit also reckons with.
constexpr int64_t kLevelFrameBudget = 90 * 60;

// ---------------------------------------------------------------- obstacles foreseen

// A solid part of an obstacle, in the obstacle's own frame.
struct Part {
  // Chooses which fields count: radius for a sphere, size for a box.
  bool sphere = false;
  ef::Mat4 rel{1};  // the part's frame in the obstacle's frame
  Vec3 centre{0};
  // Full edge lengths before scaling; gap() halves them and applies the scale found in the part's
  // matrix.
  Vec3 size{1};
  float radius = 0.5f;
};

// One moving obstacle and how it moves, read from its component.
class Foreseen {
 public:
  explicit Foreseen(GameObject& obj) : obj_(&obj) {
    ef::Transform& t = obj.transform();
    // With the obstacle's own frame divided out, each part's placement no longer depends on where
    // the obstacle stands now. gap() multiplies a predicted frame back in to get the part's place
    // at that later time.
    ef::Mat4 inv = glm::inverse(frame(t.position(), t.rotation()));
    for (ef::Collider* c : obj.getComponentsInChildren<ef::Collider>()) {
      // Triggers and disabled colliders stop nobody, so they must not block the way in the
      // forecast either.
      if (c->isTrigger() || !c->enabled()) continue;
      Part p;
      p.rel = inv * c->transform().localToWorldMatrix();
      p.centre = c->center();
      if (auto* b = dynamic_cast<ef::BoxCollider*>(c)) {
        p.size = b->size();
      } else if (auto* s = dynamic_cast<ef::SphereCollider*>(c)) {
        p.sphere = true;
        p.radius = s->radius();
      } else {
        // Only boxes and spheres are modelled; a collider of another shape adds no part, and the
        // forecast does not see it.
        continue;
      }
      parts_.push_back(p);
    }
    // Gives the first observe() something to compare with, so that one observed move is enough to
    // know the direction.
    lastY_ = t.localPosition().y;
  }

  [[nodiscard]] const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // Once a frame: the way a bob goes is read from where it went.
  void observe() {
    GameObject* o = obj_.get();
    if (!o) return;
    float y = o->transform().localPosition().y;
    // A change too small to trust leaves the direction as it was, so it survives the near
    // standstill at a turning point.
    if (std::abs(y - lastY_) > 1e-5f) dir_ = y > lastY_ ? 1 : -1;
    lastY_ = y;
  }

  // Where the obstacle will stand `tau` seconds from now; false while that cannot be known.
  bool predict(float tau, Vec3& pos, Quat& rot) const {
    GameObject* o = obj_.get();
    if (!o || !o->activeInScene()) return false;
    ef::Transform& t = o->transform();
    // The pose as it is now is the starting answer; each branch below changes only what its
    // movement changes.
    pos = t.position();
    rot = t.rotation();
    if (auto* p = o->getComponent<Pendulum>()) {
      // A pendulum that is not swinging yet gives no phase to reckon from, so the answer is
      // "unknown" and the runner keeps waiting.
      if (!p->swinging()) return false;
      rot = p->swingRotation(p->swingClock() + tau);
      return true;
    }
    if (o->getComponent<Rotation>()) {
      // Multiplying from the left turns the obstacle about the world's up axis, whatever tilt it
      // already has.
      rot = ef::angleAxis(Rotation::kTurn / Rotation::kPeriod * tau, ef::kUp) * rot;
      return true;
    }
    // Shared code for the simple movers: 0 to 2 turn about x, y or z in the negative direction, 3
    // to 5 about the same axes in the positive one. It stays -1 when none of the components is
    // found.
    int value = -1;
    float speed = 0;
    if (auto* r = o->getComponent<Rotator>()) {
      value = int(r->rotation);
      speed = r->speed;
    } else if (auto* l = o->getComponent<LoopRotate>()) {
      value = int(l->movement);
      speed = l->speed;
    } else if (auto* m = o->getComponent<Mover>()) {
      value = int(m->motion);
      speed = m->speed;
      if (value == int(Mover::MoveType::yMove) || value == int(Mover::MoveType::yMoveOpposite)) {
        // Height alone does not tell whether the bob is rising or falling; until observe() has
        // seen it move, no forecast is possible.
        if (dir_ == 0) return false;
        float lo = std::min(m->bobFrom(), m->bobTo()), span = std::abs(m->bobTo() - m->bobFrom());
        if (span <= 0) return true;
        float y = t.localPosition().y - lo;
        // Unfolds the bob into one cycle of length 2 * span, rising in the first half and falling
        // in the second. With a span of 2, a bob falling through 1.5 is at 2.5; two seconds at
        // speed 1 bring it to 4.5, which wraps to 0.5, so it is rising again at height 0.5.
        float u = dir_ > 0 ? y : 2 * span - y;
        u = std::fmod(u + speed * tau, 2 * span);
        Vec3 local = t.localPosition();
        local.y = lo + (u <= span ? u : 2 * span - u);
        // The bob moves in its parent's space, while callers want a world position.
        pos = t.parent() ? t.parent()->transformPoint(local) : local;
        return true;
      }
    }
    if (value < 0 || value > 5) return true;  // it stands still
    Vec3 e = t.localEuler();
    // The remainder picks the axis and the half picks the sign: at speed 90 over half a second,
    // value 1 takes 45 degrees off y and value 4 adds 45 to it.
    e[value % 3] += (value < 3 ? -speed : speed) * tau;
    Quat local = ef::eulerToQuat(e);
    rot = t.parent() ? t.parent()->rotation() * local : local;
    return true;
  }

  // The least distance from the runner's body (a vertical capsule standing at `feet`) to the
  // obstacle posed at (pos, rot), minus the runner's radius.
  [[nodiscard]] float gap(const Vec3& feet, const Vec3& pos, const Quat& rot) const {
    ef::Mat4 f = frame(pos, rot);
    // An obstacle without solid parts keeps this huge distance and so never blocks the way.
    float best = 1e9f;
    for (const Part& p : parts_) {
      ef::Mat4 m = f * p.rel;
      Vec3 c = Vec3(m * ef::Vec4(p.centre, 1));
      // The capsule is approximated by five points up the body's middle line, and the nearest of
      // them decides.
      for (float h : {0.3f, 0.65f, 1.0f, 1.35f, 1.6f}) {
        Vec3 q = feet + Vec3(0, h, 0);
        float d = 0;
        if (p.sphere) {
          // A sphere stays round under uneven scaling, so the longest axis sets its radius, which
          // errs toward the larger obstacle.
          float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
          d = glm::length(q - c) - p.radius * scale;
        } else {
          // Finds the nearest point of a turned box by walking from its centre along each of its
          // axes, no farther than the half edge. A point 2 m out along an axis with a half edge of
          // 0.5 stops at 0.5, leaving 1.5 m; a point inside the box gives 0.
          Vec3 closest = c;
          for (int i = 0; i < 3; ++i) {
            Vec3 axis = Vec3(m[i]);
            float len = glm::length(axis);
            // An axis scaled to nothing has no direction, and dividing by its length would spoil
            // the result.
            if (len < 1e-6f) continue;
            axis /= len;
            float half = p.size[i] * 0.5f * len;
            closest += axis * std::clamp(glm::dot(q - c, axis), -half, half);
          }
          d = glm::length(q - closest);
        }
        best = std::min(best, d);
      }
    }
    // A measured 0.5 m leaves a gap of 0.22 m, just above the clearance demanded; a negative
    // result means the bodies overlap.
    return best - kRunnerRadius;
  }

 private:
  [[nodiscard]] ef::Mat4 frame(const Vec3& pos, const Quat& rot) const {
    GameObject* o = obj_.get();
    return ef::composeTRS(pos, rot, o ? o->transform().worldScale() : Vec3(1));
  }

  // The object may go away during the run, so each use fetches the pointer anew and tests it.
  ef::Ref<GameObject> obj_;
  std::string name_;
  std::vector<Part> parts_;
  float lastY_ = 0;
  // 1 while rising, -1 while falling, 0 until a movement has been seen.
  int dir_ = 0;
};

// ---------------------------------------------------------------- the run

struct LevelResult {
  int level = 0;
  bool win = false;
  int64_t frames = 0;
  // The fill of the health bar at the end, or 0 when the scene has no bar.
  float health = 0;
  int32_t timeMs = 0;  // from the countdown's start to the finish (or whatever ended the run)
  // Filled in only for a win; a lost run keeps 0.
  int32_t stars = 0;
};

std::vector<std::string> words(const char* s) {
  std::vector<std::string> out;
  // Split at blanks, as reading words from a stream does.
  std::string_view rest = s ? s : "";
  const char* blanks = " \t\n\v\f\r";
  for (size_t at = rest.find_first_not_of(blanks); at != std::string_view::npos;
       at = rest.find_first_not_of(blanks, at)) {
    // The last word has no blank after it, and the search then returns npos; min() turns that into
    // the end of the text.
    size_t end = std::min(rest.find_first_of(blanks, at), rest.size());
    out.emplace_back(rest.substr(at, end - at));
    at = end;
  }
  return out;
}

// Searches depth first and includes the root itself, so the first match in child order wins when
// names repeat.
GameObject* findBelow(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (ef::Transform* c : root.transform().children())
    if (GameObject* g = findBelow(c->gameObject(), name)) return g;
  return nullptr;
}

// Serves for one course only: the route, the obstacles and the origin belong to it, so each course
// gets a fresh object.
class CourseRun {
 public:
  CourseRun(ef::World& w, Driver& d, ScriptRunner& r) : w_(w), d_(d), runner_(r) {}

  Failure play(LevelResult& out) {
    int level = Game_Controller::levelToPlay();
    out.level = level;
    int64_t first = runner_.framesRun();
    GameObject* player = w_.find(game::object::Player);
    GameObject* root = w_.find(std::string(game::object::LevelPrefix) + std::to_string(level));
    if (!player || !root) return {"no runner or no course " + std::to_string(level) + " in this scene"};
    player_ = player;
    const scenes::CourseLayout& layout = scenes::courseLayout(level);
    route_ = layout.route;
    for (const scenes::Waypoint& p : route_)
      for (const std::string& n : words(p.waitFor)) {
        // Several waypoints may name the same obstacle; one model serves them all.
        if (find(n)) continue;
        GameObject* o = findBelow(*root, n);
        if (!o) return {"the route waits for '" + n + "', which course " + std::to_string(level) + " lacks"};
        auto f = std::make_unique<Foreseen>(*o);
        f->setName(n);
        foreseen_.push_back(std::move(f));
      }
    origin_ = root->transform().position();
    // Without a motor the default speed and acceleration of the fields below stay in force.
    if (auto* m = player->getComponent<ef::CharacterMotor>()) {
      speed_ = m->moveSpeed;
      accel_ = m->acceleration;
    }
    // Dying on the way is no failure here: the route just ends early, and the panel awaited next
    // tells win from loss. A Failure means the run could not be carried on.
    if (Failure f = runRoute(); f) return f;
    // Then wait for the verdict: the win or the fail panel.
    if (!d_.until([this] { return outcome() != 0; }, 20 * 60, "the level to end")) return d_.failure();
    out.win = outcome() > 0;
    out.frames = runner_.framesRun() - first;
    HealthController* bar = HealthController::Static;
    out.health = bar ? bar->fill() : 0;
    // The time and the stars as the game keeps them: the run's clock, the win panel's result.
    for (GameObject* g : w_.allObjects()) {
      if (!g->activeInScene()) continue;
      if (auto* run = g->getComponent<TrainingRun>()) out.timeMs = toMillis(run->runTime());
      if (auto* result = g->getComponent<RunResult>(); result && out.win) out.stars = result->record().stars;
    }
    return {};
  }

 private:
  Foreseen* find(const std::string& n) {
    for (auto& f : foreseen_)
      if (f->name() == n) return f.get();
    return nullptr;
  }

  // +1 once the win panel shows, -1 once the fail panel does, 0 before.
  [[nodiscard]] int outcome() const {
    // Read from the panels and not from the game's flags, so it stays 0 between the deciding
    // moment and the panel's appearance. over() covers that interval.
    GamePlayScript* gp = GamePlayScript::Static;
    if (!gp) return 0;
    auto shown = [gp](size_t i) { return i < gp->popups.size() && gp->popups[i] && gp->popups[i]->activeInScene(); };
    if (shown(2) || shown(3)) return 1;
    if (shown(1)) return -1;
    return 0;
  }

  // Nothing left to run for: dead, across a finish, or the level decided.
  [[nodiscard]] bool over() const {
    GameManager& gm = GameManager::Instance();
    if (gm.win || gm.gameover || outcome() != 0) return true;
    GameObject* p = player_.get();
    if (!p) return true;
    auto* hp = p->getComponent<ef::CharacterHealth>();
    auto* pc = p->getComponent<PlayerCollision>();
    return (hp && hp->isDead()) || (pc && pc->finishHandled());
  }

  // Waypoints are stored relative to the course, on its ground plane; this moves them to where the
  // course stands in the world.
  [[nodiscard]] Vec3 at(size_t i) const { return origin_ + Vec3(route_[i].x, 0, route_[i].z); }
  [[nodiscard]] bool waits(size_t i) const { return route_[i].waitFor && *route_[i].waitFor; }

  // The stick, held under the thumb all run long.
  bool grabStick() {
    GameObject* s = w_.find(game::object::Stick);
    if (!s) {
      d_.setFailure("no on-screen stick");
      return false;
    }
    auto* rt = s->getComponent<ef::RectTransform>();
    centre_ = rt->screenCenter();
    radius_ = std::min(rt->screenRect().width, rt->screenRect().height) * 0.5f;
    // The pointer has to be on the stick before it is pressed, or the press would land elsewhere.
    d_.movePointer(centre_);
    d_.input().pointerPress();
    return true;
  }
  void letGoOfStick() {
    // Back to the centre first, so the stick is neutral when the finger lifts.
    d_.movePointer(centre_);
    d_.release();
  }
  // The stick pushed toward a world direction (its length the share of full speed).
  void push(Vec3 dir) {
    ef::Camera* cam = ef::Camera::main(w_);
    Vec3 fwd = cam ? cam->transform().forward() : ef::kForward;
    fwd.y = 0;
    // A camera looking straight down has no horizontal direction, and normalising a zero vector
    // would give NaN; the world's forward stands in.
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : ef::kForward;
    Vec3 right(fwd.z, 0, -fwd.x);
    // Splits the world direction into the camera's flat right and forward parts, which become the
    // stick's x and y.
    ef::Vec2 v(glm::dot(dir, right), glm::dot(dir, fwd));
    if (glm::length(v) > 1) v = glm::normalize(v);
    // Stops just short of the rim: a stick of 100 pixels radius is pushed by at most 95.
    d_.movePointer(centre_ + v * radius_ * 0.95f);
  }

  // The time the runner, starting from a stand, takes to cover `s` metres at full stick.
  [[nodiscard]] float distanceAt(float tau) const {
    // Returns metres covered after tau seconds: nothing during the reaction time, then steady
    // acceleration, then full speed. With speed 4 and acceleration 25 the ramp lasts 0.16 s and
    // covers 0.32 m, so after one second the runner is 0.32 + 4 * 0.79 = 3.48 m along.
    float t = std::max(0.0f, tau - kReactionTime);
    float ramp = speed_ / accel_;
    if (t < ramp) return 0.5f * accel_ * t * t;
    return 0.5f * accel_ * ramp * ramp + speed_ * (t - ramp);
  }

  // Whether a dash from waypoint i to the next waiting point (through the points between) keeps
  // clear of the obstacles waypoint i names, foreseen over the whole run.
  [[nodiscard]] bool clearAhead(size_t i) const {
    // Starts from where the runner really stands, which may be up to the arrival distance away
    // from the waypoint.
    std::vector<Vec3> path{player_->transform().position()};
    size_t j = i + 1;
    for (; j < route_.size(); ++j) {
      path.push_back(at(j));
      // The next waiting point is itself part of the path, because the runner stops there and must
      // be clear on arrival.
      if (waits(j)) break;
    }
    float length = 0;
    for (size_t k = 1; k < path.size(); ++k) length += glm::length(path[k] - path[k - 1]);
    float ramp = speed_ / accel_;
    // The inverse of distanceAt() for the whole path. For 4 m at speed 4 and acceleration 25 it is
    // 0.05 + 0.16 + 3.68 / 4 = 1.13 seconds.
    float duration = kReactionTime + ramp + std::max(0.0f, length - 0.5f * speed_ * ramp) / speed_;
    std::vector<const Foreseen*> watch;
    for (const std::string& n : words(route_[i].waitFor))
      for (auto& f : foreseen_)
        if (f->name() == n) watch.push_back(f.get());
    // Looks 0.4 s past the arrival as well; pointAlong() then holds the runner at the last point,
    // so an obstacle sweeping over the stopping place is noticed.
    for (float tau = 0; tau <= duration + 0.4f; tau += kSampleStep) {
      Vec3 feet = pointAlong(path, distanceAt(tau));
      for (const Foreseen* f : watch)
        for (float dt : {-kTimeSlack, 0.0f, kTimeSlack}) {
          Vec3 pos;
          Quat rot;
          // An obstacle that cannot be foreseen counts as blocking, which keeps the runner
          // waiting. The time is held at 0 or later, since an early pass at the start would ask
          // about the past.
          if (!f->predict(std::max(0.0f, tau + dt), pos, rot)) return false;
          if (f->gap(feet, pos, rot) < kClearance) {
            if (autopilotTrace() && blockedTraces_++ % 60 == 0)
              std::fprintf(stderr, "blocked by %s at tau %.2f (+%.2f) feet (%.2f %.2f) gap %.2f rot y %.1f\n",
                           f->name().c_str(), double(tau), double(dt), double(feet.x), double(feet.z),
                           double(f->gap(feet, pos, rot)), double(ef::quatToEuler(rot).y));
            return false;
          }
        }
    }
    return true;
  }

  // Uses up s segment by segment: with segments of 2 m and 3 m, 3.5 lies 1.5 m into the second,
  // halfway along it. Beyond the end the last point is returned, so the path must hold at least
  // one point.
  static Vec3 pointAlong(const std::vector<Vec3>& path, float s) {
    for (size_t k = 1; k < path.size(); ++k) {
      float seg = glm::length(path[k] - path[k - 1]);
      // The length test also keeps coinciding points from causing a division by zero.
      if (s <= seg && seg > 1e-6f) return path[k - 1] + (path[k] - path[k - 1]) * (s / seg);
      s -= seg;
    }
    return path.back();
  }

  bool step() {
    // Along the route, frames go through this method so that observe() sees each of them;
    // otherwise the direction of a bob could go stale and its forecast run the wrong way.
    for (auto& f : foreseen_) f->observe();
    return d_.step();
  }

  Failure runRoute() {
    if (!grabStick()) return d_.failure();
    for (size_t i = 0; i < route_.size() && !over(); ++i) {
      Vec3 goal = at(i);
      // The last waypoint is a stopping point even when nothing is awaited there.
      bool stop = waits(i) || i + 1 == route_.size();
      // Run to the point: through it, or up to it and stand there.
      for (int n = 0; n < 30 * 60 && !over(); ++n) {
        // Aims anew each frame, so drift or a knock is corrected. After 1800 frames the point is
        // given up and the route goes on.
        Vec3 to = goal - player_->transform().position();
        to.y = 0;
        float dist = glm::length(to);
        // Points run through count as reached from farther off, which lets the runner turn toward
        // the next one without slowing.
        if (dist < (stop ? 0.2f : 0.55f)) break;
        // Eases off before a stop so the runner does not overshoot: full push beyond about 0.77 m,
        // 0.70 of it at 0.5 m. The constant part keeps the body moving near the goal.
        float share = stop ? std::min(1.0f, 0.15f + dist * 1.1f) : 1.0f;
        push(to / dist * share);
        if (!step()) return d_.failure();
      }
      if (!waits(i) || over()) continue;
      // Stand still and watch until the way ahead stays clear.
      d_.movePointer(centre_);
      int waited = 0;
      while (!over()) {
        auto* motor = player_->getComponent<ef::CharacterMotor>();
        // The forecast assumes a start from a stand, so it is not asked while the body still
        // slides; vertical speed is left out.
        bool still = !motor || glm::length(motor->currentVelocity() * Vec3(1, 0, 1)) < 0.25f;
        if (still && clearAhead(i)) break;
        // After 900 frames the dash goes ahead regardless, so a way that never clears cannot hold
        // up the run for ever.
        if (++waited > int(kMaxWait * 60)) {
          if (autopilotTrace()) std::fprintf(stderr, "no clear way at waypoint %zu; going anyway\n", i);
          break;
        }
        if (!step()) return d_.failure();
      }
      if (autopilotTrace())
        std::fprintf(stderr, "waypoint %zu: dash after %d frames (health %.3f)\n", i, waited,
                     HealthController::Static ? double(HealthController::Static->fill()) : 0.0);
    }
    letGoOfStick();
    if (autopilotTrace()) {
      GameObject* p = player_.get();
      auto* pc = p ? p->getComponent<PlayerCollision>() : nullptr;
      auto* hp = p ? p->getComponent<ef::CharacterHealth>() : nullptr;
      Vec3 at = p ? p->transform().position() - origin_ : Vec3(0);
      std::fprintf(stderr, "route over at (%.2f %.2f %.2f): hurdle %d mud %d finish %d dead %d\n", double(at.x),
                   double(at.y), double(at.z), pc && pc->hurdleHandled(), pc && pc->mudHandled(),
                   pc && pc->finishHandled(), hp && hp->isDead());
    }
    // Runs one more frame after the stick was let go, before the wait for the verdict begins.
    if (!step()) return d_.failure();
    return {};
  }

  ef::World& w_;
  Driver& d_;
  ScriptRunner& runner_;
  ef::Ref<GameObject> player_;
  std::vector<scenes::Waypoint> route_;
  std::vector<std::unique_ptr<Foreseen>> foreseen_;
  Vec3 origin_{0};
  ef::Vec2 centre_{0};
  float radius_ = 1;
  float speed_ = 4;
  float accel_ = 25;
  mutable int blockedTraces_ = 0;  // --verbose: one line in 60 about what blocks the way
};

std::string line(const LevelResult& r) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "level=%d result=%s frames=%lld health=%.3f time=%s stars=%d", r.level,
                r.win ? "win" : "fail", static_cast<long long>(r.frames), double(r.health),
                formatSeconds(r.timeMs).c_str(), int(r.stars));
  return buf;
}

bool inScene(ef::World& w, std::string_view name) { return w.scenes().activeName() == name; }

// From the main menu to the first course, as a player taps through it.
Failure throughTheMenus(ef::World& w, Driver& d) {
  if (!inScene(w, game::scene::MainMenu)) w.scenes().loadNow(game::scene::MainMenu);
  if (!d.frames(2)) return d.failure();
  // An absent button counts as success, as these prompts need not appear; only a tap that goes
  // wrong gives false.
  auto tapIfShown = [&](const char* op) { return !w.service<ef::UiSystem>().findButton(op) || d.clickButton(op); };
  // A frame passes between the two, so a second prompt opened by the first tap has time to show.
  if (!tapIfShown("BtnAccept") || !d.frames(1) || !tapIfShown("BtnNothanks")) return d.failure();
  if (!d.clickButton("BtnPlay")) return d.failure();
  if (!d.until([&] { return inScene(w, game::scene::ModeSelection); }, 10 * 60, "the mode selection"))
    return d.failure();
  if (!d.clickButton("BtnMode", "2") || !d.clickButton("BtnTrain")) return d.failure();
  if (!d.until([&] { return inScene(w, game::scene::LevelSelection); }, 10 * 60, "the level selection"))
    return d.failure();
  if (!d.clickButton("BtnLevel", "1") || !d.clickButton("BtnStart")) return d.failure();
  if (!d.until([&] { return inScene(w, game::scene::Training); }, 10 * 60, "the first course")) return d.failure();
  return {};
}

}  // namespace

// Returns an exit code, 0 for success. A positive lineNo means a script line asked for the run,
// and messages then name that line.
int runCoursePilot(ef::World& world, ScriptRunner& runner, const std::string& mode, const Options& /*opts*/,
                   int lineNo) {
  std::string where = lineNo > 0 ? "line " + std::to_string(lineNo) + ": " : std::string();
  if (mode == "training") {
    if (!inScene(world, game::scene::Training)) {
      // Set before the load, so the scene already finds the mode when it starts.
      GameManager::Instance().Mode = 2;
      world.scenes().loadNow(game::scene::Training);
      runner.frame();
    }
    if (runner.framesRun() == 0) runner.frame();  // the scene starts: its course switches on
    Driver d(world, runner, kLevelFrameBudget);
    CourseRun run(world, d, runner);
    LevelResult r;
    if (Failure f = run.play(r); f) {
      ef::standardError() << where << "the training run stopped: " << f.why << "\n";
      return 1;
    }
    ef::standardOut() << line(r) << "\n";
    // Called from a script, a lost course still returns 0, because the run itself was carried
    // through; called without a line, only a win does.
    return lineNo > 0 || r.win ? 0 : 1;
  }

  // The menus have a budget of their own, 3600 frames, and take nothing from the first course's.
  Driver menus(world, runner, 60 * 60);
  if (Failure f = throughTheMenus(world, menus); f) {
    ef::standardError() << "the menus stopped the run: " << f.why << "\n";
    return 1;
  }
  int won = 0;
  for (int level = 1; level <= scenes::courseLevelCount(); ++level) {
    // A new driver and a new run for each course: the frame budget starts afresh and no obstacle
    // of the previous course is kept.
    Driver d(world, runner, kLevelFrameBudget);
    CourseRun run(world, d, runner);
    LevelResult r;
    if (Failure f = run.play(r); f) {
      ef::standardError() << "level " << level << " stopped: " << f.why << "\n";
      return 1;
    }
    (ef::standardOut() << line(r) << "\n").flush();
    if (!r.win) return 1;
    ++won;
    // After the last course there is no next one to tap for, so the loop ends before looking for
    // the button.
    if (level == scenes::courseLevelCount()) break;
    // The rate-us prompt may sit over the win panel; "Later" closes it.
    if (world.service<ef::UiSystem>().findButton("BtnNo") && !d.clickButton("BtnNo")) return 1;
    // Taken before the tap, so that the wait can tell the newly loaded scene from the one just
    // finished.
    int sceneId = world.scenes().activeSceneId();
    if (!d.clickButton("BtnNextLevel") ||
        !d.until([&] { return world.scenes().activeSceneId() != sceneId; }, 5 * 60, "the next course")) {
      ef::standardError() << "level " << level << ": " << d.failure().why << "\n";
      return 1;
    }
  }
  // The whole run, menus included.
  (ef::standardOut() << "all-levels won=" << won << " frames=" << runner.framesRun() << "\n").flush();
  return 0;
}

}  // namespace app

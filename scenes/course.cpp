// The training course built from the level tables (course_levels.cpp): every row becomes a named
// object under its level's root, with the components and fields the row gives.
#include "scenes/course.hpp"

#include <map>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/character/turret.hpp"
#include "engine/core/transform.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "game/fx/sounds.hpp"
#include "game/names.hpp"
#include "game/training/obstacles.hpp"
#include "game/training/turrets.hpp"
#include "scenes/kit.hpp"

namespace scenes {

namespace {

using ef::GameObject;
using ef::Primitive;
using MatPtr = std::shared_ptr<ef::Material>;

// Frames, gantries and guide posts are placed outward from this, and turret() uses it to tell
// whether a turret stands beside the track. The width of a track piece comes from its row, so
// changing this moves the posts but not the boards.
constexpr float kTrackHalf = 2.5f;  // half the width of a standard track

// The course's materials, made once per scene build.
struct Look {
  MatPtr planks = mat::lit("Planks", Color::hex(0xc08a52), "wood");
  MatPtr stone = mat::lit("Flagstones", Color::hex(0xd8ccb4), "checker");
  MatPtr pad = mat::lit("Pad", Color::hex(0x86c45e), "grass");
  MatPtr rim = mat::lit("Rim", Color::hex(0x6e4125), "wood");
  MatPtr support = mat::lit("Support", Color::hex(0x7a7470), "stone");
  MatPtr water = mat::lit("Water", Color::hex(0x2f86c0), "noise", 0, 0.85f);
  MatPtr rock = mat::lit("Rock", Color::hex(0x8d8a86), "stone");
  MatPtr hurdle = mat::lit("HurdleStripes", Color::hex(0xe8453c), "stripes");
  MatPtr mud = mat::lit("MudPool", Color::hex(0x6b4426), "noise", 0, 0.55f);
  MatPtr mudBubble = mat::lit("MudBubble", Color::hex(0x7d5433), "", 0, 0.7f);
  MatPtr frame = mat::lit("Frame", Color::hex(0x5a3a22), "wood");
  MatPtr chain = mat::lit("Chain", Color::hex(0xb9c2ca), "metal", 0.9f, 0.7f);
  MatPtr ball = mat::lit("WreckingBall", Color::hex(0x3c4048), "metal", 0.85f, 0.6f);
  MatPtr ballBand = mat::lit("BallBand", Color::hex(0xe8453c), "stripes");
  MatPtr spinner = mat::lit("SpinnerStripes", Color::hex(0xf2c230), "stripes");
  MatPtr hub = mat::lit("Hub", Color::hex(0x2d3640), "metal", 0.8f, 0.6f);
  MatPtr bobber = mat::lit("Crusher", Color::hex(0x7d55d6), "checker");
  MatPtr bobberFace = mat::lit("CrusherFace", Color::hex(0xf2c230), "stripes");
  MatPtr whirl = mat::lit("WhirlBlade", Color::hex(0xff7a1a), "stripes");
  MatPtr turretBase = mat::lit("TurretBase", Color::hex(0x4d5560), "stone");
  MatPtr turretGun = mat::lit("TurretGun", Color::hex(0x6d7884), "metal", 0.9f, 0.75f);
  MatPtr turretEye = mat::emissive("TurretEye", Color::hex(0xff3b2e), Color::hex(0xff2a1a));
  MatPtr crate = mat::lit("Crate", Color::hex(0xb57a3c), "wood");
  MatPtr archPost = mat::lit("ArchPost", Color::hex(0xfff4e0), "stripes");
  MatPtr finishBanner = mat::lit("FinishBanner", Color::hex(0xf4f4f4), "checker");
  MatPtr winBanner = mat::lit("WinBanner", Color::hex(0xf2b632), "checker");
  MatPtr tape = mat::emissive("Tape", Color::hex(0xe8453c), Color::hex(0x501008));
  std::vector<MatPtr> flags = {
      mat::lit("FlagRed", Color::hex(0xe8453c)),    mat::lit("FlagGold", Color::hex(0xf2b632)),
      mat::lit("FlagBlue", Color::hex(0x3a8fd8)),   mat::lit("FlagGreen", Color::hex(0x5aa84a)),
      mat::lit("FlagViolet", Color::hex(0x9b59d0)), mat::lit("FlagWhite", Color::hex(0xfff4e0)),
  };
  MatPtr pole = mat::lit("Pole", Color::hex(0xfff4e0));
  MatPtr lantern = mat::emissive("Lantern", Color::hex(0xffd98a), Color::hex(0xffb03a));
  MatPtr podium = mat::lit("Podium", Color::hex(0xf4f0e6), "checker");
  MatPtr trophy = mat::emissive("Trophy", Color::hex(0xf2c230), Color::hex(0x8a5a08));
};

// Turns shadow casting off and hands the object back so calls can be nested. It leaves colliders
// alone: track() passes it a solid piece, which stays solid.
GameObject* decor(GameObject* g) {
  if (auto* r = g->getComponent<ef::MeshRenderer>()) r->castShadows = false;
  return g;
}

// Cylinders get a box collider here too. An empty tag leaves the object's tag untouched.
GameObject* solid(GameObject* g, std::string_view tag = {}) {
  g->addComponent<ef::BoxCollider>();
  if (!tag.empty()) g->setTag(tag);
  return g;
}

// A pole standing in the water up to `top` (y), for frames, supports and flags.
GameObject* post(ef::World& w, const std::string& name, ef::Transform* parent, float x, float z, float top, float thick,
                 const MatPtr& m) {
  // With the water at -2 and a top of 1, the height is 3 and the centre lies at -0.5. The top has
  // to be above the water, or the height turns negative.
  float h = top - kWaterHeight;
  return decor(prop::mesh(w, name, parent, Primitive::Cylinder, {x, kWaterHeight + h * 0.5f, z}, {thick, h, thick}, m));
}

class LevelBuilder {
 public:
  LevelBuilder(ef::World& w, const Look& look, GameObject* root, GameObject* runner)
      : w_(w), look_(look), parent_(&root->transform()), runner_(runner) {}

  // Row positions are relative to the level's root. A kind without a case here builds nothing and
  // gives no message.
  void build(const Row& r) {
    switch (r.kind) {
      case Piece::Track: track(r); break;
      case Piece::Hurdle: hurdle(r); break;
      case Piece::Mud: mud(r); break;
      case Piece::Pendulum: pendulum(r); break;
      case Piece::Spinner: spinner(r); break;
      case Piece::Bobber: bobber(r); break;
      case Piece::Whirl: whirlpool(r); break;
      case Piece::Turret: turret(r); break;
      case Piece::Crate: crate(r); break;
      case Piece::Finish: finish(r); break;
      case Piece::WinLine: winLine(r); break;
    }
  }

  // The win line knows every turret of its level, whichever row came first.
  void finishUp() {
    // A level without a win line skips this. With several, only the one built last gets the
    // turrets.
    if (winCollider_) {
      for (auto& p : powers_) winCollider_->turrets.emplace_back(p);
    }
  }

 private:
  // A missing counter starts at 0 and is raised before use, so names run "Hurdle1", "Hurdle2" and
  // so on within a level.
  std::string next(const char* kind) { return kind + std::to_string(++counts_[kind]); }
  // A tag in the row wins over the default. With neither, the object keeps its initial tag, which
  // is how a turret can still be tagged Enemy when CheckDistance starts. Callers pass tag
  // constants through data(), so those must end in a null character.
  GameObject* named(const Row& r, const char* kind, const char* defaultTag) {
    GameObject* g = prop::empty(w_, next(kind), parent_, r.pos, r.turn);
    const char* tag = r.tag ? r.tag : defaultTag;
    if (tag) g->setTag(tag);
    return g;
  }
  // The obstacle scripts set the motion, and a kinematic body is not pulled off its path by
  // gravity or impacts.
  static ef::Rigidbody* kinematic(GameObject* g) {
    auto* rb = g->addComponent<ef::Rigidbody>();
    rb->setKinematic(true);
    return rb;
  }
  // Track flags and confetti share this counter, so the colours run on from one to the other. With
  // six materials, index 7 gives the second.
  const MatPtr& flag() { return look_.flags[size_t(flagIndex_++) % look_.flags.size()]; }

  void track(const Row& r) {
    // Surface choice: 1 is stone, 2 is pad and other values give planks. Small whole numbers are
    // exact in a float, so comparing with == works.
    const MatPtr& m = r.f[0] == 1 ? look_.stone : r.f[0] == 2 ? look_.pad : look_.planks;
    // The row's position is the middle of the walking surface, not of the box. A piece 0.4 thick
    // at y = 0 therefore fills -0.4 to 0, and everything below is offset from the top.
    const float th = r.size.y, hw = r.size.x * 0.5f, hl = r.size.z * 0.5f;
    const ef::Quat turn = ef::eulerToQuat(r.turn);
    // A point of the piece in the level's frame, from an offset in the piece's own frame.
    auto at = [&](float x, float y, float z) { return r.pos + turn * ef::Vec3(x, y, z); };
    // The null test is needed because a string_view must not be made from a null pointer; an empty
    // tag makes solid() skip tagging.
    decor(solid(prop::box(w_, next("Track"), parent_, at(0, -th * 0.5f, 0), r.size, m, r.turn), r.tag ? r.tag : ""));
    // Dark rims along both edges, supports down into the water, and flags beside long pieces.
    for (float side : {-1.0f, 1.0f}) {
      // The rim's outer face is flush with the edge of the boards. It runs from the underside to 8
      // cm above the surface and has no collider, so the runner does not catch on it.
      decor(prop::box(w_, "Rim", parent_, at(side * (hw - 0.08f), -th * 0.5f + 0.04f, 0), {0.16f, th + 0.08f, r.size.z},
                      look_.rim, r.turn));
      // Roughly one span per 7 m, with one post more than spans. A 20 m piece gives 2 spans and
      // posts at -9.4, 0 and 9.4 along its length. The minimum of 1 keeps short pieces from
      // dividing by zero and gives them a post near each end.
      int supports = std::max(1, int(r.size.z / 7));
      for (int i = 0; i <= supports; ++i) {
        ef::Vec3 p = at(side * (hw - 0.3f), 0, -hl + 0.6f + (r.size.z - 1.2f) * float(i) / float(supports));
        post(w_, "Support", parent_, p.x, p.z, r.pos.y - th, 0.45f, look_.support);
      }
      // f[1] is the spacing of the flags. Zero means none, and the test is also what keeps the
      // loop below from stepping by nothing for ever.
      if (r.f[1] <= 0) continue;
      // For a 20 m piece and a spacing of 5, flags stand at -8.5, -3.5, 1.5 and 6.5 on each side.
      for (float z = -hl + 1.5f; z < hl - 1.0f; z += r.f[1]) {
        ef::Vec3 p = at(side * (hw + 0.35f), 0, z);
        float top = r.pos.y + 1.7f;
        post(w_, "FlagPole", parent_, p.x, p.z, top, 0.07f, look_.pole);
        // Shifted outward by a little more than half its width, so the cloth begins at the pole
        // and flies away from the track.
        decor(prop::box(w_, "Flag", parent_, {p.x + side * 0.28f, top - 0.22f, p.z}, {0.5f, 0.34f, 0.03f}, flag(),
                        r.turn));
      }
    }
  }

  void hurdle(const Row& r) {
    GameObject* g = named(r, "Hurdle", game::tag::Hurdle.data());
    // The row gives the foot of the hurdle: one 0.8 high at y = 0 gets its centre at 0.4. named()
    // put the object at the foot, so the position is set again here.
    g->transform().setLocalPosition(r.pos + ef::Vec3(0, r.size.y * 0.5f, 0));
    g->transform().setLocalScale(r.size);
    g->addComponent<ef::MeshRenderer>(Primitive::Box, look_.hurdle);
    g->addComponent<ef::BoxCollider>();
  }

  void mud(const Row& r) {
    GameObject* g = named(r, "Mud", game::tag::Mud.data());
    // A thin pool whose top stands 2 cm above the boards, so the runner stands in it.
    g->transform().setLocalPosition({r.pos.x, r.pos.y - 0.01f, r.pos.z});
    // The row's height is not used; the pool is 6 cm thick whatever size.y says.
    g->transform().setLocalScale({r.size.x, 0.06f, r.size.z});
    decor(g);
    g->addComponent<ef::MeshRenderer>(Primitive::Box, look_.mud)->castShadows = false;
    g->addComponent<ef::BoxCollider>();
    // A few bubbles on the surface, to read as mud from afar.
    for (int i = 0; i < 4; ++i) {
      // A fixed scatter, the same in each build. For i = 0 to 3 the products end in 0, 7, 4, 1
      // across and 0, 3, 6, 9 along, so the bubbles do not line up, and the 0.8 keeps them off the
      // edge of the pool.
      float fx = (float((i * 37) % 10) / 10.0f - 0.45f) * r.size.x * 0.8f;
      float fz = (float((i * 53) % 10) / 10.0f - 0.45f) * r.size.z * 0.8f;
      decor(prop::mesh(w_, "Bubble", parent_, Primitive::Sphere, {r.pos.x + fx, r.pos.y + 0.02f, r.pos.z + fz},
                       {0.35f, 0.08f, 0.3f}, look_.mudBubble));
    }
  }

  void pendulum(const Row& r) {
    // The size column has its own meaning here: x is the arm's length, y the ball's radius and z
    // half the width of the frame. A z of 0 falls back to 2.95, just outside a standard track.
    float arm = r.size.x, radius = r.size.y, half = r.size.z > 0 ? r.size.z : kTrackHalf + 0.45f;
    // The frame stands beside the track: two posts and a beam over the pivot.
    post(w_, "PendulumPost", parent_, r.pos.x - half, r.pos.z, r.pos.y + 0.35f, 0.3f, look_.frame);
    post(w_, "PendulumPost", parent_, r.pos.x + half, r.pos.z, r.pos.y + 0.35f, 0.3f, look_.frame);
    decor(prop::box(w_, "PendulumBeam", parent_, {r.pos.x, r.pos.y + 0.35f, r.pos.z}, {half * 2 + 0.4f, 0.3f, 0.3f},
                    look_.frame));
    // The object sits at the pivot with chain and ball hanging below it, so turning it swings
    // both. The frame is attached to the level instead and stays still.
    GameObject* g = named(r, "Pendulum", game::tag::Hurdle.data());
    auto* p = g->addComponent<Pendulum>();
    p->angle = r.f[0];
    p->speed = r.f[1];
    p->startDelay = r.f[2];
    kinematic(g);
    ef::Transform* t = &g->transform();
    // Centred half an arm down, so with an arm of 4 the chain reaches from the pivot to the ball's
    // centre at -4. Chain and ball carry the Hurdle tag themselves, because the colliders are on
    // them and not on the pivot.
    solid(prop::mesh(w_, "Chain", t, Primitive::Cylinder, {0, -arm * 0.5f, 0}, {0.12f, arm, 0.12f}, look_.chain),
          game::tag::Hurdle);
    GameObject* ball = prop::mesh(w_, "Ball", t, Primitive::Sphere, {0, -arm, 0}, ef::Vec3(radius * 2), look_.ball);
    ball->addComponent<ef::SphereCollider>();
    ball->setTag(game::tag::Hurdle);
    // As a child of the ball it is sized in the ball's own units: 1.04 stands 4% proud of the
    // surface whatever the radius, so the band is not buried.
    decor(prop::mesh(w_, "Band", &ball->transform(), Primitive::Cylinder, {0, 0, 0}, {1.04f, 0.22f, 1.04f},
                     look_.ballBand));
  }

  void spinner(const Row& r) {
    GameObject* g = named(r, "Spinner", game::tag::Hurdle.data());
    // f[1] is turned into the enum of whichever component f[0] selects, so the same number is read
    // by two enums. f[2] is the speed in both cases.
    int value = int(r.f[1]);
    if (r.f[0] == 1) {
      auto* s = g->addComponent<LoopRotate>();
      s->movement = LoopRotate::rotateType(value);
      s->speed = r.f[2];
    } else {
      auto* s = g->addComponent<Rotator>();
      s->rotation = Rotator::RotateType(value);
      s->speed = r.f[2];
    }
    kinematic(g);
    ef::Transform* t = &g->transform();
    solid(prop::box(w_, "Bar", t, {0, 0, 0}, r.size, look_.spinner), game::tag::Hurdle);
    // The props depend on the values of both enums running in threes by axis: 1 and 4 both give 1,
    // the upright sweeper. Reordering either enum would put the wrong stand under a bar.
    int axis = value % 3;
    // The hub reaches from 0.2 above the bar down to the level's y = 0. For a bar at height 1 it
    // is 1.2 tall and centred 0.4 below the bar. It is a child of the spinner and turns with it.
    if (axis == 1) {
      // A sweeper: the hub stands on the boards.
      solid(prop::mesh(w_, "Hub", t, Primitive::Cylinder, {0, -r.pos.y * 0.5f + 0.1f, 0}, {0.4f, r.pos.y + 0.2f, 0.4f},
                       look_.hub),
            game::tag::Hurdle);
    } else {
      // A wheel on an axle, held by a gantry beside the track.
      ef::Vec3 axleTurn = axis == 0 ? ef::Vec3(0, 0, 90) : ef::Vec3(90, 0, 0);
      decor(prop::mesh(w_, "Axle", t, Primitive::Cylinder, {0, 0, 0}, {0.45f, 0.6f, 0.45f}, look_.hub, axleTurn));
      float half = kTrackHalf + 0.45f;
      // Leaves room for the bar when it stands upright. A bar 4 long at height 2 reaches up to 4;
      // the beam is centred at 4.4, so its underside at 4.25 clears it.
      float top = r.pos.y + std::max(r.size.x, r.size.y) * 0.5f + 0.4f;
      // Gantry parts belong to the level and not to the spinner, or they would turn with the
      // wheel.
      post(w_, "GantryPost", parent_, r.pos.x - half, r.pos.z, top, 0.3f, look_.frame);
      post(w_, "GantryPost", parent_, r.pos.x + half, r.pos.z, top, 0.3f, look_.frame);
      decor(prop::box(w_, "GantryBeam", parent_, {r.pos.x, top, r.pos.z}, {half * 2 + 0.4f, 0.3f, 0.3f}, look_.frame));
      // Fills the gap between axle and beam: from 2 to 4.4 it is 2.4 long, centred at 3.2.
      decor(prop::box(w_, "GantryHanger", parent_, {r.pos.x, (top + r.pos.y) * 0.5f, r.pos.z},
                      {0.07f, top - r.pos.y, 0.07f}, look_.chain));
    }
  }

  void bobber(const Row& r) {
    GameObject* g = named(r, "Bobber", game::tag::Hurdle.data());
    // The body itself is scaled, so its child's numbers are fractions of it: the striped face at
    // -0.5 lies on the underside at any size.
    g->transform().setLocalScale(r.size);
    g->addComponent<ef::MeshRenderer>(Primitive::Box, look_.bobber);
    g->addComponent<ef::BoxCollider>();
    auto* m = g->addComponent<Mover>();
    // f[0] picks the kind of motion, f[1] the speed and f[2] the travel, which also sets the
    // height of the guide posts below.
    m->motion = Mover::MoveType(int(r.f[0]));
    m->speed = r.f[1];
    m->value = r.f[2];
    kinematic(g);
    // A striped face underneath, and guide posts beside the track as high as it climbs.
    decor(prop::box(w_, "Face", &g->transform(), {0, -0.5f, 0}, {1.0f, 0.04f, 1.0f}, look_.bobberFace));
    // Centre height plus half the body, the travel and a margin: 1.5 + 0.5 + 2 + 0.3 puts the post
    // tops at 4.3.
    float top = r.pos.y + r.size.y * 0.5f + r.f[2] + 0.3f;
    // Normally 2.8, but a body 6 wide pushes the posts out to 3.3 so that it does not pass through
    // them.
    float half = std::max(kTrackHalf + 0.3f, r.size.x * 0.5f + 0.3f);
    post(w_, "GuidePost", parent_, r.pos.x - half, r.pos.z, top, 0.22f, look_.frame);
    post(w_, "GuidePost", parent_, r.pos.x + half, r.pos.z, top, 0.22f, look_.frame);
  }

  void whirlpool(const Row& r) {
    // The post stands on the boards; the blade spins round on top of it.
    solid(prop::mesh(w_, "WhirlPost", parent_, Primitive::Cylinder, {r.pos.x, r.pos.y * 0.5f, r.pos.z},
                     {0.35f, r.pos.y, 0.35f}, look_.hub),
          game::tag::Hurdle);
    GameObject* g = named(r, "Whirl", game::tag::Hurdle.data());
    // Only the blade hangs under the spinning object; the post above was attached to the level, so
    // it stands still. The row's depth is not used, as the blade's depth is 0.6 of its height.
    g->addComponent<Rotation>();
    kinematic(g);
    solid(prop::box(w_, "Blade", &g->transform(), {0, 0, 0}, {r.size.x, r.size.y, r.size.y * 0.6f}, look_.whirl),
          game::tag::Hurdle);
  }

  void turret(const Row& r) {
    // A turret beside the track needs a pillar up from the water. One on the boards, up to and
    // including 2.5 from the middle, stands on them.
    if (std::abs(r.pos.x) > kTrackHalf)
      post(w_, "TurretPillar", parent_, r.pos.x, r.pos.z, r.pos.y, 1.3f, look_.support);
    GameObject* g = named(r, "Turret", nullptr);
    g->transform().setLocalScale(r.size);
    ef::Transform* t = &g->transform();
    solid(prop::mesh(w_, "Base", t, Primitive::Cylinder, {0, 0.5f, 0}, {1.0f, 1.0f, 1.0f}, look_.turretBase));
    GameObject* gun = prop::box(w_, "Gun", t, {0, 1.3f, 0}, {0.7f, 0.5f, 0.8f}, look_.turretGun);
    GameObject* barrel = prop::mesh(w_, "Barrel", &gun->transform(), Primitive::Cylinder, {0, 0, 0.8f},
                                    {0.24f, 0.9f, 0.24f}, look_.turretGun, {90, 0, 0});
    // The gun's scale of (0.7, 0.5, 0.8) would stretch its child, so it is divided out again.
    // After the quarter turn about x, the barrel's length lies along the gun's z and its own z
    // along the gun's y, which is why 0.9 is divided by 0.8 and the last 0.24 by 0.5.
    barrel->transform().setLocalScale({0.24f / 0.7f, 0.9f / 0.8f, 0.24f / 0.5f});
    // In the gun's units: 0.9 is 0.72 from its centre, so the barrel ends at 1.17. The muzzle at
    // 1.5 comes to 1.2, just beyond the tip.
    barrel->transform().setLocalPosition({0, 0, 0.9f});
    GameObject* muzzle = prop::empty(w_, "Muzzle", &gun->transform(), {0, 0, 1.5f});
    // Face back down the track, towards where the runner comes from.
    gun->transform().setEulerAngles({0, 180, 0});

    // Range, firing and the glowing eye live on an object of their own. The win line can switch it
    // off, and the eye goes dark while base and gun stay in view.
    GameObject* power = prop::empty(w_, "Power", t, {0, 0, 0});
    // The range is read off this sphere's radius; as a volume in the physics world it would
    // only cost every step a test against everything around the turret.
    auto* sphere = power->addComponent<ef::SphereCollider>(r.f[0]);
    sphere->setTrigger(true);
    // CheckDistance asks the component for its radius, which does not depend on the collider being
    // enabled.
    sphere->setEnabled(false);
    auto* gunner = power->addComponent<ef::Turret>();
    gunner->target = runner_;
    gunner->head = gun;
    gunner->muzzle = muzzle;
    gunner->damage = r.f[1];
    gunner->fireInterval = r.f[2];
    gunner->force = 140;
    gunner->projectileSpeed = 16;
    gunner->leadShots = true;
    gunner->turnSpeed = 200;
    gunner->aimHeight = 1.0f;
    // Starts asleep. CheckDistance wakes it one second after a check finds the runner in range.
    gunner->setEnabled(false);
    decor(prop::mesh(w_, "Eye", &power->transform(), Primitive::Cylinder, {0, 1.02f, 0}, {1.06f, 0.08f, 1.06f},
                     look_.turretEye));
    // Collected for finishUp(), because the win line's row may come later.
    powers_.push_back(power);

    auto* anim = g->addComponent<ef::Animator>();
    ef::AnimState idle;
    idle.name = "Idle";
    anim->addState(std::move(idle));
    ef::AnimState shoot;
    shoot.name = "Shoot";
    shoot.length = 0.5f;
    // One full sine wave per pass, with the barrel using its absolute value. At a quarter of the
    // clip k is 1 and at three quarters -1: the barrel kicks back 0.12 both times while the gun
    // goes up 0.03 and then down 0.03. The names must match the objects built above.
    shoot.pose = [](ef::AnimPose& p) {
      // The barrel kicks back and the gun shivers while it fires.
      float k = std::sin(p.normalizedTime * 2 * ef::kPi);
      p.offset("Barrel", {0, 0, -0.12f * std::abs(k)});
      p.offset("Gun", {0, 0.03f * k, 0});
    };
    anim->addState(std::move(shoot));
    // The second entry of each transition is the bool that CheckDistance sets, not the state of
    // the same name; with another spelling the two would lose contact.
    anim->addTransition({"Idle", "Shoot", true, "Shoot", 0.1f});
    anim->addTransition({"Shoot", "Shoot", false, "Idle", 0.2f});
    // Placed on the object that holds the animator, because start() looks for one there. It is
    // given Power, which carries both the sphere and the Turret component it asks for.
    g->addComponent<CheckDistance>()->turret = power;
  }

  void crate(const Row& r) {
    GameObject* g = named(r, "Crate", nullptr);
    // Placed by its foot, as the hurdle is. It gets no rigid body, so it stays where it is put.
    g->transform().setLocalPosition(r.pos + ef::Vec3(0, r.size.y * 0.5f, 0));
    g->transform().setLocalScale(r.size);
    g->addComponent<ef::MeshRenderer>(Primitive::Box, look_.crate);
    g->addComponent<ef::BoxCollider>();
    g->addComponent<CollisionScript>();
  }

  // Posts and a banner over the line (scenery, not part of the trigger), lanterns on the posts,
  // and beyond the line the winner's stand: a podium with a trophy between two tall masts.
  void arch(const Row& r, const MatPtr& banner) {
    float half = r.size.x * 0.5f + 0.35f;
    for (float side : {-1.0f, 1.0f}) {
      post(w_, "ArchPost", parent_, r.pos.x + side * half, r.pos.z, 3.6f, 0.32f, look_.archPost);
      decor(prop::mesh(w_, "Lantern", parent_, Primitive::Sphere, {r.pos.x + side * half, 3.95f, r.pos.z},
                       ef::Vec3(0.42f), look_.lantern));
      // A mast with a long pennant at each corner of the lawn beyond.
      float mx = r.pos.x + side * 3.6f, mz = r.pos.z + 6.5f;
      post(w_, "Mast", parent_, mx, mz, 6.2f, 0.14f, look_.pole);
      decor(prop::box(w_, "Pennant", parent_, {mx - side * 0.75f, 5.6f, mz}, {1.5f, 0.9f, 0.04f}, banner));
    }
    decor(prop::box(w_, "ArchBanner", parent_, {r.pos.x, 3.35f, r.pos.z}, {half * 2 + 0.3f, 0.7f, 0.18f}, banner));
    // The podium: three steps, the winner's in the middle; it stands off the middle of the lawn,
    // out of the finish view.
    const float px = r.pos.x - 1.6f, pz = r.pos.z + 5.0f;
    const float steps[3][2] = {{-0.8f, 0.45f}, {0, 0.75f}, {0.8f, 0.3f}};
    for (const auto& st : steps)
      solid(prop::box(w_, "Podium", parent_, {px + st[0], st[1] * 0.5f, pz}, {0.8f, st[1], 0.9f}, look_.podium));
    decor(prop::mesh(w_, "TrophyStem", parent_, Primitive::Cylinder, {px, 0.95f, pz}, {0.12f, 0.4f, 0.12f},
                     look_.trophy));
    decor(prop::mesh(w_, "TrophyCup", parent_, Primitive::Sphere, {px, 1.3f, pz}, {0.45f, 0.4f, 0.45f}, look_.trophy));
  }

  void finish(const Row& r) {
    arch(r, look_.finishBanner);
    GameObject* g =
        prop::empty(w_, std::string(game::object::Finish), parent_, r.pos + ef::Vec3(0, r.size.y * 0.5f, 0));
    g->setTag(r.tag ? r.tag : game::tag::Finish.data());
    // The size goes to the collider and not to the object's scale, so the camera, confetti and
    // sparkles below can be placed in plain metres.
    g->addComponent<ef::BoxCollider>(r.size)->setTrigger(true);
    ef::Transform* t = &g->transform();

    // The view for the rest of the finish: ahead of the line, looking back at the runner.
    GameObject* camObj = prop::empty(w_, "FinishCamera", t, {2.2f, 1.2f, 5.5f});
    // Both points are taken in world space, since the level's root may be far from the origin. The
    // view direction comes to (-2.2, -1.0, -6.7): back across the line and slightly down.
    ef::Vec3 eye = camObj->transform().position();
    ef::Vec3 at = g->transform().position() + ef::Vec3(0, 0.2f, -1.2f);
    camObj->transform().setRotation(ef::lookRotation(at - eye, ef::kUp));
    auto* cam = camObj->addComponent<ef::Camera>();
    cam->fieldOfView = 55;
    cam->isMain = true;

    // Confetti the line throws up when the runner crosses it.
    GameObject* confetti = prop::empty(w_, "Confetti", t, {0, 1.6f, 0});
    // Added before the pieces exist, so being enabled at this point would find no children to
    // throw. The burst comes when the object is switched on later.
    auto* burst = confetti->addComponent<ChildExlosion>();
    burst->explosionRadius = 5;
    burst->explosionPower = 40;
    for (int i = 0; i < 30; ++i) {
      float x = (float(i % 10) / 9.0f - 0.5f) * r.size.x * 0.9f;
      float y = float(i / 10) * 0.35f;
      GameObject* piece = prop::box(w_, "Piece", &confetti->transform(), {x, y, float((i * 7) % 5) * 0.1f - 0.2f},
                                    {0.16f, 0.03f, 0.22f}, flag(), {float(i * 37 % 90), float(i * 53 % 180), 0});
      decor(piece);
      auto* rb = piece->addComponent<ef::Rigidbody>();
      rb->setMass(0.05f);
      // Held without gravity until ChildExlosion turns it on together with the push.
      rb->setUseGravity(false);
      rb->setDrag(1.2f);
      piece->addComponent<ef::BoxCollider>();
    }
    auto* sparks = prop::empty(w_, "Sparkles", t, {0, 2.8f, 0})->addComponent<ef::ParticleSystem>();
    sparks->looping = false;
    sparks->duration = 1.5f;
    // No steady stream: the two bursts, 60 at once and 40 half a second later, are all it gives
    // off.
    sparks->emitRate = 0;
    sparks->bursts = {{0.0f, 60}, {0.5f, 40}};
    sparks->startSpeed = {3, 7};
    sparks->startLifetime = {0.8f, 1.6f};
    sparks->startSize = {0.12f, 0.25f};
    sparks->startColor = {Color::hex(0xffd24a), Color::hex(0xff6a3a)};
    sparks->gravityScale = 0.6f;
    sparks->shape = ef::ParticleShape::Sphere;
    sparks->shapeRadius = 0.4f;
    sparks->colorAtEnd = Color{1, 1, 1, 0};
    // Has to stay the last step, as it switches off camera, confetti and sparkles together; a
    // child added after it would show from the start. The trigger itself stays active.
    for (ef::Transform* c : t->children()) c->gameObject().setActive(false);
  }

  void winLine(const Row& r) {
    arch(r, look_.winBanner);
    GameObject* g =
        prop::empty(w_, std::string(game::object::WinLine), parent_, r.pos + ef::Vec3(0, r.size.y * 0.5f, 0));
    if (r.tag) g->setTag(r.tag);
    g->addComponent<ef::BoxCollider>(r.size)->setTrigger(true);
    auto* src = g->addComponent<ef::AudioSource>();
    src->clip = game::sounds::fanfare();
    src->volume = 0.9f;
    // The tape across the line: the first child, gone once the runner breaks it.
    decor(prop::box(w_, "Tape", &g->transform(), {0, 1.1f - r.size.y * 0.5f, 0}, {r.size.x, 0.1f, 0.04f}, look_.tape));
    winCollider_ = g->addComponent<WinCollider>();
  }

  ef::World& w_;
  // Only a reference, so the materials must outlive the builder.
  const Look& look_;
  ef::Transform* parent_;
  GameObject* runner_;
  std::map<std::string, int> counts_;
  std::vector<GameObject*> powers_;
  WinCollider* winCollider_ = nullptr;
  int flagIndex_ = 0;
};

// Rocks standing out of the water along a course, either side by turns, so the lake is not an
// empty sheet.
void scenery(ef::World& w, const Look& look, ef::Transform* parent, float length) {
  const float offsets[] = {-9, 8, -12, 11, -8, 13, -11, 9};
  int i = 0;
  for (float z = 6; z <= length + 6; z += 11.5f, ++i) {
    float s = 1.6f + float(i % 3) * 0.9f;
    float x = offsets[size_t(i) % 8];
    decor(prop::mesh(w, "Rock", parent, Primitive::Sphere, {x, kWaterHeight + s * 0.2f, z + float(i % 4)},
                     {s * 1.4f, s, s * 1.2f}, look.rock, {0, float(i * 47), 0}));
  }
}

// The far end of the longest course, for the size of the lake.
float longestCourse() {
  float longest = 0;
  for (int level = 1; level <= courseLevelCount(); ++level)
    for (const Row& r : courseLayout(level).rows)
      if (r.kind == Piece::Track) longest = std::max(longest, r.pos.z + r.size.z * 0.5f);
  return longest;
}

}  // namespace

// Levels count from 1: level 1 lies at the world's origin and level 3 two spacings along x.
ef::Vec3 courseOrigin(int level) { return {float(level - 1) * kLevelSpacing, 0, 0}; }

CourseRig buildCourse(ef::World& w, ef::GameObject* runner, int chosen) {
  CourseRig rig;
  Look look;
  // The lake reaches well past every course's ends.
  float far = longestCourse();
  GameObject* water = prop::box(w, "Water", nullptr,
                                {float(courseLevelCount() - 1) * kLevelSpacing * 0.5f, kWaterHeight - 0.5f, far * 0.5f},
                                {float(courseLevelCount()) * kLevelSpacing + 120, 1, far + 220}, look.water);
  decor(water);
  for (int level = 1; level <= courseLevelCount(); ++level) {
    std::string n = std::to_string(level);
    GameObject* root = prop::empty(w, std::string(game::object::LevelPrefix) + n, nullptr, courseOrigin(level));
    // Only the chosen course is filled in: another level is another load of the scene.
    if (level == chosen || chosen == 0) {
      LevelBuilder b(w, look, root, runner);
      float length = 0;
      for (const Row& r : courseLayout(level).rows) {
        b.build(r);
        if (r.kind == Piece::Track) length = std::max(length, r.pos.z + r.size.z * 0.5f);
      }
      b.finishUp();
      scenery(w, look, &root->transform(), length);
    }
    root->setActive(false);
    rig.layouts.emplace_back(root);
    rig.starts.emplace_back(
        prop::empty(w, std::string(game::object::StartPositionPrefix) + n, nullptr, courseOrigin(level)));
  }
  return rig;
}

}  // namespace scenes

// Pairs and events: which colliders touch after a step, and the trigger and contact events
// delivered for them.
#include "engine/physics/physics_impl.hpp"

namespace ef {

// ---------------------------------------------------------------- pairs and events

int Physics::Impl::resolve(const btCollisionObject* o, int childIndex) const {
  // A body's object stands for all its solids: the user index gives the body's slot, and the child
  // index picks from `solids`, which is kept in compound child order.
  if (o->getUserIndex3() == kBodyObject) {
    int b = o->getUserIndex();
    if (b < 0 || size_t(b) >= bodies.size()) return -1;
    const auto& s = bodies[size_t(b)].solids;
    if (childIndex >= 0 && size_t(childIndex) < s.size()) return s[size_t(childIndex)];
    // Without a usable child index the collider is only certain when the body has a single solid.
    // With several, -1 makes gather() skip the point.
    return s.size() == 1 ? s[0] : -1;
  }
  if (o->getUserIndex3() == kOwnObject) {
    int i = o->getUserIndex();
    return i >= 0 && size_t(i) < colliders.size() && colliders[size_t(i)].c ? i : -1;
  }
  return -1;
}

// The body a collider is bound to, checked by serial: between syncs its body may have been
// removed and the slot handed to another.
const BodyEntry* Physics::Impl::boundBody(int slot) const {
  const ColliderEntry& e = colliders[size_t(slot)];
  if (e.body < 0 || size_t(e.body) >= bodies.size()) return nullptr;
  const BodyEntry& b = bodies[size_t(e.body)];
  return b.rb && b.serial == e.bodySerial ? &b : nullptr;
}

// Linear velocity alone, so spin adds nothing. A collider with no bound body, or whose body has no
// Bullet object yet, counts as standing still.
Vec3 Physics::Impl::sideVelocity(int slot) const {
  const BodyEntry* b = boundBody(slot);
  return b && b->body ? toVec(b->body->getLinearVelocity()) : Vec3(0);
}

Rigidbody* Physics::Impl::bodyOf(int slot) const {
  const BodyEntry* b = boundBody(slot);
  return b ? b->rb : nullptr;
}

GameObject* Physics::Impl::bodyObject(int slot) const {
  Rigidbody* rb = bodyOf(slot);
  return rb ? &rb->gameObject() : nullptr;
}

// Drops every remembered pair of this collider, so the next gather() finds nothing in `prev` to
// end a second time. With `switchedOff` given, the other side of each touching pair is owed an
// exit; with null the pairs vanish silently.
void Physics::Impl::endPairsOf(uint32_t serial, Collider* switchedOff) {
  for (auto it = prev.begin(); it != prev.end();) {
    PairRec& r = it->second;
    if (r.serialA != serial && r.serialB != serial) {
      ++it;
      continue;
    }
    if (switchedOff && r.touching) {
      // The record is ordered by serial, so the leaving collider can be on either side. If serial
      // 7 leaves the pair (3, 7), serialA is 3, the survivor is slotA and the one gone is slotB.
      int survivor = r.serialA == serial ? r.slotB : r.slotA;
      int gone = r.serialA == serial ? r.slotA : r.slotB;
      if (Collider* s = colliders[size_t(survivor)].c) {
        Event ev;
        ev.type = r.trigger ? EventType::TriggerExit : EventType::CollisionExit;
        ev.self = s;
        ev.other = switchedOff;
        ev.selfBody = bodyObject(survivor);
        ev.otherBody = bodyOf(gone);
        pending.push_back(std::move(ev));
      }
    }
    it = prev.erase(it);
  }
}

// Builds this step's pairs in `cur` from Bullet's contact points, compares them with `prev` to
// find what began, lasts or ended, and queues events for dispatch().
void Physics::Impl::gather() {
  cur.clear();
  int n = dispatcher.getNumManifolds();
  for (int m = 0; m < n; ++m) {
    btPersistentManifold* mf = dispatcher.getManifoldByIndexInternal(m);
    int np = mf->getNumContacts();
    // A manifold without points makes no record; if its pair touched before, the pass over `prev`
    // below ends it.
    if (np == 0) continue;
    const btCollisionObject* o0 = mf->getBody0();
    const btCollisionObject* o1 = mf->getBody1();
    for (int p = 0; p < np; ++p) {
      const btManifoldPoint& pt = mf->getContactPoint(p);
      int s0 = resolve(o0, pt.m_index0);
      int s1 = resolve(o1, pt.m_index1);
      if (s0 < 0 || s1 < 0 || s0 == s1) continue;
      const ColliderEntry& e0 = colliders[size_t(s0)];
      const ColliderEntry& e1 = colliders[size_t(s1)];
      bool aIs0 = e0.serial < e1.serial;
      // Points of one pair may be spread over a manifold or several. The key ignores order
      // (serials 9 and 4 give the same one as 4 and 9), so all of them meet in one record and only
      // the first fills in the sides.
      auto [it, fresh] = cur.try_emplace(pairKey(e0.serial, e1.serial));
      PairRec& r = it->second;
      if (fresh) {
        r.slotA = aIs0 ? s0 : s1;
        r.slotB = aIs0 ? s1 : s0;
        r.serialA = aIs0 ? e0.serial : e1.serial;
        r.serialB = aIs0 ? e1.serial : e0.serial;
        r.trigger = e0.trigger || e1.trigger;
        r.minSeparation = std::numeric_limits<float>::max();
      }
      float d = pt.getDistance();
      r.minSeparation = std::min(r.minSeparation, d);
      // Every point counts toward the separation, but only close ones of solid pairs are kept, up
      // to the size of the array.
      if (!r.trigger && d < kSolidHold && r.pointCount < int(r.points.size())) {
        // Bullet's normal points from body 1 toward body 0.
        Vec3 normal = toVec(pt.m_normalWorldOnB);
        r.points[size_t(r.pointCount++)] = {toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                                            aIs0 ? normal : -normal, d};
      }
    }
  }

  // Exits owed for switched-off colliders come first, then this step's changes.
  events.clear();
  // The swap also leaves `pending` empty, ready for the exits that handlers cause during
  // dispatch().
  events.swap(pending);
  for (auto& [key, r] : cur) {
    auto it = prev.find(key);
    bool was = it != prev.end() && it->second.touching;
    if (was && it->second.trigger != r.trigger) {
      // A collider turned into a trigger (or back): the old kind of contact ends.
      EventType t = it->second.trigger ? EventType::TriggerExit : EventType::CollisionExit;
      emit(t, it->second, true);
      emit(t, it->second, false);
      // The new kind of contact has to begin afresh, against the tighter enter threshold.
      was = false;
    }
    // Solids 0.01 apart stay in touch if they already were (below 0.02) but do not start to (not
    // below 0.002). Triggers must overlap to start and hold up to a gap of 0.005.
    float threshold = r.trigger ? (was ? kTriggerHold : kTriggerEnter) : (was ? kSolidHold : kSolidEnter);
    r.touching = r.minSeparation < threshold;
    EventType t;
    if (r.touching && !was)
      t = r.trigger ? EventType::TriggerEnter : EventType::CollisionEnter;
    else if (r.touching && !r.trigger)
      t = EventType::CollisionStay;
    else if (!r.touching && was)
      t = r.trigger ? EventType::TriggerExit : EventType::CollisionExit;
    else
      continue;
    emit(t, r, true);
    emit(t, r, false);
  }
  for (auto& [key, r] : prev) {
    // Pairs also in `cur` were settled above; ending them here would send the exit twice.
    if (!r.touching || cur.count(key)) continue;
    EventType t = r.trigger ? EventType::TriggerExit : EventType::CollisionExit;
    emit(t, r, true);
    emit(t, r, false);
  }
  prev.swap(cur);
}

// Builds the event as one side sees it. Contact normals are stored toward a, so side b gets them
// flipped and each side reads normals pointing at itself.
void Physics::Impl::emit(EventType type, const PairRec& r, bool sideA) {
  int self = sideA ? r.slotA : r.slotB;
  int other = sideA ? r.slotB : r.slotA;
  if (type == EventType::CollisionStay) {
    // Nobody on either object that would hear it: no event to build.
    auto hears = [](const GameObject* g) {
      if (!g) return false;
      for (const auto& c : g->components())
        if (c->hearsContactStay()) return true;
      return false;
    };
    // These are the two objects dispatch() delivers to; when the body sits on the collider's own
    // object, asking once is enough.
    GameObject* selfObj = &colliders[size_t(self)].c->gameObject();
    GameObject* bo = bodyObject(self);
    if (!hears(selfObj) && (bo == selfObj || !hears(bo))) return;
  }
  Event ev;
  ev.type = type;
  ev.self = colliders[size_t(self)].c;
  ev.other = colliders[size_t(other)].c;
  ev.selfBody = bodyObject(self);
  ev.otherBody = bodyOf(other);
  ev.relativeVelocity = sideVelocity(self) - sideVelocity(other);
  if (type == EventType::CollisionEnter || type == EventType::CollisionStay) {
    Vec3 sum(0);
    for (int k = 0; k < r.pointCount; ++k) {
      ContactPoint cp = r.points[size_t(k)];
      if (!sideA) cp.normal = -cp.normal;
      ev.points[size_t(k)] = cp;
      sum += cp.normal;
    }
    ev.pointCount = r.pointCount;
    float len = glm::length(sum);
    // Opposing normals can cancel out, and dividing by a length near zero must be avoided. Normals
    // (0, 1, 0) and (1, 0, 0) give about (0.71, 0.71, 0).
    ev.normal = len > 1e-6f ? sum / len : Vec3(0);
  }
  events.push_back(std::move(ev));
}

// The listeners are copied to the buffer first, because a handler may add or remove components
// while they are being called. Working from `base` up leaves earlier contents of the buffer alone.
void Physics::Impl::deliver(GameObject& obj, const Event& e) {
  size_t base = deliverBuf.size();
  // A resting contact is heard every step; most components never listen to it.
  bool stay = e.type == EventType::CollisionStay;
  for (const auto& c : obj.components())
    if (!stay || c->hearsContactStay()) deliverBuf.emplace_back(c.get());
  size_t end = deliverBuf.size();
  if (end == base) return;
  Contact col;
  if (e.type == EventType::CollisionEnter || e.type == EventType::CollisionStay || e.type == EventType::CollisionExit) {
    Collider* other = e.other.get();
    col.collider = other;
    col.gameObject = &other->gameObject();
    col.rigidbody = e.otherBody.get();
    col.relativeVelocity = e.relativeVelocity;
    col.normal = e.normal;
    col.points = e.points;
    col.pointCount = e.pointCount;
  }
  for (size_t k = base; k < end; ++k) {
    Component* c = deliverBuf[k].get();
    // Checked per call, since a handler just run may have destroyed or disabled this component.
    if (!c || c->destroying() || !c->liveAndEnabled()) continue;
    Collider* other = e.other.get();
    if (!other) break;
    switch (e.type) {
      case EventType::TriggerEnter: c->onTriggerBegin(*other); break;
      case EventType::TriggerExit: c->onTriggerEnd(*other); break;
      case EventType::CollisionEnter: c->onContactEnter(col); break;
      case EventType::CollisionStay: c->onContactStay(col); break;
      case EventType::CollisionExit: c->onContactExit(col); break;
    }
  }
  deliverBuf.resize(base);
}

void Physics::Impl::dispatch() {
  // Handlers may switch colliders off (which owes exits to `pending`, delivered next step),
  // destroy, add or move anything; every event is checked just before it is delivered.
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& ev = events[i];
    Collider* self = ev.self.get();
    Collider* other = ev.other.get();
    if (!self || !other || self->slot_ < 0 || !participates(*self)) continue;
    // An exit is still delivered when the other collider is merely switched off, which is often
    // why it ended; only one being destroyed is left out. Enter and stay need both sides taking
    // part.
    if (isExit(ev.type) ? leaving(*other) : (other->slot_ < 0 || !participates(*other))) continue;
    deliver(self->gameObject(), ev);
    GameObject* bo = ev.selfBody.get();
    // The body's object hears the event too, unless it is the collider's own object, which just
    // did. Its state is read after the first delivery, whose handlers may have changed it.
    if (bo && bo != &self->gameObject() && bo->activeInScene() && !bo->destroying()) deliver(*bo, ev);
  }
  events.clear();
}

}  // namespace ef

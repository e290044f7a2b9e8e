// Named fields of components, read as values by scripts.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace {

enum class Kind { First, Second, Third };

// Has one member for each sort of value the table can hold: number, whole number, flag, enum,
// text, optional text, the two references and a plain pointer.
class Gauge : public ef::Component {
 public:
  float level = 0.25f;
  int32_t count = 7;
  bool on = true;
  Kind kind = Kind::Third;
  std::string label = "low";
  std::optional<std::string> note;
  ef::Ref<ef::GameObject> target;
  ef::Ref<ef::Component> part;
  ef::GameObject* raw = nullptr;

  // The table is built once, on the first call, and shared by every Gauge; being static, it
  // outlives the returned pointer's use. It holds pointers to members, so the instance is supplied
  // at each read. The last entry is computed by a getter and has no setter, which makes it
  // read-only.
  const ef::FieldTable* fields() const override {
    static const ef::FieldTable table = ef::FieldTable::of<Gauge>()
                                            .add("level", &Gauge::level)
                                            .add("count", &Gauge::count)
                                            .add("on", &Gauge::on)
                                            .add("kind", &Gauge::kind)
                                            .add("label", &Gauge::label)
                                            .add("note", &Gauge::note)
                                            .add("target", &Gauge::target)
                                            .add("part", &Gauge::part)
                                            .add("raw", &Gauge::raw)
                                            .add("twice", [](const Gauge& g) { return g.count * 2; });
    return &table;
  }
};

class Plain : public ef::Component {};

}  // namespace

TEST(Fields, ReadByNameAsNumbersBoolsAndTexts) {
  ef::World w;
  ef::GameObject* o = w.createObject("Dial");
  auto* g = o->addComponent<Gauge>();
  struct Case {
    const char* field;
    const char* text;
  };
  // An enum reads as its number, so Third gives 2, and twice is 7 * 2. The field enabled is not in
  // Gauge's table and is readable all the same.
  for (const Case& c : {Case{"level", "0.25"}, Case{"count", "7"}, Case{"on", "true"}, Case{"kind", "2"},
                        Case{"label", "low"}, Case{"twice", "14"}, Case{"enabled", "true"}}) {
    auto v = ef::readField(*g, c.field);
    // Stops here if the name is unknown, since the next line dereferences the result.
    ASSERT_TRUE(v) << c.field;
    EXPECT_EQ(ef::formatField(*v), c.text) << c.field;
  }
  g->setEnabled(false);
  EXPECT_EQ(ef::formatField(*ef::readField(*g, "enabled")), "false");

  // Optional texts and references: "none" until set; a reference reads as its object's name,
  // and as "none" again once its object is gone.
  auto text = [&](const char* f) { return ef::formatField(*ef::readField(*g, f)); };
  for (const char* f : {"note", "target", "part", "raw"}) EXPECT_EQ(text(f), "none") << f;
  ef::GameObject* lamp = w.createObject("Lamp");
  g->note = "bright";
  g->target = lamp;
  // A reference to a component also reads as the name of the object that carries it.
  g->part = lamp->addComponent<Plain>();
  g->raw = lamp;
  for (const char* f : {"target", "part", "raw"}) EXPECT_EQ(text(f), "Lamp") << f;
  EXPECT_EQ(text("note"), "bright");
  // The plain pointer is cleared by hand before the lamp goes: unlike the two Ref members, it
  // cannot notice that its object is gone and would be left dangling.
  g->raw = nullptr;
  w.destroy(lamp);
  // The references are read after a frame, once the destruction has been carried out.
  w.frame(0.02f);
  EXPECT_EQ(text("target"), "none");
  EXPECT_EQ(text("part"), "none");
  EXPECT_FALSE(ef::readField(*g, "Level")) << "names are exact";
  EXPECT_FALSE(ef::readField(*o->addComponent<Plain>(), "level")) << "a type without fields has only enabled";
}

namespace deep::inside {
struct Meter : ef::Component {};
}  // namespace deep::inside

// The nested namespace and the unnamed one are both dropped, leaving the bare type name.
TEST(Fields, TypeNamesDropTheirNamespace) {
  ef::World w;
  ef::GameObject* o = w.createObject("Bar");
  EXPECT_EQ(ef::componentTypeName(*o->addComponent<deep::inside::Meter>()), "Meter");
  EXPECT_EQ(ef::componentTypeName(*o->addComponent<Gauge>()), "Gauge");
}

TEST(Fields, WrittenByNameAsTheyRead) {
  ef::World w;
  ef::GameObject* o = w.createObject("Dial");
  auto* g = o->addComponent<Gauge>();
  ef::GameObject* lamp = w.createObject("Lamp");
  auto* part = lamp->addComponent<Plain>();
  ef::GameObject* spare = w.createObject("Lamp");  // a second of the name, switched off
  spare->setActive(false);
  using W = ef::FieldWrite;
  struct Case {
    const char* field;
    const char* value;
    W result;
    const char* reads;  // what the field reads afterwards
  };
  // The rows run in order on one gauge, so what a row reads depends on those before it. A refused
  // write leaves the last good value: level stays 0.75 after -1e999, which no float can hold, and
  // count stays -12 after 99999999999, which is beyond 32 bits. That is also why twice reads -24.
  const Case cases[] = {
      {"level", "0.75", W::Written, "0.75"},
      {"level", "-1e999", W::BadValue, "0.75"},
      {"level", "half", W::BadValue, "0.75"},
      {"count", "-12", W::Written, "-12"},
      {"count", "2.5", W::BadValue, "-12"},
      {"count", "99999999999", W::BadValue, "-12"},
      {"on", "false", W::Written, "false"},
      {"on", "0", W::BadValue, "false"},
      {"kind", "1", W::Written, "1"},
      {"kind", "one", W::BadValue, "1"},
      {"label", "a b", W::Written, "a b"},
      {"note", "lit", W::Written, "lit"},
      {"note", "none", W::Written, "none"},
      {"target", "Lamp", W::Written, "Lamp"},
      {"target", "Nobody", W::NoObject, "Lamp"},
      {"target", "none", W::Written, "none"},
      {"part", "Lamp", W::Written, "Lamp"},
      {"part", "Dial", W::Written, "Dial"},
      {"raw", "Lamp", W::Written, "Lamp"},
      {"twice", "4", W::ReadOnly, "-24"},
      {"enabled", "false", W::Written, "false"},
      {"mood", "1", W::NoField, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ef::writeField(*g, c.field, c.value), c.result) << c.field << " " << c.value;
    // An unknown field has nothing to read back, and dereferencing its empty result would be an
    // error.
    if (c.result != W::NoField) {
      EXPECT_EQ(ef::formatField(*ef::readField(*g, c.field)), c.reads) << c.field;
    }
  }
  // The last write to target was none, which clears the reference instead of looking for an object
  // of that name.
  EXPECT_EQ(g->target.get(), nullptr);
  EXPECT_EQ(g->part.get(), o->getComponent<Gauge>()) << "a component reference takes that object's component";
  EXPECT_EQ(g->raw, lamp) << "the active one of the name, not the switched-off one";
  (void)part;
  // A reference to a component type the object lacks names nothing it can hold.
  class Knob : public ef::Component {
   public:
    float turn() const { return turn_; }
    // Keeps the value within 0..1, whatever is passed in; the write through Dial below relies on
    // this.
    void setTurn(float t) { turn_ = t < 0 ? 0 : (t > 1 ? 1 : t); }

   private:
    float turn_ = 0;
  };
  class Other : public ef::Component {
   public:
    ef::Ref<Knob> knob;
    const ef::FieldTable* fields() const override {
      static const ef::FieldTable table = ef::FieldTable::of<Other>().add("knob", &Other::knob);
      return &table;
    }
  };
  auto* other = o->addComponent<Other>();
  // Lamp exists but carries no Knob yet, so the reference has nothing to take. The same write
  // succeeds once a Knob has been added.
  EXPECT_EQ(ef::writeField(*other, "knob", "Lamp"), W::NoObject);
  auto* knob = lamp->addComponent<Knob>();
  EXPECT_EQ(ef::writeField(*other, "knob", "Lamp"), W::Written);
  EXPECT_EQ(other->knob.get(), knob);
  // A getter with a setter writes through it (and keeps the setter's own rules).
  class Dial : public ef::Component {
   public:
    Knob* knob = nullptr;
    const ef::FieldTable* fields() const override {
      // Both functions go through the knob pointer without a check, so it has to be set before the
      // field is read or written.
      static const ef::FieldTable table = ef::FieldTable::of<Dial>().add(
          "turn", [](const Dial& d) { return d.knob->turn(); }, [](Dial& d, float t) { d.knob->setTurn(t); });
      return &table;
    }
  };
  auto* dial = lamp->addComponent<Dial>();
  dial->knob = knob;
  // The write counts as done although the setter changed the value: 7 is accepted and stored as 1.
  EXPECT_EQ(ef::writeField(*dial, "turn", "7"), W::Written);
  EXPECT_DOUBLE_EQ(knob->turn(), 1.0) << "the setter's own rule: kept to 0..1";
}

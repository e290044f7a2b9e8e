// Named fields of components, read as values by scripts.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace {

enum class Kind { First, Second, Third };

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
  for (const Case& c : {Case{"level", "0.25"}, Case{"count", "7"}, Case{"on", "true"}, Case{"kind", "2"},
                        Case{"label", "low"}, Case{"twice", "14"}, Case{"enabled", "true"}}) {
    auto v = ef::readField(*g, c.field);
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
  g->part = lamp->addComponent<Plain>();
  g->raw = lamp;
  for (const char* f : {"target", "part", "raw"}) EXPECT_EQ(text(f), "Lamp") << f;
  EXPECT_EQ(text("note"), "bright");
  g->raw = nullptr;
  w.destroy(lamp);
  w.frame(0.02f);
  EXPECT_EQ(text("target"), "none");
  EXPECT_EQ(text("part"), "none");
  EXPECT_FALSE(ef::readField(*g, "Level")) << "names are exact";
  EXPECT_FALSE(ef::readField(*o->addComponent<Plain>(), "level")) << "a type without fields has only enabled";
}

namespace deep::inside {
struct Meter : ef::Component {};
}  // namespace deep::inside

TEST(Fields, TypeNamesDropTheirNamespace) {
  ef::World w;
  ef::GameObject* o = w.createObject("Bar");
  EXPECT_EQ(ef::componentTypeName(*o->addComponent<deep::inside::Meter>()), "Meter");
  EXPECT_EQ(ef::componentTypeName(*o->addComponent<Gauge>()), "Gauge");
}

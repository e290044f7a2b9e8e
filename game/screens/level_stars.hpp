#pragma once
// The stars of the training courses on the level selection screen.
//
// LevelStars (under a level's button): lights as many of its three `stars` as the course has
//   earned (stored "Stars<level>"), the others stay dim.
//     ls->level, stars; fields for scripts: level, lit
// StarsTotal (a label): the stars of all ten courses out of 30, as "27/30".
//     st->label; fields for scripts: total

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/graphic.hpp"

class LevelStars : public ef::Component {
 public:
  static constexpr ef::Color kLit{1.0f, 0.8f, 0.2f, 1.0f};
  static constexpr ef::Color kDim{1.0f, 0.96f, 0.88f, 0.3f};

  int32_t level = 1;
  std::vector<ef::Ref<ef::Image>> stars;

  void start() override;
  const ef::FieldTable* fields() const override;

 private:
  int32_t lit_ = 0;
};

class StarsTotal : public ef::Component {
 public:
  ef::Ref<ef::Text> label;

  void start() override;
  const ef::FieldTable* fields() const override;

 private:
  int32_t total_ = 0;
};

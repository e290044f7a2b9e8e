#pragma once
// MaterialSwap: while its object is shown, each listed renderer wears the listed material; when
// it is hidden again, each gets back what it wore before. A look that comes with an object (a
// new floor with the floor's upgrade, a finish on the hammers) needs no code of its own.
//
//   swap->swaps.push_back({renderer, material});

#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace ef {
class Material;
class Renderer;
}  // namespace ef

class MaterialSwap : public ef::Component {
 public:
  struct Swap {
    ef::Ref<ef::Renderer> renderer;
    std::shared_ptr<ef::Material> material;
  };
  std::vector<Swap> swaps;

  void onEnable() override;
  void onDisable() override;

 private:
  std::vector<std::shared_ptr<ef::Material>> before_;
};

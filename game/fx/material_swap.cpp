#include "game/fx/material_swap.hpp"

#include "engine/render/renderer.hpp"

void MaterialSwap::onEnable() {
  before_.assign(swaps.size(), nullptr);
  for (size_t i = 0; i < swaps.size(); ++i) {
    if (!swaps[i].renderer || !swaps[i].material) continue;
    before_[i] = swaps[i].renderer->sharedMaterial();
    swaps[i].renderer->setSharedMaterial(swaps[i].material);
  }
}

void MaterialSwap::onDisable() {
  // Back to front, so two swaps of one renderer unwind to the first look.
  for (size_t i = before_.size(); i-- > 0;)
    if (i < swaps.size() && swaps[i].renderer && before_[i]) swaps[i].renderer->setSharedMaterial(before_[i]);
  before_.clear();
}

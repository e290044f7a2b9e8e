/*
 * Registers the outline with the world's RenderWorld when it wakes.
 */
#include "engine/render/outline.hpp"

#include "engine/core/world.hpp"
#include "engine/render/render_world.hpp"

namespace ef {

void Outline::wake() { world().service<RenderWorld>().add(this); }

}  // namespace ef

/*
 * Registers a light with its world's RenderWorld on waking and takes its direction from the
 * object's transform.
 */
#include "engine/render/light.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/math/math.hpp"
#include "engine/render/render_world.hpp"

namespace ef {

// Read afresh each call, so turning the object turns the light.
Vec3 Light::direction() const { return transform().forward(); }

void Light::wake() { world().service<RenderWorld>().add(this); }

}  // namespace ef

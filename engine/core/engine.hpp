#pragma once
// One include for game code: the core object model, math and the clocks.
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/math/math.hpp"

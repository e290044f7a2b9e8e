#pragma once
// 3D scenery behind the menu screens: a camera, light and a few props.
namespace ef {
class World;
}
namespace scenes {
void backdropForge(ef::World& w);   // an anvil by a glowing furnace
void backdropCourse(ef::World& w);  // a stretch of the training course
}  // namespace scenes

// The 3D part of a frame: lit meshes, sky, shadows, emission, particles, outline, cameras.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_world.hpp"
#include "tests/window/render_fixture.hpp"

using namespace ef;
using window_testing::RenderTest;

namespace {

class SceneRender : public RenderTest {
 protected:
  MeshRenderer* floor = nullptr;
  MeshRenderer* box = nullptr;
  Camera* cam = nullptr;

  void buildRoom() {
    cam = window_testing::addCamera(world, {0, 3, -6}, {0, 0.5f, 0});
    window_testing::addSun(world);
    floor = window_testing::addBox(world, "Floor", {0, -0.05f, 0}, {10, 0.1f, 10}, Color::hex(0xc8a272));
    floor->material()->setTexture("wood");
    box = window_testing::addBox(world, "Crate", {0, 0.5f, 0}, {1, 1, 1}, Color::hex(0xd9653b));
  }
};

TEST_F(SceneRender, LitBoxOnAFloorIsARealPicture) {
  buildRoom();
  auto* stone = window_testing::addBox(world, "Stone", {-1.6f, 0.4f, 0.5f}, {0.8f, 0.8f, 0.8f}, Color::hex(0x9a948c),
                                       Primitive::Sphere);
  stone->material()->setTexture("stone");
  auto* ingot = window_testing::addBox(world, "Ingot", {1.6f, 0.2f, 0.3f}, {0.9f, 0.4f, 0.5f}, Color::hex(0xc0c6cc));
  ingot->material()->setTexture("metal");
  window_testing::RenderedImage img = render();
  EXPECT_GT(img.distinctColors(), 500u);
}

}  // namespace

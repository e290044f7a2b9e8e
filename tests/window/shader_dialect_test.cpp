// Every program, every variant, in both GLSL dialects: the desktop one the window uses and
// OpenGL ES 3.00, which the browser build compiles the same bodies with.
#include <gtest/gtest.h>

#include "engine/render/gl/gl_api.hpp"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/core/log.hpp"
#include "engine/render/gl/offscreen_context.hpp"
#include "engine/render/gl/program_set.hpp"
#include "tests/window/render_fixture.hpp"

namespace {

using namespace ef::gl;

// A hidden window with a context of the given API, or null (with the reason).
GLFWwindow* contextWindow(bool es, std::string& why) {
  if (!glfwInit()) {
    why = "no display: " + glfwLastError();
    return nullptr;
  }
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  if (es) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  } else {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  }
  GLFWwindow* w = glfwCreateWindow(16, 16, "shaders", nullptr, nullptr);
  if (!w) why = std::string(es ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 context: ") + glfwLastError();
  return w;
}

class ShaderDialect : public ::testing::TestWithParam<bool> {};

TEST_P(ShaderDialect, EveryProgramBuilds) {
  bool es = GetParam();
  std::string why;
  GLFWwindow* w = contextWindow(es, why);
  if (!w) GTEST_SKIP() << why;
  glfwMakeContextCurrent(w);
  std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_EQ(version.find("OpenGL ES") != std::string::npos, es) << version;
  GlslDialect before = glslDialect();
  setGlslDialect(es ? GlslDialect::Es300 : GlslDialect::Desktop330);
  std::string error;
  bool built = false;
  bool sloppyBuilt = false;
  {
    ProgramSet programs;
    built = programs.buildAll(error);
    // The check has teeth: an int where ES wants a float is refused there, allowed here.
    ef::LogCapture quiet;
    ShaderProgram sloppy;
    sloppyBuilt = sloppy.build(
        "sloppy",
        {"layout(location = 0) in vec3 aPos;\nvoid main() { float k = 2; gl_Position = vec4(aPos * k, 1.0); }\n"},
        {"layout(location = 0) out vec4 c;\nvoid main() { c = vec4(1.0); }\n"});
  }
  setGlslDialect(before);
  glfwMakeContextCurrent(nullptr);
  glfwDestroyWindow(w);
  window_testing::glEnvironment().context.makeCurrent();
  EXPECT_TRUE(built) << error;
  EXPECT_EQ(sloppyBuilt, !es);
}

INSTANTIATE_TEST_SUITE_P(Both, ShaderDialect, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Es300" : "Desktop330"; });

}  // namespace

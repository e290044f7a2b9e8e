// The least a window of the game's size holds on this driver: a GLFW window with the context the
// game asks for (OpenGL 3.3 core, no multisampling), one trivial program and one quad drawn and
// swapped every frame. bench/macro/startup.sh compares the game's peak memory with this one's.
//
//   quad_window [--size WxH] [--frames N]     (1080x1920 and 240 frames by default)
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

int main(int argc, char** argv) {
  int width = 1080, height = 1920, frames = 240;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--size") std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    if (a == "--frames") frames = std::atoi(argv[i + 1]);
  }
  if (!glfwInit()) {
    std::fprintf(stderr, "quad_window: no display\n");
    return 1;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_SAMPLES, 0);
  GLFWwindow* window = glfwCreateWindow(width, height, "quad", nullptr, nullptr);
  if (!window) {
    std::fprintf(stderr, "quad_window: no window\n");
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(0);
  const char* vs = "#version 330 core\nlayout(location = 0) in vec2 p;\nvoid main() { gl_Position = vec4(p, 0, 1); }\n";
  const char* fs = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.8, 0.5, 0.3, 1); }\n";
  GLuint program = glCreateProgram();
  for (auto [kind, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    glAttachShader(program, s);
    glDeleteShader(s);
  }
  glLinkProgram(program);
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glUseProgram(program);
  for (int i = 0; i < frames && !glfwWindowShouldClose(window); ++i) {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glfwSwapBuffers(window);
    glfwPollEvents();
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}

#pragma once
// ShaderProgram: one linked GL program built from GLSL bodies (the version line and the shared
// helpers are put in front of each), with its uniform locations looked up by name.
//
//   ShaderProgram p;  p.build("mesh", {kCommon, kMeshVertex}, {kCommon, kMeshFragment})
//   p.start(name, vs, fs)    the same without waiting: the driver compiles and links while other
//                            work goes on (programs started together build side by side where
//                            the driver can); the first call that needs the program finishes it
//   p.finish()               waits for a started build and checks it (once); true when linked
//   p.ok(), p.error()        built and linked; the compiler's message otherwise
//   p.use()                  glUseProgram
//   p.loc("uViewProj")       uniform location (-1 when the program has none of that name)
//   p.setSampler(name, unit) points a sampler at a texture unit (for good: the program keeps it)
//   p.release()              gives the program back to the driver (a one-off one, once used)
// A program that declares the frame's block (shaders::kFrameBlock) reads it from
// shaders::kFrameBinding.

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/gl/gl_api.hpp"

namespace ef::gl {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  bool build(const std::string& name, std::initializer_list<const char*> vertexParts,
             std::initializer_list<const char*> fragmentParts);
  void start(const std::string& name, std::initializer_list<const char*> vertexParts,
             std::initializer_list<const char*> fragmentParts);
  bool finish();
  [[nodiscard]] bool ok() { return finish(); }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] GLuint id() {
    finish();
    return id_;
  }
  void use() {
    finish();
    glUseProgram(id_);
  }
  [[nodiscard]] GLint loc(const char* uniform);
  void setSampler(const char* uniform, int unit);
  void release();

 private:
  GLuint id_ = 0;
  GLuint vs_ = 0, fs_ = 0;  // kept until the build is checked (their messages)
  bool pending_ = false;
  std::vector<std::pair<std::string, int>> samplers_;  // asked for before the link was done
  std::string name_;
  std::string error_;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace ef::gl

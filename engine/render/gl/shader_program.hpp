#pragma once
// ShaderProgram: one linked GL program built from GLSL bodies (the version line and the shared
// helpers are put in front of each), with its uniform locations looked up by name.
//
//   ShaderProgram p;  p.build("mesh", {kCommon, kMeshVertex}, {kCommon, kMeshFragment})
//   p.ok(), p.error()        built and linked; the compiler's message otherwise
//   p.use()                  glUseProgram
//   p.loc("uViewProj")       uniform location (-1 when the program has none of that name)
//   p.setSampler(name, unit) points a sampler at a texture unit (for good: the program keeps it)
// A program that declares the frame's block (shaders::kFrameBlock) reads it from
// shaders::kFrameBinding.

#include <initializer_list>
#include <string>
#include <unordered_map>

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
  [[nodiscard]] bool ok() const { return id_ != 0; }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] GLuint id() const { return id_; }
  void use() const { glUseProgram(id_); }
  [[nodiscard]] GLint loc(const char* uniform);
  void setSampler(const char* uniform, int unit);

 private:
  GLuint id_ = 0;
  std::string name_;
  std::string error_;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace ef::gl

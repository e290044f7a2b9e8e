#include "engine/render/gl/shader_program.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/gl/shader_sources.hpp"

namespace ef::gl {

namespace {

GLuint compile(GLenum stage, std::initializer_list<const char*> parts, std::string& error) {
  std::string source = glslVersionHeader();
  for (const char* p : parts) source += p;
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint okFlag = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &okFlag);
  if (!okFlag) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> buf(size_t(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(shader, GLsizei(buf.size()), nullptr, buf.data());
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + buf.data();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (id_) glDeleteProgram(id_);
}

bool ShaderProgram::build(const std::string& name, std::initializer_list<const char*> vertexParts,
                          std::initializer_list<const char*> fragmentParts) {
  name_ = name;
  error_.clear();
  locations_.clear();
  if (id_) glDeleteProgram(id_);
  id_ = 0;
  GLuint vs = compile(GL_VERTEX_SHADER, vertexParts, error_);
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentParts, error_) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    log::error("RENDER", "shader ", name, " failed to compile: ", error_);
    return false;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &linked);
  if (!linked) {
    GLint len = 0;
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> buf(size_t(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(prog, GLsizei(buf.size()), nullptr, buf.data());
    error_ = std::string("link: ") + buf.data();
    log::error("RENDER", "shader ", name, " failed to link: ", error_);
    glDeleteProgram(prog);
    return false;
  }
  id_ = prog;
  // Programs that read the frame's block read it from its binding.
  GLuint block = glGetUniformBlockIndex(prog, "Frame");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(prog, block, shaders::kFrameBinding);
  return true;
}

void ShaderProgram::setSampler(const char* uniform, int unit) {
  GLint l = loc(uniform);
  if (l < 0) return;
  use();
  glUniform1i(l, unit);
}

GLint ShaderProgram::loc(const char* uniform) {
  auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  GLint l = id_ ? glGetUniformLocation(id_, uniform) : -1;
  locations_.emplace(uniform, l);
  return l;
}

}  // namespace ef::gl

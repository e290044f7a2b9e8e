#include "engine/render/gl/shader_program.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/gl/shader_sources.hpp"

namespace ef::gl {

namespace {

GLuint compile(GLenum stage, std::initializer_list<const char*> parts) {
  std::string source = glslVersionHeader();
  for (const char* p : parts) source += p;
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

// The compiler's message for a shader that did not compile ("" when it did).
std::string compileError(GLuint shader, const char* stage) {
  GLint okFlag = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &okFlag);
  if (okFlag) return "";
  GLint len = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
  std::vector<char> buf(size_t(len > 1 ? len : 1), '\0');
  glGetShaderInfoLog(shader, GLsizei(buf.size()), nullptr, buf.data());
  return std::string(stage) + ": " + buf.data();
}

}  // namespace

ShaderProgram::~ShaderProgram() { release(); }

void ShaderProgram::release() {
  if (vs_) glDeleteShader(vs_);
  if (fs_) glDeleteShader(fs_);
  if (id_) glDeleteProgram(id_);
  vs_ = fs_ = id_ = 0;
  pending_ = false;
}

void ShaderProgram::start(const std::string& name, std::initializer_list<const char*> vertexParts,
                          std::initializer_list<const char*> fragmentParts) {
  release();
  name_ = name;
  error_.clear();
  locations_.clear();
  samplers_.clear();
  // Nothing is asked of the driver here: it compiles and links while other work goes on (on
  // threads of its own where it can), and finish() asks how it went.
  vs_ = compile(GL_VERTEX_SHADER, vertexParts);
  fs_ = compile(GL_FRAGMENT_SHADER, fragmentParts);
  id_ = glCreateProgram();
  glAttachShader(id_, vs_);
  glAttachShader(id_, fs_);
  glLinkProgram(id_);
  pending_ = true;
}

bool ShaderProgram::finish() {
  if (!pending_) return id_ != 0;
  pending_ = false;
  GLint linked = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &linked);
  if (!linked) {
    // A stage that did not compile says why; otherwise the linker does.
    error_ = compileError(vs_, "vertex");
    if (error_.empty()) error_ = compileError(fs_, "fragment");
    bool compiled = error_.empty();
    if (compiled) {
      GLint len = 0;
      glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
      std::vector<char> buf(size_t(len > 1 ? len : 1), '\0');
      glGetProgramInfoLog(id_, GLsizei(buf.size()), nullptr, buf.data());
      error_ = std::string("link: ") + buf.data();
    }
    log::error("RENDER", "shader ", name_, compiled ? " failed to link: " : " failed to compile: ", error_);
    release();
    return false;
  }
  glDetachShader(id_, vs_);
  glDetachShader(id_, fs_);
  glDeleteShader(vs_);
  glDeleteShader(fs_);
  vs_ = fs_ = 0;
  // Programs that read the frame's block read it from its binding.
  GLuint block = glGetUniformBlockIndex(id_, "Frame");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(id_, block, shaders::kFrameBinding);
  if (!samplers_.empty()) {
    glUseProgram(id_);
    for (const auto& [uniform, unit] : samplers_)
      if (GLint l = loc(uniform.c_str()); l >= 0) glUniform1i(l, unit);
  }
  return true;
}

bool ShaderProgram::build(const std::string& name, std::initializer_list<const char*> vertexParts,
                          std::initializer_list<const char*> fragmentParts) {
  start(name, vertexParts, fragmentParts);
  return finish();
}

void ShaderProgram::setSampler(const char* uniform, int unit) {
  if (pending_) {
    samplers_.emplace_back(uniform, unit);  // set once the program is linked
    return;
  }
  GLint l = loc(uniform);
  if (l < 0) return;
  glUseProgram(id_);
  glUniform1i(l, unit);
}

GLint ShaderProgram::loc(const char* uniform) {
  finish();
  auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  GLint l = id_ ? glGetUniformLocation(id_, uniform) : -1;
  locations_.emplace(uniform, l);
  return l;
}

}  // namespace ef::gl

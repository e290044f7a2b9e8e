#include "engine/render/gl/gl_api.hpp"

#include <cstdio>

#include "engine/core/log.hpp"

namespace ef::gl {

namespace {
#if defined(__EMSCRIPTEN__)
GlslDialect dialect = GlslDialect::Es300;
#else
GlslDialect dialect = GlslDialect::Desktop330;
#endif
}  // namespace

const char* glslVersionHeader() {
  if (dialect == GlslDialect::Es300)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;\n";
  return "#version 330 core\n";
}

void setGlslDialect(GlslDialect d) { dialect = d; }
GlslDialect glslDialect() { return dialect; }

bool glCheck(const char* where) {
#if defined(NDEBUG)
  // Asking for errors waits for the driver (in a browser, for the GPU process): release builds
  // never ask.
  (void)where;
  return true;
#else
  bool clean = true;
  // A context reports at most a handful of distinct errors; bound the loop for a lost context.
  for (int i = 0; i < 8; ++i) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    clean = false;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", unsigned(e));
    log::error("RENDER", "GL error ", code, " at ", where);
  }
  return clean;
#endif
}

}  // namespace ef::gl

#pragma once
// The OpenGL entry points the drawing back end uses: OpenGL 3.3 core on the desktop (Mesa and
// the usual drivers export every core function, so no loader is needed), OpenGL ES 3 / WebGL 2
// in the browser build. Only calls that both offer are used.
//
//   glslVersionHeader()   the first lines every shader body gets: "#version 330 core" on the
//                         desktop, "#version 300 es" and default precisions on the web
//   setGlslDialect(d)     build for the other dialect (an ES 3 context checking the shaders)
//   glCheck(where)        logs any pending GL error under the RENDER tag; false when one was
//                         (debug builds only: release builds never wait on the driver for it)

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif

namespace ef::gl {

enum class GlslDialect { Desktop330, Es300 };

[[nodiscard]] const char* glslVersionHeader();
void setGlslDialect(GlslDialect d);
[[nodiscard]] GlslDialect glslDialect();
bool glCheck(const char* where);

}  // namespace ef::gl

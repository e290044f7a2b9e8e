/*
 * Checks that the buffer holds a whole picture, then passes it to stb_image_write, whose
 * implementation is compiled in here as static functions.
 */
#include "engine/render/gl/png_writer.hpp"

#include "engine/core/log.hpp"

#if defined(__GNUC__)
// The library's unused helpers are reported at the end of the file, after any pop.
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace ef::gl {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // The size is multiplied as size_t rather than int. A 2 x 2 picture needs 16 bytes; a longer
  // buffer passes and its tail is ignored.
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
    log::error("RENDER", "screenshot: no picture to write to ", path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    log::error("RENDER", "screenshot: cannot write ", path);
    return false;
  }
  return true;
}

}  // namespace ef::gl

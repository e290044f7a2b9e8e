#pragma once
// PNG files of RGBA pixels (rows top to bottom), through stb_image_write.
//
//   writePng(path, width, height, rgba)   false (and a log line) when it cannot be written

#include <cstdint>
#include <string>
#include <vector>

namespace ef::gl {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace ef::gl

#pragma once
// The build's version (the project's, from CMake): what a recording is stamped with and what a
// replay must match.
#ifndef EF_VERSION
#error "EF_VERSION is given by the build (app/CMakeLists.txt)"
#endif

namespace app {
inline constexpr const char* kGameVersion = EF_VERSION;
}

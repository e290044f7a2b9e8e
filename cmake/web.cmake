# The web build (emscripten): what the native build finds with find_package comes from the
# toolchain or from the set-up script's cache instead. Included by the top-level CMakeLists.txt
# when EMSCRIPTEN is set (the `web` preset).
#
#   Bullet   LinearMath, BulletCollision, BulletDynamics compiled for wasm by
#            scripts/setup_web.sh into ${XDG_CACHE_HOME:-~/.cache}/emberforge/bullet-wasm-Oz-<version>
#            (EF_BULLET_WASM_DIR picks another folder)
#   glm      header-only: the host's /usr/include/glm, seen through a folder of its own so the
#            host's C headers never shadow the toolchain's
#   GLFW, WebGL 2, OpenAL   built into emscripten (-sUSE_GLFW=3, -lopenal)

# Emscripten 3.1.6's libc++ still calls its coroutines "experimental" (engine/core/coro.hpp).
add_compile_options(-Wno-deprecated-experimental-coroutine)

# --- Bullet ---------------------------------------------------------------------------------
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(cache "$ENV{XDG_CACHE_HOME}/emberforge")
else()
  set(cache "$ENV{HOME}/.cache/emberforge")
endif()
# A folder found in the cache before is looked for again, so a build folder moves on to the
# newest Bullet the set-up script made (an older build of it stays in the cache, unused).
if(EF_BULLET_WASM_DIR)
  string(FIND "${EF_BULLET_WASM_DIR}" "${cache}/bullet-wasm-" at)
  if(at EQUAL 0)
    unset(EF_BULLET_WASM_DIR CACHE)
  endif()
endif()
if(NOT EF_BULLET_WASM_DIR)
  if(DEFINED ENV{EF_BULLET_WASM_DIR})
    set(dir "$ENV{EF_BULLET_WASM_DIR}")
  else()
    file(GLOB stamps "${cache}/bullet-wasm-Oz-*/.stamp")
    list(SORT stamps)
    list(POP_BACK stamps newest)
    if(newest)
      get_filename_component(dir "${newest}" DIRECTORY)
    endif()
  endif()
  set(EF_BULLET_WASM_DIR "${dir}" CACHE PATH "Bullet compiled for wasm (scripts/setup_web.sh)")
endif()
if(NOT EXISTS "${EF_BULLET_WASM_DIR}/.stamp")
  message(FATAL_ERROR "Bullet for wasm is missing: run scripts/setup_web.sh first "
                      "(or set EF_BULLET_WASM_DIR to its folder)")
endif()
set(BULLET_INCLUDE_DIRS "${EF_BULLET_WASM_DIR}/include/bullet")
set(BULLET_LIBRARIES "")
# Link order matters for static archives: dynamics needs collision needs linear math.
foreach(lib BulletDynamics BulletCollision LinearMath)
  add_library(Bullet::${lib} STATIC IMPORTED)
  set_target_properties(Bullet::${lib} PROPERTIES IMPORTED_LOCATION "${EF_BULLET_WASM_DIR}/lib/lib${lib}.a")
  list(APPEND BULLET_LIBRARIES Bullet::${lib})
endforeach()
message(STATUS "Bullet for wasm: ${EF_BULLET_WASM_DIR}")

# --- glm ------------------------------------------------------------------------------------
find_path(EF_HOST_GLM glm/glm.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT EF_HOST_GLM)
  message(FATAL_ERROR "glm headers missing: apt-get install libglm-dev")
endif()
set(glm_view "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${glm_view}")
file(CREATE_LINK "${EF_HOST_GLM}/glm" "${glm_view}/glm" SYMBOLIC)
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${glm_view}")

# --- GLFW, WebGL 2, OpenAL: from the toolchain ------------------------------------------------
add_library(OpenGL::GL INTERFACE IMPORTED)
set_target_properties(OpenGL::GL PROPERTIES
  INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
add_library(glfw INTERFACE IMPORTED)
set_target_properties(glfw PROPERTIES INTERFACE_LINK_OPTIONS "-sUSE_GLFW=3")
set(OPENAL_LIBRARY "-lopenal")
set(OPENAL_INCLUDE_DIR "")

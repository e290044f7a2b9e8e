# The layers of the tree, held by the compiler and checked on every build.
#
# Include roots: each library sees the headers of its own folder at their usual paths
# ("engine/core/world.hpp") through an include root of its own in the build folder, a tree of
# links that only the targets linking it are given. A header of a layer or module that a target
# does not link is simply not there: an include that points up (or across) does not compile.
#
# The include check (cmake/check_layers.cmake) runs as part of every build that changes a
# checked file: it names a file whose include crosses a layer or a module boundary (finer than
# the roots: a sub-folder module such as render/gl inside render), and a relative include that
# leaves its folder ("../../game/names.hpp"), which no include root could stop.

# ef_include_root(TARGET DIR [RECURSE]): an include root for TARGET (PUBLIC: whoever links TARGET
# sees it) holding links to the headers of DIR (relative to the source tree; its sub-folders'
# too with RECURSE). Remade at every configure, so a removed header's link goes with it.
function(ef_include_root target dir)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  if("RECURSE" IN_LIST ARGN)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.hpp)
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.hpp)
  endif()
  get_property(made GLOBAL PROPERTY EF_ROOT_${target})
  if(NOT made)
    file(REMOVE_RECURSE ${root})
    set_property(GLOBAL PROPERTY EF_ROOT_${target} TRUE)
  endif()
  foreach(h ${headers})
    get_filename_component(folder ${root}/${h} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${h} ${root}/${h} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# ef_check_includes(WHAT DIR ALLOWED [RECURSE]): notes that a source of DIR may include project
# headers only from folders of ALLOWED. An entry of ALLOWED is a folder ("engine/core": that
# folder only) or a prefix ("engine/*": every folder under engine/). Only DIR itself is read
# unless RECURSE is given (an engine module's sub-folders are modules of their own). WHAT names
# the checked code in the message. ef_layer_check() turns the notes into the build's check.
function(ef_check_includes what dir allowed)
  if("RECURSE" IN_LIST ARGN)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
    set(recurse RECURSE)
  else()
    file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
    set(recurse ONE)
  endif()
  string(REPLACE ";" "," allowed_list "${allowed}")
  set_property(GLOBAL APPEND PROPERTY EF_LAYER_RULES "${what}|${dir}|${allowed_list}|${recurse}")
  set_property(GLOBAL APPEND PROPERTY EF_LAYER_FILES ${files})
endfunction()

# ef_layer_check(): the target `layer_check` (part of every build) that runs the check whenever a
# checked file, the rules or the checker change.
function(ef_layer_check)
  get_property(rules GLOBAL PROPERTY EF_LAYER_RULES)
  get_property(files GLOBAL PROPERTY EF_LAYER_FILES)
  set(rules_file ${CMAKE_BINARY_DIR}/layer_rules.txt)
  string(REPLACE ";" "\n" text "${rules}")
  file(CONFIGURE OUTPUT ${rules_file} CONTENT "${text}\n" @ONLY)
  set(stamp ${CMAKE_BINARY_DIR}/layer_check.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DRULES=${rules_file} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${files} ${rules_file} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking the layers' includes"
    VERBATIM)
  add_custom_target(layer_check ALL DEPENDS ${stamp})
endfunction()

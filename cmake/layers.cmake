# The layers of the tree, checked when the build is configured.

# ef_check_includes(WHAT DIR ALLOWED [RECURSE]): fails the configure step when a source of DIR
# includes a project header from a folder outside ALLOWED. An entry of ALLOWED is a folder
# ("engine/core": that folder only) or a prefix ("engine/*": every folder under engine/). Only
# DIR itself is read unless RECURSE is given (an engine module's sub-folders are modules of
# their own). WHAT names the checked code in the message.
function(ef_check_includes what dir allowed)
  if("RECURSE" IN_LIST ARGN)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
  else()
    file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
  endif()
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" inc "${line}")
      get_filename_component(folder "${inc}" DIRECTORY)
      set(ok FALSE)
      foreach(entry ${allowed})
        if(entry MATCHES "^(.*)/\\*$")
          string(LENGTH "${CMAKE_MATCH_1}/" n)
          string(SUBSTRING "${folder}/" 0 ${n} head)
          if(head STREQUAL "${CMAKE_MATCH_1}/")
            set(ok TRUE)
          endif()
        elseif(folder STREQUAL entry)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
        message(FATAL_ERROR "${rel} includes \"${inc}\", which ${what} may not use (it may use: ${allowed})")
      endif()
    endforeach()
  endforeach()
endfunction()

# Each layer sees only the folders of the layers below it: a target's include
# root is a folder of its own in the build tree holding links to its source
# folders, handed on to what links it. So a core file that includes a
# command or window header fails to build.
#
# korvala_include_root(target folder...)
function(korvala_include_root target)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC COPY_ON_ERROR)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# velmora_add_existing_subdirs(a b c): adds those sub-folders that already hold a CMakeLists.txt.
macro(velmora_add_existing_subdirs)
  foreach(_sub ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_sub}/CMakeLists.txt)
      add_subdirectory(${_sub})
    endif()
  endforeach()
endmacro()

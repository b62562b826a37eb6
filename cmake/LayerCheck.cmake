# Every include and every link points down the layers: core → audio → reading → documents,
# timeservices, dialogs → app. Inside app the same holds: the desktop adapters (app/desktop) → what
# the parts see of the window (app/ui: views, the window's narrow interface, the editor) → the
# parts (app/parts) → the window itself (app/window) → the composition (app/); so no part can see
# the window. The command-line program (app/say) stands beside the desktop adapters. A header of a layer above (or of a sibling among the three on rank 3)
# may not be included, however the include is spelt ("layer/…", <layer/…>, "../../layer/…"), and a
# library of a layer may not link a library of a layer above it or of a sibling. Configuring fails
# and names the offending line or link. The check proves on every configure, on a small tree of its
# own, that it refuses each of these spellings.
set(VELMORA_LAYERS core audio reading documents timeservices dialogs app)
set(_velmora_rank_core 0)
set(_velmora_rank_audio 1)
set(_velmora_rank_reading 2)
set(_velmora_rank_documents 3)
set(_velmora_rank_timeservices 3)
set(_velmora_rank_dialogs 3)
set(_velmora_rank_app/desktop 4)
set(_velmora_rank_app/say 4)
set(_velmora_rank_app/ui 5)
set(_velmora_rank_app/parts 6)
set(_velmora_rank_app/window 7)
set(_velmora_rank_app 8)

# The layer a path inside root belongs to (its first folder), or "" outside every layer.
function(_velmora_layer_of root path out)
  set(${out} "" PARENT_SCOPE)
  cmake_path(IS_PREFIX root "${path}" NORMALIZE inside)
  if(NOT inside)
    return()
  endif()
  file(RELATIVE_PATH rel "${root}" "${path}")
  string(REGEX MATCH "^[^/]+" first "${rel}")
  string(REGEX MATCH "^[^/]+/[^/]+" second "${rel}")
  if(second AND DEFINED _velmora_rank_${second} AND IS_DIRECTORY "${root}/${second}")
    set(${out} ${second} PARENT_SCOPE)
  elseif(first AND DEFINED _velmora_rank_${first})
    set(${out} ${first} PARENT_SCOPE)
  endif()
endfunction()

# The layer an include names: resolved beside the including file first (the compiler's own order for
# quoted includes), then against the project's root, the only include folder the layers share.
function(_velmora_included_layer root source included out)
  cmake_path(GET source PARENT_PATH dir)
  cmake_path(APPEND dir "${included}" OUTPUT_VARIABLE beside)
  cmake_path(NORMAL_PATH beside)
  if(EXISTS "${beside}" OR included MATCHES "^\\.\\./")
    _velmora_layer_of("${root}" "${beside}" layer)
  else()
    cmake_path(APPEND root "${included}" OUTPUT_VARIABLE from_root)
    cmake_path(NORMAL_PATH from_root)
    _velmora_layer_of("${root}" "${from_root}" layer)
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

function(_velmora_below from to out)
  if(to STREQUAL from OR _velmora_rank_${to} LESS _velmora_rank_${from})
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Includes under root that run up or across the layers, as "file: line" entries.
function(velmora_include_problems root out)
  set(problems "")
  foreach(layer IN LISTS VELMORA_LAYERS)
    file(GLOB_RECURSE sources ${root}/${layer}/*.h ${root}/${layer}/*.cpp)
    foreach(source IN LISTS sources)
      _velmora_layer_of("${root}" "${source}" from)
      file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" included "${line}")
        _velmora_included_layer("${root}" "${source}" "${included}" target)
        if(NOT target)
          continue()
        endif()
        _velmora_below(${from} ${target} ok)
        if(NOT ok)
          file(RELATIVE_PATH rel ${root} ${source})
          list(APPEND problems "${rel}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

function(_velmora_targets_of dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _velmora_targets_of(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# Links of the targets made under root that run up or across the layers, as "a -> b" entries.
# Only direct links are looked at: a link that is allowed at every step is allowed as a whole.
function(velmora_link_problems root out)
  _velmora_targets_of(${root} targets)
  set(problems "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    _velmora_layer_of("${root}" "${dir}" layer)
    if(NOT layer)
      continue()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(NOT lib OR NOT TARGET "${lib}")
        continue()
      endif()
      get_target_property(aliased ${lib} ALIASED_TARGET)
      if(aliased)
        set(lib ${aliased})
      endif()
      get_target_property(imported ${lib} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(lib_dir ${lib} SOURCE_DIR)
      _velmora_layer_of("${root}" "${lib_dir}" lib_layer)
      if(NOT lib_layer)
        continue()
      endif()
      _velmora_below(${layer} ${lib_layer} ok)
      if(NOT ok)
        list(APPEND problems "${target} (${layer}) -> ${lib} (${lib_layer})")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES problems)
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# The check refuses each way of reaching up: a relative include, an angle-bracket include, a plain
# one, and a link to a higher library. Run on a tree of its own in the build folder; a check that
# stopped seeing one of them stops the configure.
function(_velmora_layer_check_selftest)
  set(tree ${CMAKE_BINARY_DIR}/layer-check-selftest)
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/documents/files/Text.h "#pragma once\n")
  file(WRITE ${tree}/core/Base.h "#pragma once\n")
  file(WRITE ${tree}/reading/deep/Relative.cpp "#include \"../../documents/files/Text.h\"\n")
  file(WRITE ${tree}/reading/Angle.cpp "#include <documents/files/Text.h>\n")
  file(WRITE ${tree}/reading/Plain.h "#include \"documents/files/Text.h\"\n")
  file(WRITE ${tree}/reading/Fine.cpp
    "#include \"core/Base.h\"\n#include <QString>\n#include \"Plain.h\"\n#include \"../core/Base.h\"\n")
  file(WRITE ${tree}/documents/Sibling.cpp "#include <dialogs/Box.h>\n")
  # Inside app: a part may see the views, never the window.
  file(WRITE ${tree}/app/window/Window.h "#pragma once\n")
  file(WRITE ${tree}/app/ui/View.h "#pragma once\n")
  file(WRITE ${tree}/app/parts/Part.cpp "#include \"app/ui/View.h\"\n#include \"../window/Window.h\"\n")
  velmora_include_problems(${tree} found)
  set(expected "reading/deep/Relative.cpp" "reading/Angle.cpp" "reading/Plain.h" "documents/Sibling.cpp"
    "app/parts/Part.cpp")
  list(LENGTH found count)
  list(LENGTH expected wanted)
  if(NOT count EQUAL wanted)
    message(FATAL_ERROR "The layer check's own test: expected ${wanted} refused includes, got:\n  ${found}")
  endif()
  foreach(file IN LISTS expected)
    if(NOT found MATCHES "${file}: ")
      message(FATAL_ERROR "The layer check's own test: the include of ${file} was not refused")
    endif()
  endforeach()

  # Links need targets, which only a project of their own can make.
  file(WRITE ${tree}/links/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\nproject(LayerLinks LANGUAGES NONE)\n"
    "include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayerCheck.cmake)\n"
    "add_subdirectory(core)\nadd_subdirectory(reading)\nadd_subdirectory(documents)\n"
    "target_link_libraries(low INTERFACE high)\n"
    "velmora_link_problems(\${PROJECT_SOURCE_DIR} found)\nmessage(STATUS \"found: \${found}\")\n")
  file(WRITE ${tree}/links/core/CMakeLists.txt "add_library(base INTERFACE)\n")
  file(WRITE ${tree}/links/reading/CMakeLists.txt
    "add_library(low INTERFACE)\ntarget_link_libraries(low INTERFACE base)\n")
  file(WRITE ${tree}/links/documents/CMakeLists.txt
    "add_library(high INTERFACE)\nadd_library(velmora::high ALIAS high)\n"
    "target_link_libraries(high INTERFACE low base)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree}/links -B ${tree}/links-build
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT output MATCHES "found: low \\(reading\\) -> high \\(documents\\)\n")
    message(FATAL_ERROR "The layer check's own test: the link from reading up to documents was not "
      "the one refused:\n${output}")
  endif()
  file(REMOVE_RECURSE ${tree})
endfunction()

function(velmora_check_layers)
  _velmora_layer_check_selftest()
  velmora_include_problems(${PROJECT_SOURCE_DIR} includes)
  velmora_link_problems(${PROJECT_SOURCE_DIR} links)
  set(problems ${includes} ${links})
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Includes or links that run up or across the layers:\n  ${text}")
  endif()
endfunction()

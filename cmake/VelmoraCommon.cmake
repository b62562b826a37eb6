# Compile settings shared by every target of the project.
add_library(velmora_common INTERFACE)
target_compile_features(velmora_common INTERFACE cxx_std_20)
target_compile_options(velmora_common INTERFACE -Wall -Wextra -pedantic)
target_compile_definitions(velmora_common INTERFACE QT_NO_KEYWORDS QT_NO_FOREACH QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII)
if(VELMORA_SANITIZE)
  target_compile_options(velmora_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(velmora_common INTERFACE -fsanitize=address,undefined)
endif()

set(VELMORA_CORE_LIBRARIES "" CACHE INTERNAL "Libraries that must not link Qt Widgets or Gui")

# velmora_core_library(name SOURCES...): a logic library (Qt Core and friends only).
function(velmora_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC velmora_common)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set(VELMORA_CORE_LIBRARIES ${VELMORA_CORE_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# velmora_ui_library(name SOURCES...): windows and widget glue.
function(velmora_ui_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC velmora_common Qt6::Widgets)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# velmora_test(name [GUI] SOURCES... [LIBS libs...] [TIMEOUT s] [LABELS l...]): a GoogleTest
# executable registered with CTest. GUI tests get a QApplication (offscreen), others a
# QCoreApplication.
function(velmora_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(T_GUI)
    add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:velmora_testmain_gui>)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  else()
    add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:velmora_testmain_core>)
  endif()
  target_link_libraries(${name} PRIVATE velmora_common velmora_testdoubles ${T_LIBS} GTest::gtest Qt6::Test)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/bin)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  # 77: the test program's way of saying that it could not run (no sound server).
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} SKIP_RETURN_CODE 77
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMORA_BUILD_DIR=${PROJECT_BINARY_DIR}")
  if(${name} IN_LIST VELMORA_SHARED_SOUND_TESTS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK shared_sound_server)
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

function(_velmora_collect_links target out)
  set(result "")
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs ilibs)
    if(NOT lib OR lib MATCHES "-NOTFOUND$")
      continue()
    endif()
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    list(APPEND result ${lib})
    if(TARGET ${lib} AND NOT lib MATCHES "^Qt6::")
      get_target_property(imported ${lib} IMPORTED)
      if(NOT imported)
        _velmora_collect_links(${lib} sub)
        list(APPEND result ${sub})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(velmora_check_no_widgets)
  foreach(target IN LISTS ARGN)
    _velmora_collect_links(${target} links)
    foreach(lib IN LISTS links)
      if(lib MATCHES "^Qt6::(Widgets|Gui|OpenGL|OpenGLWidgets)$")
        message(FATAL_ERROR "${target} is a logic library but links ${lib}")
      endif()
    endforeach()
  endforeach()
endfunction()

# velmora_lazy_library(target PREFIX define): target compiles against the headers of the pkg-config
# module PREFIX (found with pkg_check_modules) without linking it, and gets its SONAME as the string
# <define>, for LazyLibrary to load it on first use.
function(velmora_lazy_library target prefix define)
  target_include_directories(${target} PRIVATE ${${prefix}_INCLUDE_DIRS})
  list(GET ${prefix}_LINK_LIBRARIES 0 _file)
  execute_process(COMMAND objdump -p ${_file} OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc)
  string(REGEX MATCH "SONAME +([^\n ]+)" _match "${_dump}")
  if(NOT _rc EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "no SONAME found in ${_file}")
  endif()
  target_compile_definitions(${target} PRIVATE ${define}="${CMAKE_MATCH_1}")
endfunction()

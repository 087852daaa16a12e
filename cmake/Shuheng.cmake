# Warnings apply to our own targets only; Qt's and libxlsxwriter's headers come in as system headers.
function(shuheng_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(SHUHENG_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A library's sources compiled in batches of eight, one compiler run each: the Qt headers, most
# of what a source file costs, are parsed once a batch, and the inline code they hold is
# compiled once. File-local names must then differ between the files of one library.
# -DSHUHENG_UNITY_BUILD=OFF compiles every file on its own (each file's includes checked alone).
option(SHUHENG_UNITY_BUILD "Compile each library's sources in batches" ON)
function(shuheng_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${SHUHENG_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# One static library per source folder: every .cpp/.h directly in the folder belongs to it.
#   shuheng_library(<name> DEPS <targets...>)
function(shuheng_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose first sources have not landed yet still gives a target to link against.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  shuheng_warnings(${name})
  shuheng_unity(${name})
endfunction()

# Test code at -Og, whatever the build's level: a test file's compile is mostly the parsing of
# the Qt headers, and its run time is spent in the libraries, which keep their level; -Og
# compiles a third faster than -O2 (with the sanitizers, -O1) and keeps the warnings that need
# the optimiser's flow analysis.
function(shuheng_test_code target)
  target_compile_options(${target} PRIVATE -Og)
endfunction()

# A Qt Test executable registered with CTest, run offscreen.
#   shuheng_test(<name> SOURCES <files...> DEPS <targets...>)
function(shuheng_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE test_support Qt6::Test ${ARG_DEPS})
  # The lock sentinel (tests/support/lock_sentinel.h) in every test program.
  target_link_options(${name} PRIVATE "LINKER:--undefined=shuheng_lock_sentinel")
  shuheng_warnings(${name})
  shuheng_test_code(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}.config"
    TIMEOUT 600)
endfunction()

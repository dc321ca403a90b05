# Precompiled headers. Most sources open with the standard library, wxBase
# and, in the tests, GoogleTest; parsing those is most of a small source's
# compile time. Two headers are precompiled once each and reused by every
# target whose usage requirements match: the programs' one (the standard
# library and wxBase) and the tests' one (the same and GoogleTest). A target
# picks its header by what it links, so no subfolder has to name one.
# Include it after drovik_wxbase is defined and before the subfolders (a
# target takes its compiler launcher when it is created); call
# drovik_precompile_headers() after them.
option(DROVIK_PCH "Precompile the standard library's, wxBase's and GoogleTest's headers" ON)

# ccache caches a source that uses a precompiled header only when it is told
# not to look into the header's macros and timestamps; a build configured with
# CMAKE_CXX_COMPILER_LAUNCHER=ccache gets that here, not from each developer.
if(DROVIK_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

set(DROVIK_PCH_PROGRAMS
  <algorithm> <atomic> <chrono> <condition_variable> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <fstream> <functional> <map> <memory> <mutex>
  <optional> <sstream> <string> <thread> <utility> <vector>
  <wx/app.h> <wx/event.h> <wx/evtloop.h> <wx/log.h> <wx/string.h> <wx/timer.h>)
set(DROVIK_PCH_TESTS ${DROVIK_PCH_PROGRAMS} <gtest/gtest.h>)

# The flags a header is built with must be the flags of the sources that use
# it: clang refuses a header built with other options, g++ silently parses
# the sources in full (-Winvalid-pch says so). Clang stamps the header with
# its build time unless told not to, which defeats ccache.
function(drovik_pch_flags target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  endif()
endfunction()

if(DROVIK_PCH)
  # The headers' own targets: objects of an empty source, never linked.
  set(anchor ${PROJECT_BINARY_DIR}/drovik_pch_anchor.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// The precompiled headers' own source.\n")
  add_library(drovik_pch_programs OBJECT ${anchor})
  target_link_libraries(drovik_pch_programs PRIVATE drovik_wxbase)
  target_precompile_headers(drovik_pch_programs PRIVATE ${DROVIK_PCH_PROGRAMS})
  drovik_pch_flags(drovik_pch_programs)
  if(DROVIK_TESTS)
    find_package(GTest REQUIRED)
    add_library(drovik_pch_tests OBJECT ${anchor})
    target_link_libraries(drovik_pch_tests PRIVATE drovik_wxbase GTest::gtest)
    target_precompile_headers(drovik_pch_tests PRIVATE ${DROVIK_PCH_TESTS})
    # The tests' sources are built with their own flags (tests/CMakeLists.txt).
    target_compile_options(drovik_pch_tests PRIVATE ${DROVIK_TEST_CODE_FLAGS})
    drovik_pch_flags(drovik_pch_tests)
  endif()
endif()

# Whether TARGET's own sources see the usage requirements of one of WANTED:
# through its own link libraries, then through their interfaces. A static
# library's private dependency ($<LINK_ONLY:...>) passes on no compile flags.
function(drovik_pch_sees target out)
  set(wanted ${ARGN})
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen "")
  while(queue)
    list(POP_FRONT queue item)
    if(NOT item OR item MATCHES "^\\$<" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item IN_LIST wanted)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${item})
      get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND queue ${next})
      endif()
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(drovik_pch_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    drovik_pch_targets(${subdir} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every target that compiles C++ against wxBase reuses one of the two headers;
# the rest (the image generator, the images' objects) parse what they include.
function(drovik_precompile_headers)
  if(NOT DROVIK_PCH)
    return()
  endif()
  drovik_pch_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^drovik_pch_")
      continue()
    endif()
    drovik_pch_sees(${target} wx drovik_wxbase drovik_wxgui)
    if(NOT wx)
      continue()
    endif()
    drovik_pch_sees(${target} gtest GTest::gtest GTest::GTest GTest::gtest_main GTest::Main)
    # The tests' folder has flags of its own, which the programs' header was
    # not built with: its few helper programs parse what they include.
    get_target_property(dir ${target} SOURCE_DIR)
    if(NOT gtest AND dir MATCHES "^${PROJECT_SOURCE_DIR}/tests(/|$)")
      continue()
    endif()
    if(gtest)
      target_precompile_headers(${target} REUSE_FROM drovik_pch_tests)
    else()
      target_precompile_headers(${target} REUSE_FROM drovik_pch_programs)
    endif()
    drovik_pch_flags(${target})
  endforeach()
endfunction()

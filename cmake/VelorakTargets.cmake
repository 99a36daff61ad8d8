# Shared compile settings and helpers for Velorak's targets.

# Sanitizers and the like apply to everything we compile (our code and the tests).
if(VELORAK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VELORAK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Warnings on our own code; errors with VELORAK_WERROR (the Makefile and CI turn it on). Never
# -ffast-math or -march=native: the ride must give the same frames on every machine.
function(velorak_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VELORAK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O3 reports -Wrestrict inside libstdc++'s own std::string code (a known false
  # positive); it would fail Release builds of code that does nothing wrong.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# velorak_library(NAME DIRS dir... [DEPS ...] [PRIVATE_DEPS ...]): a static library from every
# .cpp under the DIRS; DEPS are linked publicly, PRIVATE_DEPS only for its own code.
function(velorak_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND sources ${dir_sources})
  endforeach()
  list(REMOVE_DUPLICATES sources)
  if(NOT sources)
    # A module that has no code yet still links.
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_placeholder.cpp")
    file(WRITE "${placeholder}" "namespace { [[maybe_unused]] int placeholder; }\n")
    set(sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources})
  velorak_warnings(${name})
  target_include_directories(${name} PUBLIC ${ARG_DIRS} ${VELORAK_GENERATED_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# velorak_test(MODULE [DEPS ...] [LABELS ...]): one GoogleTest executable from tests/MODULE/*.cpp,
# each test registered with CTest.
include(GoogleTest)
function(velorak_test module)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(exe ${module}_tests)
  string(REPLACE "/" "_" exe ${exe})
  add_executable(${exe} ${sources})
  velorak_warnings(${exe})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE
    VELORAK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELORAK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60)
  # List-valued properties do not survive gtest_discover_tests' PROPERTIES (each ';' splits them
  # into other properties), so they are set on the discovered tests by a script of our own that
  # ctest reads after the discovered list.
  set(properties "${CMAKE_CURRENT_BINARY_DIR}/${exe}_properties.cmake")
  file(WRITE "${properties}"
    "if(${exe}_TESTS)\n"
    "  set_tests_properties(\${${exe}_TESTS} PROPERTIES LABELS \"${module};${ARG_LABELS}\"\n"
    "    ENVIRONMENT \"SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties}")
endfunction()

# velorak_tool(NAME SOURCES... DEPS ...): a command-line program.
function(velorak_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  velorak_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

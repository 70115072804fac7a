set(MORV_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# Headers generated at configure time (basictools/testing/SourceRoot.h).
set(MORV_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file(${CMAKE_CURRENT_LIST_DIR}/../basictools/testing/SourceRoot.h.in
               ${MORV_GENERATED_DIR}/basictools/testing/SourceRoot.h @ONLY)

# The options every test program's own sources compile with.
function(_morv_test_program_options target)
  # The code under test keeps the sanitizer build's -O1; the test programs'
  # own sources, mostly assertions, compile in half the time without it.
  morv_sanitize_unoptimized(${target})
  # Test files compile in batches like the libraries (file-scope names are
  # unique per program). In a batch a test file is an included file, where GCC
  # takes a TEST_F class deriving from a fixture in an anonymous namespace for
  # a header's class with internal-linkage parts: a false alarm here.
  if(MORV_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

set(MORV_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h> <algorithm> <array> <atomic> <chrono> <cmath> <cstdint>
  <cstring> <functional> <map> <memory> <mutex> <optional> <set> <string> <string_view>
  <thread> <unordered_map> <utility> <vector>)

# morv_add_test_pch_hosts()
# The test programs share two precompiled headers instead of compiling one
# each: the test framework (morv_test_pch), and the test framework with
# JUCE's GUI (morv_test_juce_pch, for the editor's tests). Each is built by a
# small program of its own that has only the definitions every user has too:
# GCC refuses a header precompiled with a macro its user lacks (-Winvalid-pch
# makes that an error, so a mismatch never passes silently).
function(morv_add_test_pch_hosts)
  if(NOT MORV_BUILD_TESTS OR NOT MORV_PCH)
    return()
  endif()
  # Static libraries, so that the test programs wait for the headers only,
  # not for JUCE to be built and linked; compiled as the programs are (GCC
  # also refuses a header precompiled for other code models).
  set(source "${MORV_GENERATED_DIR}/TestPchHost.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Builds the test programs' precompiled header.\n")
  add_library(morv_test_pch STATIC "${source}")
  target_link_libraries(morv_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(morv_test_pch PRIVATE ${MORV_TEST_PCH_HEADERS})
  add_library(morv_test_juce_pch STATIC "${source}")
  target_link_libraries(morv_test_juce_pch PRIVATE GTest::gtest GTest::gmock morv_juce)
  target_precompile_headers(morv_test_juce_pch PRIVATE ${MORV_TEST_PCH_HEADERS}
    ${MORV_GUI_PCH_HEADERS})
  foreach(host IN ITEMS morv_test_pch morv_test_juce_pch)
    _morv_test_program_options(${host})
    target_compile_options(${host} PRIVATE -fPIE)
    set_target_properties(${host} PROPERTIES UNITY_BUILD OFF POSITION_INDEPENDENT_CODE OFF)
  endforeach()
endfunction()

# morv_add_tests(<name> SOURCES <files...> LIBRARIES <libs...> [JUCE_GUI]
#                [ISOLATED <Suite.Test regexes...>] [LONG <Suite.Test regexes...>]
#                [LONG_SUITES <suites...>] [ALONE_SUITES <suites...>] [DISPLAY_SUITES <suites...>]
#                [WINDOW_MANAGER_SUITES <suites...>] [SPLIT_SUITES <Suite=n...>]
#                [SUITES_PER_PROCESS <n>])
# One test executable per library folder. Under ctest a few consecutive test
# suites share a process (MorvSuiteTests.cmake); a test matching an ISOLATED
# pattern gets a process to itself (it needs a fresh process, or leaves
# process-wide state behind). A test matching a LONG pattern (many seconds)
# gets one too, started before the rest: the long ones run side by side
# instead of ending the run alone. A suite in LONG_SUITES gets a process of
# its own and is started first as well; one in ALONE_SUITES gets a process
# of its own; one in DISPLAY_SUITES (it drives or reads the shared display's
# keyboard focus or pointer) gets one and a virtual display of its own. A
# display suite also in WINDOW_MANAGER_SUITES (the keyboard focus is what it
# tests) runs once more under each window manager, openbox and fluxbox, as
# on a musician's desktop: the entries <Suite>@openbox and <Suite>@fluxbox.
# SPLIT_SUITES Suite=n cuts such a suite of minutes into n entries of its
# consecutive tests, each as the suite's kind would be.
# SUITES_PER_PROCESS 1 gives each suite a process of its own,
# for programs whose suites leave process-wide state behind.
# JUCE_GUI: the program's sources include JUCE (the precompiled test framework
# then comes with JUCE's GUI modules, the signals and the JSON reader).
function(morv_add_tests name)
  if(NOT MORV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "JUCE_GUI" "SUITES_PER_PROCESS" "SOURCES;LIBRARIES;ISOLATED;LONG;LONG_SUITES;ALONE_SUITES;DISPLAY_SUITES;WINDOW_MANAGER_SUITES;SPLIT_SUITES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # A test batch of 64 files already takes 3.6 GB to compile.
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 64)
  # Each test program's runtime folder is its own (ProcessRuntimeFolder.cpp).
  set(runtime_folder "${PROJECT_SOURCE_DIR}/basictools/testing/fixtures/ProcessRuntimeFolder.cpp")
  target_sources(${name} PRIVATE "${runtime_folder}")
  set_source_files_properties("${runtime_folder}" TARGET_DIRECTORY ${name}
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${MORV_GENERATED_DIR})
  _morv_test_program_options(${name})
  # The sanitizers' records of each checked operation hold pointers: a
  # position-independent program relocates millions of them at every start,
  # a large share of a short suite's process. The libraries stay PIC.
  # ThreadSanitizer maps its shadow memory around a position-independent
  # program.
  if(NOT MORV_TSAN)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  if(MORV_PCH)
    if(ARG_JUCE_GUI)
      target_precompile_headers(${name} REUSE_FROM morv_test_juce_pch)
    else()
      target_precompile_headers(${name} REUSE_FROM morv_test_pch)
    endif()
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:${name}> -DCTEST_FILE=${ctest_file}
            "-DISOLATED=${ARG_ISOLATED}" "-DLONG=${ARG_LONG}" "-DLONG_SUITES=${ARG_LONG_SUITES}"
            "-DALONE_SUITES=${ARG_ALONE_SUITES}" "-DDISPLAY_SUITES=${ARG_DISPLAY_SUITES}"
            "-DWINDOW_MANAGER_SUITES=${ARG_WINDOW_MANAGER_SUITES}" "-DSPLIT_SUITES=${ARG_SPLIT_SUITES}"
            "-DSUITES_PER_PROCESS=${ARG_SUITES_PER_PROCESS}"
            -P ${MORV_CMAKE_DIR}/MorvSuiteTests.cmake
    VERBATIM)
  # A test program not built yet shows as one failing test, not a ctest error.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# morv_sanitize_unoptimized(<target>)
# The sanitizer build compiles the project's code at -O1 so that the engine's
# and the bridge's tests run in reasonable time. The editor library does
# little work per test but is template-heavy (signal adapters, parameter
# bindings): without optimising it compiles in a third less time.
# The fuzzing build keeps -O1 throughout: its runs are counted in inputs a
# second.
function(morv_sanitize_unoptimized target)
  if(MORV_SANITIZE AND NOT MORV_FUZZ)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# morv_add_sanitizer_options()
# Called once every target is defined: every program of the tree takes the
# address sanitizer's defaults of cmake/SanitizerOptions.cpp (a program's
# own definition overrides the runtime's; from a library it would not).
function(morv_add_sanitizer_options)
  set(source "${PROJECT_SOURCE_DIR}/cmake/SanitizerOptions.cpp")
  _morv_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE "${source}")
      set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# morv_bench_program(<targets...>): programs that doc/performance.md names,
# which the target morv_benchmarks (scripts/demo builds it) builds together.
function(morv_bench_program)
  set_property(GLOBAL APPEND PROPERTY MORV_BENCH_PROGRAMS ${ARGN})
endfunction()

# The target morv_benchmarks over every program given to morv_bench_program;
# the top level calls it once all are defined.
function(morv_add_bench_target)
  get_property(programs GLOBAL PROPERTY MORV_BENCH_PROGRAMS)
  if(programs)
    add_custom_target(morv_benchmarks)
    add_dependencies(morv_benchmarks ${programs})
  endif()
endfunction()

# morv_add_bench(<name> SOURCES <files...> LIBRARIES <libs...>)
function(morv_add_bench name)
  if(NOT MORV_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  # Batched like the test programs (file-scope names are unique per program).
  add_executable(${name} ${ARG_SOURCES})
  morv_bench_program(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} benchmark::benchmark benchmark::benchmark_main)
  # Speed is measured in the Release build; the sanitizer build only checks
  # that the benchmarks compile and link, so their own sources skip -O1 like
  # the test programs' (the code they time keeps it).
  morv_sanitize_unoptimized(${name})
endfunction()

# morv_add_module_library(<name> LIBRARIES <libs...> [TEST_LIBRARIES <libs...>]
#                         [LONG_TESTS <Suite.Test regexes...>])
# A static library of every non-test source in the calling folder (recursive),
# with a test executable of its *Test.cpp files when there are any
# (LONG_TESTS: morv_add_tests' LONG).
function(morv_add_module_library name)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;TEST_LIBRARIES;LONG_TESTS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "((Test|Bench)\\.cpp|/bench/.*|/fixtures/.*)$")
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} INTERFACE)
  endif()
  if(sources)
    target_link_libraries(${name} PUBLIC ${ARG_LIBRARIES})
  else()
    target_link_libraries(${name} INTERFACE ${ARG_LIBRARIES})
  endif()
  if(tests)
    morv_add_tests(${name}_tests SOURCES ${tests} LIBRARIES ${name} ${ARG_TEST_LIBRARIES}
                   LONG ${ARG_LONG_TESTS})
  endif()
endfunction()

# Writes the ctest entries of one test executable. Suites share processes:
# consecutive suites run in one process, up to SUITES_PER_PROCESS of them
# (8 unless given; a test program under the sanitizers takes about a second
# to start and to check for leaks at exit, often longer than the suite
# itself; 1 for programs whose suites leave process-wide state behind); the entry is
# named after its suites, joined by '+', so `ctest -R <Suite>` still finds
# it. A test named in ISOLATED (it leaves process-wide state behind, or needs
# a fresh process) or in LONG (many seconds, which ctest starts first: a
# fresh clone has no timings from an earlier run to order by) gets a process
# of its own. A suite named in LONG_SUITES (one of many seconds whose tests
# share a slow set-up) keeps a process of its own and is started first too;
# one in ALONE_SUITES keeps a process of its own (a run of its own selects
# it alone); one in DISPLAY_SUITES drives or reads what the display all
# tests share holds for all of them (the keyboard focus, which any other
# test's window may take, and the pointer, which another test may move over
# its window): it keeps a process of its own and runs on a virtual display
# of its own (scripts/with-display), beside the other tests; one also in
# WINDOW_MANAGER_SUITES runs once more under each window manager (openbox,
# fluxbox) on a display of its own, as <Suite>@<manager>. A suite named
# in SPLIT_SUITES as <Suite>=<n> (one of those three kinds that runs for
# minutes) is cut into n entries of consecutive tests, <Suite>-1 ... <Suite>-n,
# each with the kind's process, display and start: on a loaded machine no
# entry then runs into ctest's time-out. Each entry gets
# a machine-wide data folder of its own under the build tree
# (XDG_DATA_DIRS), so no test reads or writes the machine's. Run after each
# link:
#   cmake -DEXECUTABLE=<path> -DCTEST_FILE=<path> -DISOLATED=<a;b> -DLONG=<c;d> -DLONG_SUITES=<e;f>
#         -DALONE_SUITES=<g;h> -DDISPLAY_SUITES=<i;j> [-DWINDOW_MANAGER_SUITES=<i>]
#         [-DSPLIT_SUITES=<k=n;l=m>]
#         [-DSUITES_PER_PROCESS=<n>] -P MorvSuiteTests.cmake
if(NOT SUITES_PER_PROCESS)
  set(SUITES_PER_PROCESS 8)
endif()
execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  # Parameter comments follow a '#'.
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^ ")
    string(STRIP "${line}" name)
    list(APPEND "tests_${suite}" "${suite}${name}")
  else()
    set(suite "${line}")
    list(APPEND suites "${suite}")
  endif()
endforeach()

# Each entry carries its program's name as its label: ctest -L core_tests
# runs one program's entries.
get_filename_component(program "${EXECUTABLE}" NAME)
get_filename_component(machine_data "${CTEST_FILE}" DIRECTORY)
set(machine_data "${machine_data}/machine-data")
set(script "")
# Appends the entry name running the executable with filter.
# A display suite's entry starts a display of its own.
get_filename_component(with_display "${CMAKE_CURRENT_LIST_DIR}/../scripts/with-display" ABSOLUTE)
set(own_display "")
macro(add_entry name filter)
  string(MD5 folder "${name}")
  string(SUBSTRING "${folder}" 0 16 folder)
  string(APPEND script "add_test([==[${name}]==] ${own_display}[==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[XDG_DATA_DIRS=${machine_data}/${folder}]==]"
         " LABELS [==[${program}]==])\n")
endmacro()
set(group_labels "")
set(group_filters "")
# Writes one entry for the suites gathered so far.
macro(flush_group)
  if(group_labels)
    list(JOIN group_labels "+" name)
    list(JOIN group_filters ":" filter)
    add_entry("${name}" "${filter}")
    set(group_labels "")
    set(group_filters "")
  endif()
endmacro()

foreach(suite IN LISTS suites)
  set(shared "")
  foreach(test IN LISTS "tests_${suite}")
    set(alone FALSE)
    foreach(pattern IN LISTS ISOLATED)
      if(test MATCHES "^${pattern}$")
        set(alone TRUE)
      endif()
    endforeach()
    set(long FALSE)
    foreach(pattern IN LISTS LONG)
      if(test MATCHES "^${pattern}$")
        set(long TRUE)
      endif()
    endforeach()
    if(alone OR long)
      add_entry("${test}" "${test}")
      if(long)
        string(APPEND script "set_tests_properties([==[${test}]==] PROPERTIES COST 1000)\n")
      endif()
    else()
      list(APPEND shared "${test}")
    endif()
  endforeach()
  if(shared)
    list(LENGTH shared shared_count)
    list(LENGTH "tests_${suite}" all_count)
    if(shared_count EQUAL all_count)
      set(filter "${suite}*")
    else()
      list(JOIN shared ":" filter)
    endif()
    string(REGEX REPLACE "\\.$" "" label "${suite}")
    list(FIND LONG_SUITES "${label}" long_suite)
    list(FIND ALONE_SUITES "${label}" alone_suite)
    list(FIND DISPLAY_SUITES "${label}" display_suite)
    if(NOT long_suite EQUAL -1 OR NOT alone_suite EQUAL -1 OR NOT display_suite EQUAL -1)
      if(NOT display_suite EQUAL -1)
        set(own_display "env -u DISPLAY [==[${with_display}]==] ")
      endif()
      set(parts 1)
      foreach(split IN LISTS SPLIT_SUITES)
        if(split MATCHES "^${label}=([0-9]+)$")
          set(parts "${CMAKE_MATCH_1}")
        endif()
      endforeach()
      set(entries "")
      if(parts GREATER 1)
        # Part i holds the tests from i * count / parts on.
        foreach(part RANGE 1 ${parts})
          math(EXPR first "(${part} - 1) * ${shared_count} / ${parts}")
          math(EXPR end "${part} * ${shared_count} / ${parts}")
          set(slice "")
          if(end GREATER first)
            math(EXPR last "${end} - 1")
            foreach(index RANGE ${first} ${last})
              list(GET shared ${index} test)
              list(APPEND slice "${test}")
            endforeach()
          endif()
          if(slice)
            list(JOIN slice ":" part_filter)
            add_entry("${label}-${part}" "${part_filter}")
            list(APPEND entries "${label}-${part}")
          endif()
        endforeach()
      else()
        add_entry("${label}" "${filter}")
        set(entries "${label}")
      endif()
      set(own_display "")
      list(FIND WINDOW_MANAGER_SUITES "${label}" managed_suite)
      if(NOT display_suite EQUAL -1 AND NOT managed_suite EQUAL -1)
        foreach(manager IN ITEMS openbox fluxbox)
          set(own_display "env -u DISPLAY [==[${with_display}]==] --wm ${manager} ")
          add_entry("${label}@${manager}" "${filter}")
          list(APPEND entries "${label}@${manager}")
        endforeach()
        set(own_display "")
      endif()
      foreach(entry IN LISTS entries)
        if(NOT long_suite EQUAL -1)
          string(APPEND script "set_tests_properties([==[${entry}]==] PROPERTIES COST 1000)\n")
        elseif(NOT display_suite EQUAL -1)
          # Started right after the long ones, so that a long display suite
          # does not end the run alone.
          string(APPEND script "set_tests_properties([==[${entry}]==] PROPERTIES COST 500)\n")
        endif()
      endforeach()
    else()
      list(APPEND group_labels "${label}")
      list(APPEND group_filters "${filter}")
      list(LENGTH group_labels group_size)
      if(group_size EQUAL SUITES_PER_PROCESS)
        flush_group()
      endif()
    endif()
  endif()
endforeach()
flush_group()
file(WRITE "${CTEST_FILE}" "${script}")

# The wrapper's and the UI library's code, built as one library per layer of
# cmake/Layers.txt: morv_model, morv_core, morv_toolkit and morv_editor, each
# linking only the layers below it. Each library keeps a folder per layer
# below its src/, so the sources are sorted by the folder entry they lie in,
# as scripts/check-layers places them for the includes.

set(MORV_LAYERS model core toolkit editor)
set(_morv_layer_map "${PROJECT_SOURCE_DIR}/cmake/Layers.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_morv_layer_map}")

file(STRINGS "${_morv_layer_map}" _morv_layer_lines)
set(MORV_LAYER_FOLDER_ENTRIES "")
foreach(line IN LISTS _morv_layer_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([a-z]+)[ \t]+([^ \t]+)$")
    message(FATAL_ERROR "cmake/Layers.txt: cannot read '${line}'")
  endif()
  set(layer "${CMAKE_MATCH_1}")
  set(path "${CMAKE_MATCH_2}")
  if(NOT path MATCHES "/$")
    message(FATAL_ERROR "cmake/Layers.txt: '${path}' is not a folder: a file lies in the folder of its layer")
  endif()
  list(APPEND MORV_LAYER_FOLDER_ENTRIES "${path}")
  set("MORV_LAYER_OF_FOLDER_${path}" "${layer}")
endforeach()

# morv_layer_of(<path below the project root> <variable>)
# The layer of the longest folder entry the path lies in, else empty.
function(morv_layer_of path variable)
  set(best "")
  set(best_length 0)
  foreach(folder IN LISTS MORV_LAYER_FOLDER_ENTRIES)
    string(LENGTH "${folder}" length)
    string(SUBSTRING "${path}" 0 ${length} start)
    if(start STREQUAL folder AND length GREATER best_length)
      set(best "${MORV_LAYER_OF_FOLDER_${folder}}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${variable} "${best}" PARENT_SCOPE)
endfunction()

# morv_sort_by_layer(<prefix> <files...>)
# Sets <prefix>_<layer> to the given files that lie in each layer.
function(morv_sort_by_layer prefix)
  foreach(layer IN LISTS MORV_LAYERS)
    set(sorted_${layer} "")
  endforeach()
  foreach(file IN LISTS ARGN)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${file}")
    morv_layer_of("${relative}" layer)
    if(NOT layer IN_LIST MORV_LAYERS)
      message(FATAL_ERROR "cmake/Layers.txt puts ${relative} in no library layer ('${layer}')")
    endif()
    list(APPEND sorted_${layer} "${file}")
  endforeach()
  foreach(layer IN LISTS MORV_LAYERS)
    set(${prefix}_${layer} "${sorted_${layer}}" PARENT_SCOPE)
  endforeach()
endfunction()

# morv_collect_layer_sources(<prefix> <folder> [EXCLUDE <regexes...>])
# Sets <prefix>_SOURCES and <prefix>_TESTS to every source below <folder> of
# the calling folder, however deep: the library sources and the *Test.cpp
# files. A file whose path matches an EXCLUDE regex builds elsewhere. Each
# lands in the library of the layer folder it lies in (morv_sort_by_layer).
macro(morv_collect_layer_sources prefix folder)
  cmake_parse_arguments(_collect "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE ${prefix}_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(_collect_regex IN LISTS _collect_EXCLUDE)
    list(FILTER ${prefix}_SOURCES EXCLUDE REGEX "${_collect_regex}")
  endforeach()
  set(${prefix}_TESTS ${${prefix}_SOURCES})
  list(FILTER ${prefix}_TESTS INCLUDE REGEX "Test\\.cpp$")
  list(FILTER ${prefix}_SOURCES EXCLUDE REGEX "(Test|Bench)\\.cpp$")
endmacro()

# morv_check_layer_links()
# A layer library links only libraries outside the layers or layers below
# it: an upward link fails the configuration.
function(morv_check_layer_links)
  set(index 0)
  foreach(layer IN LISTS MORV_LAYERS)
    get_target_property(links morv_${layer} LINK_LIBRARIES)
    get_target_property(interface morv_${layer} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      if(link MATCHES "^morv_(model|core|toolkit|editor)$")
        list(FIND MORV_LAYERS "${CMAKE_MATCH_1}" linked)
        if(NOT linked LESS index)
          message(FATAL_ERROR "morv_${layer} links ${link}: a layer links only the layers below it")
        endif()
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# morv_add_layer_libraries()
# The layer libraries of the wrapper's and the UI library's sources, and a
# test program per layer. Called once both folders listed their files.
function(morv_add_layer_libraries)
  morv_sort_by_layer(sources ${WRAPPERLIB_SOURCES} ${JUCEBRENVIKLIB_SOURCES})
  morv_sort_by_layer(tests ${WRAPPERLIB_TESTS} ${JUCEBRENVIKLIB_TESTS})

  # Most of the layers' code does little work per test but is template-heavy
  # (behaviours, macros, MIDI, remote control, the toolkit library's
  # controllers and models): like the editor, it compiles without optimising
  # in the sanitizer build, in objects of their own that its layer holds. The
  # engine host bridge, the parameter model and the controller keep -O1.
  set(unoptimized_paths "/wrapperlib/src/[a-z]+/(GUI|actions|Macros|Midi|Remote)/|/jucebrenviklib/src/")
  set(core_unoptimized ${sources_core})
  list(FILTER core_unoptimized INCLUDE REGEX "${unoptimized_paths}")
  list(FILTER sources_core EXCLUDE REGEX "${unoptimized_paths}")
  add_library(morv_core_unoptimized OBJECT ${core_unoptimized})
  target_include_directories(morv_core_unoptimized PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(morv_core_unoptimized PUBLIC morv_model processorsdk vst3sdk morv_juce)
  morv_sanitize_unoptimized(morv_core_unoptimized)
  morv_precompile_juce_gui(morv_core_unoptimized)

  set(model_unoptimized ${sources_model})
  list(FILTER model_unoptimized INCLUDE REGEX "${unoptimized_paths}")
  list(FILTER sources_model EXCLUDE REGEX "${unoptimized_paths}")
  add_library(morv_model_unoptimized OBJECT ${model_unoptimized})
  target_include_directories(morv_model_unoptimized PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(morv_model_unoptimized PUBLIC basictools ziptool vst3sdk morv_juce hunspell-1.7)
  morv_sanitize_unoptimized(morv_model_unoptimized)
  morv_precompile_juce_gui(morv_model_unoptimized)

  add_library(morv_model STATIC ${sources_model} $<TARGET_OBJECTS:morv_model_unoptimized>)
  target_link_libraries(morv_model PUBLIC basictools ziptool vst3sdk morv_juce)
  # The spell checker of the tutorial editor.
  target_link_libraries(morv_model PUBLIC hunspell-1.7)
  add_library(morv_core STATIC ${sources_core} $<TARGET_OBJECTS:morv_core_unoptimized>)
  target_link_libraries(morv_core PUBLIC morv_model processorsdk vst3sdk morv_juce ipc)
  # The platform's MIDI ports compile on their own, the only unit that sees
  # the audio-devices module.
  add_library(morv_midi_ports STATIC ${PROJECT_SOURCE_DIR}/wrapperlib/src/core/Midi/Ports/JuceMidiOutputPort.cpp)
  target_include_directories(morv_midi_ports PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(morv_midi_ports PRIVATE basictools morv_juce_midi)
  target_link_libraries(morv_core PRIVATE morv_midi_ports)
  # The store checks downloaded packs' MD5 digests with nettle.
  target_link_libraries(morv_core PUBLIC nettle)
  add_library(morv_toolkit STATIC ${sources_toolkit})
  # Only the FFT layer includes the DSP module: its switches stay off the
  # other units, whose compiled objects the cache keeps.
  target_link_libraries(morv_toolkit PUBLIC morv_core morv_juce $<LINK_ONLY:morv_juce_dsp>)
  add_library(morv_editor STATIC ${sources_editor})
  target_link_libraries(morv_editor PUBLIC morv_toolkit)
  foreach(layer IN LISTS MORV_LAYERS)
    target_include_directories(morv_${layer} PUBLIC ${PROJECT_SOURCE_DIR})
  endforeach()
  foreach(layer toolkit editor)
    morv_precompile_juce_gui(morv_${layer})
    morv_sanitize_unoptimized(morv_${layer})
  endforeach()
  morv_check_layer_links()

  # A controller reads the product's files once per process, as instances in
  # one host do, and registers its processors process-wide: each test starts
  # with those tables empty (src/model/Params/fixtures/FreshProcessTables.cpp).
  set(fresh_tables ${PROJECT_SOURCE_DIR}/wrapperlib/src/model/Params/fixtures/FreshProcessTables.cpp)
  # Every layer's tests reach JUCE, the signals and the JSON reader through
  # the code they test: all share the GUI's precompiled header.
  morv_add_tests(model_tests JUCE_GUI SOURCES ${tests_model} ${fresh_tables}
    LIBRARIES morv_model allocation_counter
    ISOLATED PresetValidationNamesFromResources\\..*)
  # The instances made at once must be the process's first: the VST 3 SDK
  # makes its singletons on the first instance.
  morv_add_tests(core_tests JUCE_GUI SOURCES ${tests_core} ${fresh_tables}
    LIBRARIES morv_core allocation_counter
    ISOLATED BaseControllerLifecycleTest\\.InstancesMadeOnTwoThreadsAtOnceShareTheProcessWideTables)
  # scripts/test runs the OpenGL suites once more on their own, without the
  # leak checker: they keep processes of their own.
  morv_add_tests(toolkit_tests JUCE_GUI SOURCES ${tests_toolkit}
    LIBRARIES morv_toolkit allocation_counter
    ALONE_SUITES OpenGLRenderTest GLAnimatedImageOpenGLRenderTest FunctionCurveOpenGLRenderTest ViewCompAlertTest
                 SoundFileUnboundTest
    DISPLAY_SUITES AccessibilityBuiltViewKeysTest ShowingAccessibilityLayersTest TopLevelTest TextBoxTest
                   OkCancelDialogTest TextInputPopupTest JoystickPathTest VocalFilterTest PartialSelectorTest
                   ZoomRulerTest SampleMarkerTest CableManagerTest TutorialPointerTest
                   SampleBrowserPointerTest NewSampleBrowserPointerTest
                   DebugControllerTest WidgetEditorTest DropTargetTest PresetSavePopupFocusTest
                   EditorFileChooserKeysTest BrowserComboboxFocusTest ActiveFiltersFocusTest
                   BrowserToolbarPresetFocusTest FocusedCaretTest)
  # The product view's pictures show what the pointer hovers, which another
  # test's window going away on a shared display moves onto them. Its
  # minutes run in parts. The editor's focus tests read which window has the
  # display's keyboard, which another test's window may take.
  morv_add_tests(editor_tests JUCE_GUI SOURCES ${tests_editor} ${fresh_tables}
    LIBRARIES morv_editor allocation_counter
    ISOLATED BaseControllerGuiTest\\.AViewTheHostOnlyProbesBuildsNoEditor
    DISPLAY_SUITES ProductViewTest BaseControllerFocusTest JucedBaseViewFocusTest JucedBaseViewKeysTest
    WINDOW_MANAGER_SUITES BaseControllerFocusTest
    SPLIT_SUITES ProductViewTest=5)
  # The product's editor in the editor's tests uses the fonts the build makes.
  foreach(program core_tests editor_tests)
    if(TARGET ${program})
      add_dependencies(${program} morv_fonts)
      target_compile_definitions(${program} PRIVATE MORV_GENERATED_RESOURCES="${MORV_GENERATED_RESOURCES}")
    endif()
  endforeach()
endfunction()

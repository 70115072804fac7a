# JUCE from Debian's juce-modules-source, each module compiled once into a
# static library that every target needing it links. The juce_add_* helpers
# would compile all of JUCE again for each target, so they are not used.
find_package(JUCE 7.0.5 CONFIG REQUIRED)

# morv_add_juce_library(<name> MODULES <modules...> [EXTENDS <library>]
#                       [DEFINITIONS <NAME=value...>])
# A static library of the listed modules' sources. Without EXTENDS it is a
# base library: list every module whose code it must hold, dependencies
# included. With EXTENDS it adds modules on top of a base library, inherits
# its configuration and compiles only the modules listed here, so two
# libraries never hold the same module. DEFINITIONS are the modules' config
# switches; they are public because JUCE's headers depend on them too.
function(morv_add_juce_library name)
  cmake_parse_arguments(ARG "" "EXTENDS" "MODULES;DEFINITIONS" ${ARGN})
  if(NOT ARG_MODULES)
    message(FATAL_ERROR "morv_add_juce_library(${name}): no MODULES")
  endif()
  get_property(known_modules GLOBAL PROPERTY _juce_module_names)
  set(held_modules ${ARG_MODULES})
  if(ARG_EXTENDS)
    get_target_property(base_modules ${ARG_EXTENDS} MORV_JUCE_MODULES)
    list(APPEND held_modules ${base_modules})
  endif()

  add_library(${name} STATIC)
  set_target_properties(${name} PROPERTIES MORV_JUCE_MODULES "${held_modules}")
  foreach(module IN LISTS ARG_MODULES)
    if(NOT module IN_LIST known_modules)
      message(FATAL_ERROR "morv_add_juce_library(${name}): unknown JUCE module ${module}")
    endif()
    get_target_property(sources ${module} INTERFACE_JUCE_MODULE_SOURCES)
    get_target_property(includes ${module} INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(definitions ${module} INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(libraries ${module} INTERFACE_LINK_LIBRARIES)
    # Quoted: some values are generator expressions holding lists.
    target_sources(${name} PRIVATE "${sources}")
    target_include_directories(${name} SYSTEM PUBLIC "${includes}")
    target_compile_definitions(${name} PUBLIC "${definitions}")
    # A module's dependencies are other modules: they must be held here or
    # in the base library. Only system libraries and header targets are
    # linked; the SDK header targets serve the module's own sources only.
    foreach(library IN LISTS libraries)
      string(REGEX REPLACE "^juce::" "" bare "${library}")
      if(NOT library)
        continue()
      elseif(bare IN_LIST known_modules)
        if(NOT bare IN_LIST held_modules)
          message(FATAL_ERROR "morv_add_juce_library(${name}): ${module} needs ${bare}")
        endif()
      elseif(bare MATCHES "_headers$")
        target_link_libraries(${name} PRIVATE ${library})
      else()
        target_link_libraries(${name} PUBLIC ${library})
      endif()
    endforeach()
  endforeach()

  if(ARG_EXTENDS)
    target_link_libraries(${name} PUBLIC ${ARG_EXTENDS})
  else()
    # Debian's JUCE leaves out its bundled image codecs: use the system ones.
    target_link_libraries(${name} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
  endif()
  target_compile_definitions(${name} PUBLIC ${ARG_DEFINITIONS})
  target_compile_features(${name} PUBLIC cxx_std_17)
  # Third-party code: its warnings are not ours to fix. Sanitizers would
  # multiply its compile time (one module is a single large unit); the
  # programs linking it still run under them.
  target_compile_options(${name} PRIVATE -w $<$<BOOL:${MORV_SANITIZE}>:-fno-sanitize=all>)
  # Each module is one large unit already, and modules are not written to
  # share one.
  set_target_properties(${name} PROPERTIES
    UNITY_BUILD OFF
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# The modules the plug-in, its editor and the test host share. Toolkit
# features that would need a browser engine or blocking modal loops stay off;
# FLAC and Ogg have no use here. The audio preview reads MP3 streams, over
# HTTP through libcurl. The editor renders through OpenGL when it can.
set(MORV_JUCE_MODULES
  juce_core juce_events juce_data_structures
  juce_audio_basics juce_audio_formats
  juce_graphics juce_gui_basics juce_gui_extra juce_opengl)
morv_add_juce_library(morv_juce
  MODULES ${MORV_JUCE_MODULES}
  DEFINITIONS
    JUCE_WEB_BROWSER=0 JUCE_USE_CURL=1
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=0)
target_link_libraries(morv_juce PUBLIC juce::pkgconfig_JUCE_CURL_LINUX_DEPS)
# The toolkit's logo would fade over every window of the first seconds of a
# process, so a window's look would depend on when it opened; the GPL under
# which the project uses JUCE lets it go. Only the toolkit's own code reads it.
target_compile_definitions(morv_juce PRIVATE JUCE_DISPLAY_SPLASH_SCREEN=0)

# The forward FFT of the editor's spectrum views.
morv_add_juce_library(morv_juce_dsp MODULES juce_dsp EXTENDS morv_juce)

# Plug-in hosting for the test host only. It stays apart from morv_juce since
# JUCE's VST 3 hosting compiles in its own copy of the VST 3 SDK, which would
# clash with the plug-in's vst3sdk.
morv_add_juce_library(morv_juce_host
  MODULES juce_audio_processors
  EXTENDS morv_juce
  DEFINITIONS JUCE_PLUGINHOST_VST3=1)

# The platform's MIDI outputs (the ALSA sequencer on Linux), for the
# hardware controllers' ports only: apart from morv_juce so that its module
# switch reaches no other unit.
morv_add_juce_library(morv_juce_midi
  MODULES juce_audio_devices
  EXTENDS morv_juce)

# In the sanitizer build JUCE keeps -O1 where the tests spend their time in
# it (strings and containers, the software renderer, audio buffers); the
# other modules compile in less than half the time without optimising (not
# in the fuzzing build, which counts its runs).
if(MORV_SANITIZE AND NOT MORV_FUZZ)
  foreach(module juce_events juce_data_structures juce_audio_formats juce_audio_devices juce_gui_basics
                 juce_gui_extra juce_opengl juce_audio_processors)
    get_target_property(sources ${module} INTERFACE_JUCE_MODULE_SOURCES)
    set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS -O0)
  endforeach()
endif()

# morv_precompile_juce_gui(<target>)
# The editor's sources all include JUCE's GUI modules, whose headers take a
# third of each unit's compile time, and most reach the signals of the
# declarative UI and the JSON reader; so do the layers' unoptimised parts
# below the toolkit: parse them once for all of them.
set(MORV_GUI_PCH_HEADERS
  <juce_gui_basics/juce_gui_basics.h> <juce_gui_extra/juce_gui_extra.h>
  <boost/signals2/signal.hpp> <nlohmann/json.hpp>)
# The layers share one header, built by a small library of its own,
# compiled as they are, with only the definitions every user has too (GCC
# refuses a header precompiled with a macro its user lacks), so that none
# waits for another layer to be built.
if(MORV_PCH)
  set(_morv_gui_pch_source "${CMAKE_BINARY_DIR}/generated/GuiPchHost.cpp")
  file(CONFIGURE OUTPUT "${_morv_gui_pch_source}" CONTENT "// Builds the layers' precompiled header.\n")
  add_library(morv_gui_pch STATIC "${_morv_gui_pch_source}")
  target_link_libraries(morv_gui_pch PRIVATE morv_juce)
  target_precompile_headers(morv_gui_pch PRIVATE ${MORV_GUI_PCH_HEADERS})
  set_target_properties(morv_gui_pch PROPERTIES UNITY_BUILD OFF)
  morv_sanitize_unoptimized(morv_gui_pch)
endif()
function(morv_precompile_juce_gui target)
  if(MORV_PCH)
    target_precompile_headers(${target} REUSE_FROM morv_gui_pch)
  endif()
endfunction()

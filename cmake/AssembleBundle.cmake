# Assembles the plug-in bundle from its built parts, in script mode:
#   cmake -DBUNDLE=<dir> -DBINARY_DIR=<name> -DMODULE=<file> -DENGINE=<file>
#         -DRESOURCES=<dir> -DRESOURCES_STAMP=<file> -DCOPIED_STAMP=<file>
#         -DEXCHANGE=<morv-exchange-paths> -DLINKS=<name=target;...>
#         -P AssembleBundle.cmake
# The new bundle is made whole beside its place ("<bundle>.assembling", which
# no host takes for a plug-in) and swapped into it in one step, so that a
# build stopped at any point leaves the old bundle or the new one, never a
# half: a host scanning the build folder never meets a bundle without its
# module or with a part of one. What did not change is hard-linked from the
# old bundle; the resources are copied again only when they changed.
foreach(variable BUNDLE BINARY_DIR MODULE ENGINE RESOURCES RESOURCES_STAMP COPIED_STAMP EXCHANGE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "AssembleBundle.cmake needs -D${variable}=...")
  endif()
endforeach()

set(staging "${BUNDLE}.assembling")
set(aside "${BUNDLE}.previous")
# A run stopped between the two renames of a file system that cannot swap
# left the old bundle aside: it goes back first.
if(NOT EXISTS "${BUNDLE}" AND IS_DIRECTORY "${aside}")
  file(RENAME "${aside}" "${BUNDLE}")
endif()
# A stopped run's half-made bundle, or the old one it swapped out.
file(REMOVE_RECURSE "${staging}" "${aside}")

set(resources_current FALSE)
if(EXISTS "${COPIED_STAMP}" AND IS_DIRECTORY "${BUNDLE}/Contents/Resources"
   AND NOT "${RESOURCES_STAMP}" IS_NEWER_THAN "${COPIED_STAMP}")
  set(resources_current TRUE)
endif()

# Whether the bundle in place already holds these files.
set(current ${resources_current})
foreach(part IN ITEMS "${ENGINE}" "${MODULE}")
  get_filename_component(name "${part}" NAME)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${part}" "${BUNDLE}/Contents/${BINARY_DIR}/${name}"
                  RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
  if(differs)
    set(current FALSE)
  endif()
endforeach()
foreach(link IN LISTS LINKS)
  string(REPLACE "=" ";" link "${link}")
  list(GET link 0 name)
  list(GET link 1 target)
  if(NOT IS_SYMLINK "${BUNDLE}/Contents/Shared/${name}")
    set(current FALSE)
  else()
    file(READ_SYMLINK "${BUNDLE}/Contents/Shared/${name}" pointed)
    if(NOT pointed STREQUAL target)
      set(current FALSE)
    endif()
  endif()
endforeach()
if(current)
  return()
endif()

set(contents "${staging}/Contents")
if(resources_current)
  # Links to the old bundle's files: they stay as they are, since every
  # file that changes is removed from the new bundle before it is written.
  execute_process(COMMAND cp -a --link "${BUNDLE}" "${staging}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot link ${BUNDLE} into ${staging}")
  endif()
else()
  file(MAKE_DIRECTORY "${contents}")
  file(COPY "${RESOURCES}/" DESTINATION "${contents}/Resources")
endif()

file(MAKE_DIRECTORY "${contents}/Shared" "${contents}/${BINARY_DIR}")
foreach(link IN LISTS LINKS)
  string(REPLACE "=" ";" link "${link}")
  list(GET link 0 name)
  list(GET link 1 target)
  file(REMOVE "${contents}/Shared/${name}")
  file(CREATE_LINK "${target}" "${contents}/Shared/${name}" SYMBOLIC)
endforeach()

foreach(part IN ITEMS "${ENGINE}" "${MODULE}")
  get_filename_component(name "${part}" NAME)
  set(placed "${contents}/${BINARY_DIR}/${name}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${part}" "${placed}"
                  RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
  if(differs)
    file(REMOVE "${placed}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${part}" "${placed}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Cannot copy ${part} into ${staging}")
    endif()
  endif()
endforeach()

if(NOT EXISTS "${BUNDLE}")
  file(RENAME "${staging}" "${BUNDLE}")
else()
  execute_process(COMMAND "${EXCHANGE}" "${staging}" "${BUNDLE}" RESULT_VARIABLE swapped)
  if(swapped EQUAL 3)
    # No swap on this file system: two renames, which the next run mends if
    # a stop falls between them.
    file(RENAME "${BUNDLE}" "${aside}")
    file(RENAME "${staging}" "${BUNDLE}")
    set(staging "${aside}")
  elseif(swapped)
    message(FATAL_ERROR "Cannot put ${staging} in place of ${BUNDLE}")
  endif()
endif()
file(TOUCH "${COPIED_STAMP}")
# The old bundle, now beside.
file(REMOVE_RECURSE "${staging}")

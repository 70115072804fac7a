# Assembles the plug-in bundle from its built parts, in script mode:
#   cmake -DBUNDLE=<dir> -DBINARY_DIR=<name> -DMODULE=<file> -DENGINE=<file>
#         -DRESOURCES=<dir> -DRESOURCES_STAMP=<file> -DCOPIED_STAMP=<file>
#         -DLINKS=<name=target;...> -P AssembleBundle.cmake
# What it copies is built before it runs and the module goes in last, so the
# folder is a whole bundle or none: a host scanning the build folder never
# meets a bundle without its module. The resources are copied again only
# when they changed.
foreach(variable BUNDLE BINARY_DIR MODULE ENGINE RESOURCES RESOURCES_STAMP COPIED_STAMP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "AssembleBundle.cmake needs -D${variable}=...")
  endif()
endforeach()

set(contents "${BUNDLE}/Contents")
if(NOT EXISTS "${COPIED_STAMP}" OR NOT EXISTS "${contents}/Resources"
   OR "${RESOURCES_STAMP}" IS_NEWER_THAN "${COPIED_STAMP}")
  file(REMOVE_RECURSE "${contents}/Resources")
  file(MAKE_DIRECTORY "${contents}")
  file(COPY "${RESOURCES}/" DESTINATION "${contents}/Resources")
  file(TOUCH "${COPIED_STAMP}")
endif()

file(MAKE_DIRECTORY "${contents}/Shared" "${contents}/${BINARY_DIR}")
foreach(link IN LISTS LINKS)
  string(REPLACE "=" ";" link "${link}")
  list(GET link 0 name)
  list(GET link 1 target)
  file(CREATE_LINK "${target}" "${contents}/Shared/${name}" SYMBOLIC)
endforeach()

foreach(part IN ITEMS "${ENGINE}" "${MODULE}")
  get_filename_component(name "${part}" NAME)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${part}" "${contents}/${BINARY_DIR}/${name}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot copy ${part} into ${BUNDLE}")
  endif()
endforeach()

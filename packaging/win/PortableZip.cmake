# Packs the portable folder a Windows user unpacks and runs: quillet-<version>-win64/ holding
# quillet.exe, readme.txt and the example engines.ini, zipped.
#
#   cmake -DEXE=<quillet.exe> -DSOURCE_DIR=<source tree> -DVERSION=<1.3> -DOUTPUT_DIR=<folder>
#         [-DSTRIP=<strip tool>] -P PortableZip.cmake
#
# With STRIP, the program in the zip has its symbols and debug information removed (the build's
# own copy keeps them). The files are those of StagePortable.cmake.
foreach(_var EXE SOURCE_DIR VERSION OUTPUT_DIR)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "PortableZip.cmake: ${_var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${EXE}")
  message(FATAL_ERROR "PortableZip.cmake: no program at ${EXE}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/StagePortable.cmake)

set(_name quillet-${VERSION}-win64)
set(_stage ${OUTPUT_DIR}/${_name}.stage)
set(_zip ${OUTPUT_DIR}/${_name}.zip)
file(REMOVE_RECURSE ${_stage})
quillet_stage_portable(${_stage}/${_name} "${EXE}" "${SOURCE_DIR}" "${STRIP}")

# Written beside and renamed: a failed run leaves no half zip that looks finished.
file(REMOVE ${_zip}.part)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${_zip}.part --format=zip ${_name}
  WORKING_DIRECTORY ${_stage}
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "PortableZip.cmake: zipping ${_name} failed (${_result})")
endif()
file(RENAME ${_zip}.part ${_zip})
file(REMOVE_RECURSE ${_stage})
message(STATUS "Portable folder: ${_zip}")

# Installs a build into a fresh prefix and runs the installed qvelhost from another folder. The
# installed programs and libraries must find each other through their own run paths, never
# through the build tree.
#   cmake -DBUILD_DIR=... -DCONFIG=... -DPREFIX=... -DELSEWHERE=... -P runInstalled.cmake
foreach(variable BUILD_DIR CONFIG PREFIX ELSEWHERE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX} ${ELSEWHERE})
file(MAKE_DIRECTORY ${ELSEWHERE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --config ${CONFIG}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed:\n${output}")
endif()

foreach(file bin/qvelhost lib/libqvelru.so lib/libhost.so lib/libqobj.so lib/libcfgdb.so
             lib/libcfgdbutils.so)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()
file(GLOB installed ${PREFIX}/bin/* ${PREFIX}/lib/*)
foreach(file IN LISTS installed)
  file(READ_ELF ${file} RPATH rpath RUNPATH runpath)
  if(NOT "${rpath}${runpath}" STREQUAL "$ORIGIN/../lib")
    message(FATAL_ERROR "${file} has run path '${rpath}${runpath}', not '$ORIGIN/../lib'")
  endif()
endforeach()

execute_process(COMMAND ${PREFIX}/bin/qvelhost --models WORKING_DIRECTORY ${ELSEWHERE}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installed qvelhost failed (${result}):\n${output}${errors}")
endif()
foreach(expected "loading ${PREFIX}/bin/../lib/libqvelru.so" "device models:"
                 "registered classes after unload: 0")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "installed qvelhost did not report '${expected}':\n${output}${errors}")
  endif()
endforeach()
# Found through PATH, without a folder in its name, it still finds its own plug-in.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${PREFIX}/bin:$ENV{PATH}" qvelhost --models
                WORKING_DIRECTORY ${ELSEWHERE} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
string(FIND "${output}" "loading ${PREFIX}/bin/../lib/libqvelru.so" at)
if(NOT result EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "qvelhost through PATH failed (${result}):\n${output}${errors}")
endif()
message(STATUS "installed qvelhost ran from ${ELSEWHERE}")

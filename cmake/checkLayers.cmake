# Fails when a layer includes a header of a layer above it: the runtime layer, persistence and
# the runtime tables never include the expert layer, and the stand-ins never include the
# plug-in.
#   cmake -DROOT=<project folder> -P checkLayers.cmake
#   cmake -DSELFTEST=<temporary folder> -P checkLayers.cmake
# The self-test lays out a small tree with one fault of each kind and fails unless both are
# found, so the check itself cannot quietly stop finding anything.

# Appends to `out` one line per include in the files below `folder` whose path starts with one
# of `prefixes`, written from the include roots or reaching them through relative folders.
function(find_includes_of folder prefixes out)
  set(found ${${out}})
  list(JOIN prefixes "|" alternatives)
  set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"]([./]*source/|[./]*generated/|\\.\\./)*(${alternatives})/")
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${folder}/*.h ${folder}/*.hpp ${folder}/*.cpp
       ${folder}/*.inl)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "${pattern}")
        list(APPEND found "${file}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The include roots of the plug-in: every top folder of source/ and generated/.
function(plugin_roots root out)
  set(roots)
  foreach(base source generated)
    file(GLOB entries LIST_DIRECTORIES true RELATIVE ${root}/${base} ${root}/${base}/*)
    foreach(entry IN LISTS entries)
      if(IS_DIRECTORY ${root}/${base}/${entry})
        list(APPEND roots ${entry})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES roots)
  set(${out} ${roots} PARENT_SCOPE)
endfunction()

function(check_layers root out)
  set(faults)
  foreach(lower source/qmior source/qmiop source/qmiorlp generated/qmiorlp)
    if(IS_DIRECTORY ${root}/${lower})
      find_includes_of(${root}/${lower} "qmiox" faults)
    endif()
  endforeach()
  plugin_roots(${root} roots)
  if(roots)
    find_includes_of(${root}/platform "${roots}" faults)
  endif()
  set(${out} ${faults} PARENT_SCOPE)
endfunction()

if(DEFINED SELFTEST)
  file(REMOVE_RECURSE ${SELFTEST})
  file(WRITE ${SELFTEST}/source/qmiox/tExpert.h "#pragma once\n")
  file(WRITE ${SELFTEST}/source/qmior/tRuntime.h
       "#pragma once\n#include \"qmior/status.h\"\n#include \"qmiox/tExpert.h\"\n")
  file(WRITE ${SELFTEST}/source/qmior/status.h "#pragma once\n")
  file(WRITE ${SELFTEST}/platform/qobj/tObject.cpp
       "#include \"qobj/tObject.h\"\n  #  include <../source/qmior/status.h>\n")
  file(WRITE ${SELFTEST}/platform/qobj/tObject.h "#pragma once\n// #include \"qmior/status.h\"\n")
  check_layers(${SELFTEST} faults)
  list(LENGTH faults count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "the layer check found ${count} faults in its self-test, not 2: ${faults}")
  endif()
  file(REMOVE_RECURSE ${SELFTEST})
  return()
endif()

check_layers(${ROOT} faults)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes that point up a layer:\n  ${text}")
endif()

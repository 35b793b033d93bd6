# The desktop launcher, run against a stub in place of the installed program:
# it must start the program in the Zufra folder under the XDG data home,
# making the folder when it is missing.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

set(prefix "${WORK}/stage")
stage_install("${prefix}")
set(launcher "${prefix}/${LIBEXECDIR}/zufra/zufra-desktop")

# The stub tells where it was started and with what.
set(log "${WORK}/stub.log")
file(WRITE "${prefix}/${GAMESDIR}/zufra" "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > '${log}'\n")
file(CHMOD "${prefix}/${GAMESDIR}/zufra" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(mode out path)
  run(m stat -c %a "${path}")
  string(STRIP "${m}" m)
  set(${out} "${m}" PARENT_SCOPE)
endfunction()

# case(<name> <expected folder, or FAILS> <expected mode> <environment>...):
# runs the launcher with a fresh home at ${home} and only the given XDG data home.
function(case name expected expected_mode)
  set(home "${WORK}/${name}/home")
  file(REMOVE_RECURSE "${WORK}/${name}")
  file(MAKE_DIRECTORY "${home}")
  file(REMOVE "${log}")
  string(REPLACE "@home@" "${home}" expected "${expected}")
  string(REPLACE "@home@" "${home}" env "${ARGN}")
  if(DEFINED CASE_PREPARE_${name})
    string(REPLACE "@home@" "${home}" dir "${CASE_PREPARE_${name}}")
    file(MAKE_DIRECTORY "${dir}")
    file(CHMOD "${dir}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                               WORLD_READ WORLD_EXECUTE)
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=XDG_DATA_HOME --unset=HOME ${env} "${launcher}" first "second arg"
    WORKING_DIRECTORY "${home}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE errors)

  if(expected STREQUAL "FAILS")
    if(rc EQUAL 0 OR EXISTS "${log}")
      fail("${name}: the launcher should refuse to start, yet exit ${rc}")
    endif()
    return()
  endif()
  if(NOT rc EQUAL 0 OR NOT EXISTS "${log}")
    fail("${name}: the launcher did not start the program (exit ${rc}):\n${output}${errors}")
  endif()
  file(STRINGS "${log}" lines)
  list(GET lines 0 cwd)
  if(NOT cwd STREQUAL expected)
    fail("${name}: the program ran in ${cwd}, expected ${expected}")
  endif()
  list(SUBLIST lines 1 -1 args)
  if(NOT args STREQUAL "first;second arg")
    fail("${name}: the program got the arguments '${args}'")
  endif()
  mode(m "${expected}")
  if(NOT m STREQUAL expected_mode)
    fail("${name}: ${expected} has mode ${m}, expected ${expected_mode}")
  endif()
endfunction()

case(default "@home@/.local/share/zufra" 700 HOME=@home@)
case(empty "@home@/.local/share/zufra" 700 HOME=@home@ XDG_DATA_HOME=)
case(relative "@home@/.local/share/zufra" 700 HOME=@home@ XDG_DATA_HOME=data)
case(absolute "@home@/xdg/data/zufra" 700 HOME=@home@ XDG_DATA_HOME=@home@/xdg/data)
# A folder from an earlier run is used as it is, its mode kept.
set(CASE_PREPARE_existing "@home@/.local/share/zufra")
case(existing "@home@/.local/share/zufra" 755 HOME=@home@)
case(no_home FAILS 0)

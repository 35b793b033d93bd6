# Helpers for the packaging checks, run as cmake -P scripts. Every script gets
# BUILD_DIR, CONFIG, APP_ID, VERSION, ICON_SIZES (comma-separated), GAMESDIR,
# LIBEXECDIR, DATADIR, MANDIR and DOCDIR from tests/packaging/CMakeLists.txt.

cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" ICON_SIZES "${ICON_SIZES}")

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

# run(<output-var> <command>...): runs the command, fails on a nonzero exit.
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT rc EQUAL 0)
    string(JOIN " " command ${ARGN})
    fail("${command} failed (${rc}):\n${output}${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# Installs the build into <prefix>, from scratch.
function(stage_install prefix)
  file(REMOVE_RECURSE "${prefix}")
  run(ignored "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}" --prefix "${prefix}")
endfunction()

# The value of <key> in the [Desktop Entry] group of a desktop file.
function(desktop_key out file key)
  file(STRINGS "${file}" lines REGEX "^${key}=")
  list(LENGTH lines n)
  if(NOT n EQUAL 1)
    fail("${file}: expected one ${key}= line, found ${n}")
  endif()
  string(REGEX REPLACE "^${key}=" "" value "${lines}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The program that the launcher starts, as written on its exec line.
function(launcher_target out file)
  file(STRINGS "${file}" lines REGEX "^exec ")
  if(NOT lines MATCHES "^exec '([^']+)' \"\\$@\"$")
    fail("${file}: no exec line of the expected form, found: ${lines}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# check_tree(<root> <prefix>): the files installed for <prefix>, found under
# <root><prefix>, and the installed paths that they name.
function(check_tree root prefix)
  set(base "${root}${prefix}")
  set(launcher "${prefix}/${LIBEXECDIR}/zufra/zufra-desktop")
  set(desktop "${base}/${DATADIR}/applications/${APP_ID}.desktop")
  set(metainfo "${base}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml")
  set(icons "${base}/${DATADIR}/icons/hicolor")

  set(changelog "${base}/${DOCDIR}/changelog.gz")
  set(expected "${base}/${GAMESDIR}/zufra" "${root}${launcher}" "${desktop}" "${metainfo}"
               "${icons}/scalable/apps/${APP_ID}.svg" "${base}/${MANDIR}/man6/zufra.6.gz"
               "${base}/${DOCDIR}/copyright" "${changelog}")
  foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected "${icons}/${size}x${size}/apps/${APP_ID}.png")
  endforeach()
  set(missing)
  foreach(path IN LISTS expected)
    if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
      list(APPEND missing "${path}")
    endif()
  endforeach()
  if(missing)
    string(JOIN "\n  " missing ${missing})
    fail("missing from the install:\n  ${missing}")
  endif()

  desktop_key(exec "${desktop}" Exec)
  if(NOT exec STREQUAL launcher)
    fail("${desktop}: Exec=${exec}, expected the launcher ${launcher}")
  endif()
  desktop_key(icon "${desktop}" Icon)
  if(NOT icon STREQUAL APP_ID)
    fail("${desktop}: Icon=${icon}, expected ${APP_ID}")
  endif()
  launcher_target(program "${root}${launcher}")
  if(NOT program STREQUAL "${prefix}/${GAMESDIR}/zufra")
    fail("${launcher} starts ${program}, expected ${prefix}/${GAMESDIR}/zufra")
  endif()

  file(READ "${metainfo}" xml)
  if(NOT xml MATCHES "<id>${APP_ID}</id>" OR NOT xml MATCHES "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
    fail("${metainfo}: id or launchable is not ${APP_ID}")
  endif()
  # A new version needs its release entry, newest first, in the metainfo and
  # in the changelog.
  run(news gzip -dc "${changelog}")
  if(NOT news MATCHES "^zufra \\(([^)]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL VERSION)
    fail("${changelog}: the newest entry is '${CMAKE_MATCH_1}', the project is at ${VERSION}")
  endif()
  if(NOT xml MATCHES "<releases>[ \t\r\n]*<release version=\"([^\"]+)\"" OR NOT CMAKE_MATCH_1 STREQUAL VERSION)
    fail("${metainfo}: the newest release is '${CMAKE_MATCH_1}', the project is at ${VERSION}")
  endif()
endfunction()

# Builds the .deb with cpack into WORK, twice: under umask 002, as a Debian 13
# login builds it, and under 022. Checks what it holds, that both hold the
# same with the same modes, and what it depends on.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

foreach(tool cpack dpkg-deb dpkg-shlibdeps sh)
  find_program(path_${tool} ${tool})
  if(NOT path_${tool})
    fail("${tool} is not installed (dpkg-shlibdeps comes with dpkg-dev)")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
set(listings)
foreach(mask 002 022)
  set(out "${WORK}/umask-${mask}")
  file(MAKE_DIRECTORY "${out}")
  execute_process(COMMAND "${path_sh}" -c "umask ${mask} && exec \"$0\" \"$@\"" "${path_cpack}" -G DEB
                          -C "${CONFIG}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${out}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  # Not a word from CMake either: a warning there once came from the
  # escaping of a CPACK_ variable in the generated configuration.
  if(NOT rc EQUAL 0 OR "${output}${errors}" MATCHES "CMake (Warning|Error)|[Ss]yntax error")
    fail("cpack -G DEB under umask ${mask} (exit ${rc}):\n${output}${errors}")
  endif()
  file(GLOB debs "${out}/*.deb")
  list(LENGTH debs n)
  if(NOT n EQUAL 1)
    fail("cpack made ${n} .deb files in ${out}: ${debs}")
  endif()

  # Folders 0755, files 0644, the program and the launcher 0755, all root's.
  run(listing "${path_dpkg-deb}" --contents "${debs}")
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(entries)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([-dl][rwx-]+) ([^ ]+) +([0-9]+) [0-9-]+ [0-9:]+ (.*)$")
      fail("${debs}: cannot read the entry '${line}'")
    endif()
    set(mode "${CMAKE_MATCH_1}")
    set(owner "${CMAKE_MATCH_2}")
    set(path "${CMAKE_MATCH_4}")
    if(path MATCHES "/$")
      set(expected drwxr-xr-x)
    elseif(path STREQUAL "./usr/${GAMESDIR}/zufra" OR path STREQUAL "./usr/${LIBEXECDIR}/zufra/zufra-desktop")
      set(expected -rwxr-xr-x)
    else()
      set(expected -rw-r--r--)
    endif()
    if(NOT mode STREQUAL expected OR NOT owner STREQUAL "root/root")
      fail("built under umask ${mask}: ${path} is ${mode} ${owner}, expected ${expected} root/root")
    endif()
    list(APPEND entries "${mode} ${owner} ${CMAKE_MATCH_3} ${path}")
  endforeach()
  string(JOIN "\n" entries_${mask} ${entries})
endforeach()
if(NOT entries_002 STREQUAL entries_022)
  fail("the package built under umask 002 holds otherwise than under 022:\n${entries_002}\n---\n${entries_022}")
endif()
file(GLOB debs "${WORK}/umask-002/*.deb")

function(field out name)
  run(value "${path_dpkg-deb}" -f "${debs}" ${name})
  string(STRIP "${value}" value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

field(package Package)
field(version Version)
field(section Section)
if(NOT package STREQUAL "zufra" OR NOT version STREQUAL VERSION OR NOT section STREQUAL "games")
  fail("control: Package '${package}', Version '${version}', Section '${section}'")
endif()

# Depends: the libraries found by dpkg-shlibdeps and the run-time extras.
field(depends Depends)
string(REGEX REPLACE " *\\([^)]*\\)" "" names "${depends}")
string(REGEX REPLACE " *, *" ";" names "${names}")
foreach(name libqt6widgets6 qt6-qpa-plugins fonts-liberation2)
  if(NOT name IN_LIST names)
    fail("Depends lacks ${name}: ${depends}")
  endif()
endforeach()

# Qt's Wayland plugin is a separate package; without it the game cannot start
# on a Wayland session that has no XWayland.
field(recommends Recommends)
string(REGEX REPLACE " *\\([^)]*\\)" "" names "${recommends}")
string(REGEX REPLACE " *, *" ";" names "${names}")
if(NOT "qt6-wayland" IN_LIST names)
  fail("Recommends lacks qt6-wayland: '${recommends}'")
endif()

file(MAKE_DIRECTORY "${WORK}/root")
run(ignored "${path_dpkg-deb}" -x "${debs}" "${WORK}/root")
check_tree("${WORK}/root" /usr)

# Builds the .deb with cpack into WORK and checks what it holds and what it
# depends on.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

foreach(tool cpack dpkg-deb dpkg-shlibdeps)
  find_program(path_${tool} ${tool})
  if(NOT path_${tool})
    fail("${tool} is not installed (dpkg-shlibdeps comes with dpkg-dev)")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
run(ignored "${path_cpack}" -G DEB -C "${CONFIG}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK}")
file(GLOB debs "${WORK}/*.deb")
list(LENGTH debs n)
if(NOT n EQUAL 1)
  fail("cpack made ${n} .deb files in ${WORK}: ${debs}")
endif()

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

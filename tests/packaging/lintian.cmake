# Runs lintian on the two .deb files that packaging_deb built under WORK, one
# under umask 002 and one under 022: no error and no warning may remain. Tags that cannot be avoided are overridden in the
# package itself, each with the reason beside it.
cmake_minimum_required(VERSION 3.25)

find_program(lintian lintian)
if(NOT lintian)
  message(FATAL_ERROR "lintian is not installed (Debian package lintian)")
endif()
file(GLOB debs "${WORK}/umask-*/*.deb")
list(LENGTH debs n)
if(NOT n EQUAL 2)
  message(FATAL_ERROR "expected two .deb files under ${WORK}, found ${n}: ${debs}")
endif()

# Each on its own, as lintian takes two of the same name and version for one.
# The informational tags are printed too, for whoever reads the log.
foreach(deb IN LISTS debs)
  execute_process(COMMAND "${lintian}" --display-info --fail-on error,warning "${deb}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  message("${deb}:\n${output}${errors}")
  if(NOT rc EQUAL 0 OR output MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian finds fault with ${deb} (exit ${rc})")
  endif()
endforeach()

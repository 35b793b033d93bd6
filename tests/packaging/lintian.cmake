# Runs lintian on the .deb that packaging_deb built in WORK: no error and no
# warning may remain. Tags that cannot be avoided are overridden in the
# package itself, each with the reason beside it.
cmake_minimum_required(VERSION 3.25)

find_program(lintian lintian)
if(NOT lintian)
  message(FATAL_ERROR "lintian is not installed (Debian package lintian)")
endif()
file(GLOB debs "${WORK}/*.deb")
list(LENGTH debs n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${WORK}, found ${n}: ${debs}")
endif()

# The informational tags are printed too, for whoever reads the log.
execute_process(COMMAND "${lintian}" --display-info --fail-on error,warning "${debs}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT rc EQUAL 0 OR output MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian finds fault with ${debs} (exit ${rc})")
endif()
